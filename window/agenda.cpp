/*
 * Exports a region's holidays, and optionally its ponts, for a chosen range of years to an
 * iCalendar file. ExporteVersAgenda runs the steps in order: DemandeAnnees asks for the years, the
 * desktop save dialog picks the path, EcritAgenda writes the file through QSaveFile, and a
 * question box offers to open the file. A cancel at any step returns silently. A write failure
 * shows a warning, with the reason from RaisonEchec, and stops before the offer.
 */
#include "agenda.h"

#include "application.h"
#include "ics.h"
#include "messagebox.h"
#include "ouverture.h"
#include "regions.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// Gives the clause that ends EcritAgenda's message for the save file's error code. For example,
// PermissionsError gives the "absent or write-protected folder" clause, and any code not listed
// gets the generic one.
QString RaisonEchec(QFileDevice::FileError erreur)
{
    switch (erreur) {
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError:
        return QStringLiteral("il ne peut pas être créé à cet endroit (dossier absent ou protégé "
                              "en écriture)");
    case QFileDevice::WriteError:
    case QFileDevice::ResizeError:
        return QStringLiteral("l'écriture a échoué (disque plein ?)");
    case QFileDevice::RenameError:
        return QStringLiteral("il n'a pas pu prendre la place de l'ancien fichier");
    default:
        return QStringLiteral("l'écriture a échoué");
    }
}

// The years to export, or none when the user cancels.
std::optional<std::pair<int, int>> DemandeAnnees(QWidget *parent, int annee)
{
    QDialog boite(parent);
    boite.setObjectName(QStringLiteral("ChoixAnnees"));
    boite.setWindowTitle(QStringLiteral("Exporter vers un agenda"));
    auto *premiere = new QSpinBox(&boite);
    premiere->setObjectName(QStringLiteral("Premiere"));
    auto *derniere = new QSpinBox(&boite);
    derniere->setObjectName(QStringLiteral("Derniere"));
    // Both boxes are bounded by AnneeFeriesMin and AnneeFeriesMax, so a year outside that range
    // cannot be chosen.
    premiere->setRange(AnneeFeriesMin, AnneeFeriesMax);
    derniere->setRange(AnneeFeriesMin, AnneeFeriesMax);
    premiere->setValue(annee);
    // The range defaults to this year and the next, clamped. With annee at AnneeFeriesMax, both
    // boxes start on that same year.
    derniere->setValue(std::min(annee + 1, AnneeFeriesMax));
    // The range never runs backwards: each box pushes the other along.
    QObject::connect(premiere, &QSpinBox::valueChanged, derniere,
                     [derniere](int valeur) { derniere->setValue(std::max(valeur, derniere->value())); });
    // The two handlers cannot loop. For example, with 2026 to 2027, raising the first box to 2030
    // sets the second to 2030. Its handler then sets the first to min(2030, 2030), which leaves it
    // unchanged, so no further signal fires.
    QObject::connect(derniere, &QSpinBox::valueChanged, premiere,
                     [premiere](int valeur) { premiere->setValue(std::min(valeur, premiere->value())); });

    auto *boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &boite);
    boutons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Choisir le fichier…"));
    boutons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    QObject::connect(boutons, &QDialogButtonBox::accepted, &boite, &QDialog::accept);
    QObject::connect(boutons, &QDialogButtonBox::rejected, &boite, &QDialog::reject);

    auto *disposition = new QFormLayout(&boite);
    disposition->addRow(new QLabel(QStringLiteral("Les jours fériés des années :"), &boite));
    disposition->addRow(QStringLiteral("&De l'année"), premiere);
    disposition->addRow(QStringLiteral("&Jusqu'à l'année"), derniere);
    disposition->addRow(boutons);
    // Cancel, Escape or closing the window all give something other than Accepted, which means no
    // export.
    if (boite.exec() != QDialog::Accepted)
        return std::nullopt;
    return std::pair{premiere->value(), derniere->value()};
}

} // namespace

QString EcritAgenda(const QString &chemin, int premiere, int derniere, const Region &region,
                    bool ponts)
{
    const std::string contenu =
        CalendrierIcs(premiere, derniere, region,
                      ponts ? ContenuIcs::FeriesEtPonts : ContenuIcs::Feries, HorodatageUtc());
    QSaveFile fichier(chemin);
    // Unbuffered: each write's own result tells, where a buffer's failed flush might not.
    if (fichier.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const auto taille = static_cast<qint64>(contenu.size());
        // A short write and a failed commit both fall through. Only commit replaces the file at
        // chemin, so until it succeeds the old file stays as it was.
        if (fichier.write(contenu.data(), taille) == taille && fichier.commit())
            return {};
    }
    // The reason is read before cancelWriting discards the partial temporary file.
    const QString raison = RaisonEchec(fichier.error());
    fichier.cancelWriting();
    return QStringLiteral("Le fichier « %1 » n'est pas enregistré : %2.")
        .arg(QDir::toNativeSeparators(chemin), raison);
}

// region and ponts pass straight through to EcritAgenda. annee only sets the dialog's starting
// range.
void ExporteVersAgenda(QWidget *parent, const Region &region, bool ponts, int annee)
{
    // Dorvane lives in the tray: a dialog over a hidden window would open nowhere visible.
    QWidget *dessus = parent && parent->isVisible() ? parent : nullptr;
    const std::optional<std::pair<int, int>> annees = DemandeAnnees(dessus, annee);
    if (!annees)
        return;
    const auto [premiere, derniere] = *annees;
    // For example, 2026 alone gives "jours-feries-2026.ics", and 2026 to 2027 gives
    // "jours-feries-2026-2027.ics", proposed in the home folder.
    const QString nom = premiere == derniere
                            ? QStringLiteral("jours-feries-%1.ics").arg(premiere)
                            : QStringLiteral("jours-feries-%1-%2.ics").arg(premiere).arg(derniere);
    const QString chemin = QFileDialog::getSaveFileName(
        dessus, QStringLiteral("Exporter vers un agenda"), QDir::home().filePath(nom),
        QStringLiteral("Agenda iCalendar (*.ics)"));
    // An empty path means the user closed the save dialog.
    if (chemin.isEmpty())
        return;
    if (const QString erreur = EcritAgenda(chemin, premiere, derniere, region, ponts);
        !erreur.isEmpty()) {
        MessageBoxOk(Application->Title(), erreur, QMessageBox::Warning);
        return;
    }

    // ponts adds " et les ponts" to the sentence. NoButton leaves the box empty so that the two
    // buttons below carry their own roles.
    QMessageBox offre(QMessageBox::Question, Application->Title(),
                      QStringLiteral("Les jours fériés%1 sont enregistrés dans « %2 ».\n\n"
                                     "Les ouvrir dans votre agenda pour les y importer ?")
                          .arg(ponts ? QStringLiteral(" et les ponts") : QString(),
                               QDir::toNativeSeparators(chemin)),
                      QMessageBox::NoButton, dessus);
    offre.setObjectName(QStringLiteral("OffreOuverture"));
    QPushButton *ouvrir = offre.addButton(QStringLiteral("&Ouvrir"), QMessageBox::AcceptRole);
    offre.addButton(QStringLiteral("&Fermer"), QMessageBox::RejectRole);
    offre.setDefaultButton(ouvrir);
    offre.exec();
    // Only a click on Ouvrir goes on. Fermer, Escape or closing the box ends here.
    if (offre.clickedButton() != ouvrir)
        return;
    // The callback holds its own copy of chemin. It tells the user to import the file from their
    // calendar instead.
    OuvreAvecLeBureau(chemin, [chemin] {
        MessageBoxOk(Application->Title(),
                     QStringLiteral("« %1 » n'a pas pu s'ouvrir dans un agenda : aucun programme "
                                    "ne prend ce type de fichier, ou celui qui l'a pris s'est "
                                    "arrêté sur une erreur. Importez-le depuis votre agenda.")
                         .arg(QDir::toNativeSeparators(chemin)),
                     QMessageBox::Warning);
    });
}
