// Ponts in the window, switched from the tray menu: the grid's mark, the day's hint and spoken
// name, the tip's holiday line, the settings key; and the export to a calendar program, whose
// file is the command line's.
#include "fenetre.h"

#include "agenda.h"
#include "monthgrid.h"
#include "regions.h"
#include "suivijour.h"
#include "trayicon.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace
{
QByteArray Contenu()
{
    QFile fichier(FichierReglages());
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray("(absent)");
}

QByteArray Lit(const QString &chemin)
{
    QFile fichier(chemin);
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
}

// The moment a file is written differs from one run to the next; the rest must not.
QByteArray SansHorodatage(QByteArray ics)
{
    static const QRegularExpression horodatage(QStringLiteral("DTSTAMP:\\d{8}T\\d{6}Z"));
    return QString::fromUtf8(ics).replace(horodatage, QStringLiteral("DTSTAMP:x")).toUtf8();
}

// The events of a calendar, without its opening and closing lines.
QByteArray Evenements(const QByteArray &ics)
{
    const qsizetype debut = ics.indexOf("BEGIN:VEVENT");
    const qsizetype fin = ics.lastIndexOf("END:VCALENDAR");
    return debut < 0 ? QByteArray() : ics.mid(debut, fin - debut);
}

QByteArray Cli(const QStringList &arguments)
{
    QProcess cli;
    cli.start(QStringLiteral(DORVANE_FERIES), arguments);
    if (!cli.waitForFinished(60000) || cli.exitCode() != 0)
        return QByteArray("(échec)");
    return cli.readAllStandardOutput();
}

void Aujourdhui(TFVorlin *f, QDate jour)
{
    const QDateTime midi(jour, QTime(12, 0));
    f->SuiviJour->ChangeHorloge([midi] { return midi; });
}

QString NomAccessible(TFVorlin *f, int jour)
{
    const TCellPos cellule = f->Calendar1->Model().CellOf(jour);
    QAccessibleTableInterface *table =
        QAccessible::queryAccessibleInterface(f->Calendar1)->tableInterface();
    return table->cellAt(cellule.row - 1, cellule.col)->text(QAccessible::Name);
}

QAction *ChoixRegion(TFVorlin *f, const QString &nom)
{
    for (QAction *action : f->MnuRegion->actions()) {
        if (action->text() == nom)
            return action;
    }
    return nullptr;
}

// Answers each box the export opens, in turn, while `action` runs: `reponse` gets the box
// and hands back whether it was the last one.
void Repond(const std::function<void()> &action, const std::function<bool(QWidget *)> &reponse)
{
    QTimer sonde;
    sonde.setInterval(10);
    QPointer<QWidget> derniere;
    QObject::connect(&sonde, &QTimer::timeout, [&] {
        QWidget *boite = QApplication::activeModalWidget();
        if (!boite || boite == derniere)
            return;
        derniere = boite;
        if (reponse(boite))
            sonde.stop();
    });
    sonde.start();
    action();
}
} // namespace

class TestPonts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void jourEtInfobulle_data();
    void jourEtInfobulle();
    void reglage();
    void agendaCommeLaLigneDeCommande_data();
    void agendaCommeLaLigneDeCommande();
    void agendaNonEcrit();
    void exportDuMenu();
    void ouvertureSansProgramme();

private:
    QTemporaryDir dossier_;
};

void TestPonts::initTestCase()
{
    QVERIFY(dossier_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dossier_.filePath(QStringLiteral("config"))));
    qputenv("TZ", "Europe/Paris");
    // The save dialog as Qt draws it, whatever platform theme the machine names: a desktop's
    // own dialog lies beyond a test's reach.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestPonts::jourEtInfobulle_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<bool>("ponts");
    QTest::addColumn<QDate>("aujourdhui");
    QTest::addColumn<QDate>("jour");  // a day of the grid
    QTest::addColumn<QString>("nom"); // its mark's name, empty for none
    QTest::addColumn<QString>("ligne"); // the tip's holiday lines

    QTest::newRow("Ascension 2026") << "Métropole" << true << QDate(2026, 5, 9) << QDate(2026, 5, 15)
        << "Pont de l'Ascension"
        << "Prochain jour férié : Ascension, jeudi 14 mai, dans 5 jours\n— pont le vendredi 15 mai";
    QTest::newRow("sans les ponts") << "Métropole" << false << QDate(2026, 5, 9) << QDate(2026, 5, 15)
        << "" << "Prochain jour férié : Ascension, jeudi 14 mai, dans 5 jours";
    QTest::newRow("le jour férié même") << "Métropole" << true << QDate(2026, 5, 14)
        << QDate(2026, 5, 14) << "Ascension" << "Jour férié : Ascension\n— pont le vendredi 15 mai";
    // A Tuesday holiday between a Monday pont and a Wednesday one before Ascension.
    QTest::newRow("8 mai 2018") << "Métropole" << true << QDate(2018, 5, 2) << QDate(2018, 5, 9)
        << "Pont de l'Ascension"
        << "Prochain jour férié : Victoire 1945, mardi 8 mai, dans 6 jours\n— ponts le lundi 7 mai "
           "et le mercredi 9 mai";
    // A pont already past is not announced.
    QTest::newRow("pont passé") << "Métropole" << true << QDate(2018, 5, 7) << QDate(2018, 5, 7)
        << "Pont de la Victoire 1945"
        << "Prochain jour férié : Victoire 1945, mardi 8 mai, demain\n— ponts le lundi 7 mai et "
           "le mercredi 9 mai";
    // The last day of one year bridges the first of the next.
    QTest::newRow("fin d'année") << "Métropole" << true << QDate(2018, 12, 27) << QDate(2018, 12, 31)
        << "Pont du Jour de l'an"
        << "Prochain jour férié : Jour de l'an, mardi 1er janvier, dans 5 jours\n— pont le lundi "
           "31 décembre";
    QTest::newRow("26 décembre 2025") << "Métropole" << true << QDate(2025, 12, 20)
        << QDate(2025, 12, 26) << "Pont de Noël"
        << "Prochain jour férié : Noël, jeudi 25 décembre, dans 5 jours\n— pont le vendredi 26 décembre";
    // Saint-Étienne is a holiday there: no pont.
    QTest::newRow("Alsace-Moselle") << "Alsace-Moselle" << true << QDate(2025, 12, 20)
        << QDate(2025, 12, 26) << "Saint-Étienne"
        << "Prochain jour férié : Noël, jeudi 25 décembre, dans 5 jours";
}

void TestPonts::jourEtInfobulle()
{
    QFETCH(QString, region);
    QFETCH(bool, ponts);
    QFETCH(QDate, aujourdhui);
    QFETCH(QDate, jour);
    QFETCH(QString, nom);
    QFETCH(QString, ligne);
    TFVorlin *f = NouvelleFenetre();
    ChoixRegion(f, region)->trigger();
    if (ponts)
        f->MnuPonts->trigger();
    QCOMPARE(f->MnuPonts->isChecked(), ponts);
    Aujourdhui(f, aujourdhui);
    f->Calendar1->SetDate(jour.year(), jour.month(), jour.day());

    const MarqueJour *marque = f->Calendar1->MarqueDe(jour.day());
    QCOMPARE(marque ? marque->nom : QString(), nom);
    if (marque)
        QCOMPARE(marque->souligne, nom.startsWith(QStringLiteral("Pont")));
    QVERIFY2(nom.isEmpty() ? !NomAccessible(f, jour.day()).contains(QLatin1String(", "))
                           : NomAccessible(f, jour.day()).endsWith(QStringLiteral(", ") + nom),
             qPrintable(NomAccessible(f, jour.day())));
    f->RxTrayIcon1MouseMove(f->RxTrayIcon1, {}, 0, 0);
    QCOMPARE(f->RxTrayIcon1->Hint().section(QLatin1Char('\n'), 1), ligne);
    // The tray shows 63 characters of a line, which a holiday's line may fill: the pont comes
    // on a line of its own, whole.
    const QString pont = ligne.section(QLatin1Char('\n'), 1);
    QVERIFY2(pont.size() <= 63, qPrintable(pont));
}

// Off by default and absent from the file until switched; then kept, and off again at once.
void TestPonts::reglage()
{
    TFVorlin *f = NouvelleFenetre("[Calendrier]\r\nMontreFiche=False\r\n");
    QVERIFY(f->MnuPonts->isCheckable() && !f->MnuPonts->isChecked());
    f->Calendar1->SetDate(2026, 5, 1);
    QVERIFY(!f->Calendar1->MarqueDe(15));
    f->MnuPonts->trigger();
    QVERIFY(f->Calendar1->MarqueDe(15));
    f->Close();
    QVERIFY2(Contenu().contains("\r\nPonts=True\r\n"), Contenu().constData());

    f = NouvelleFenetre(Contenu());
    QVERIFY(f->MontrePonts() && f->MnuPonts->isChecked());
    f->Calendar1->SetDate(2026, 5, 1);
    QVERIFY(f->Calendar1->MarqueDe(15));
    f->MnuPonts->trigger();
    QVERIFY(!f->Calendar1->MarqueDe(15));
    f->Close();
    QVERIFY(Contenu().contains("\r\nPonts=False\r\n"));
}

void TestPonts::agendaCommeLaLigneDeCommande_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<bool>("ponts");
    QTest::newRow("métropole") << "metropole" << false;
    QTest::newRow("métropole et ponts") << "metropole" << true;
    QTest::newRow("Alsace-Moselle et ponts") << "alsace-moselle" << true;
    QTest::newRow("La Réunion") << "la-reunion" << false;
}

// The window's file holds the command line's holidays, then its ponts, each year.
void TestPonts::agendaCommeLaLigneDeCommande()
{
    QFETCH(QString, region);
    QFETCH(bool, ponts);
    const QString chemin = dossier_.filePath(QStringLiteral("agenda.ics"));
    QCOMPARE(EcritAgenda(chemin, 2026, 2027, *TrouveRegion(region.toStdString()), ponts), QString());
    const QByteArray fichier = SansHorodatage(Lit(chemin));

    const QStringList annees{QStringLiteral("--region"), region, QStringLiteral("2026"),
                             QStringLiteral("2027")};
    const QByteArray feries = SansHorodatage(Cli(QStringList{QStringLiteral("--ics")} + annees));
    QVERIFY(feries.startsWith("BEGIN:VCALENDAR\r\n"));
    if (!ponts) {
        QCOMPARE(fichier, feries);
        return;
    }
    const QByteArray seuls = SansHorodatage(
        Cli(QStringList{QStringLiteral("--ics"), QStringLiteral("--ponts")} + annees));
    QVERIFY(!Evenements(seuls).isEmpty());
    // Year by year: holidays of 2026, ponts of 2026, holidays of 2027…
    QByteArray attendu;
    for (const QString &annee : {QStringLiteral("2026"), QStringLiteral("2027")}) {
        const QStringList une{QStringLiteral("--region"), region, annee};
        attendu += Evenements(SansHorodatage(Cli(QStringList{QStringLiteral("--ics")} + une)));
        attendu += Evenements(SansHorodatage(
            Cli(QStringList{QStringLiteral("--ics"), QStringLiteral("--ponts")} + une)));
    }
    QCOMPARE(Evenements(fichier), attendu);
    QVERIFY(fichier.contains("\r\nX-WR-CALNAME:Jours fériés et ponts en France"));
    QVERIFY(fichier.endsWith("\r\nEND:VCALENDAR\r\n"));
}

// A place that cannot be written: said in French, and nothing left there.
void TestPonts::agendaNonEcrit()
{
    const QString chemin = dossier_.filePath(QStringLiteral("absent/agenda.ics"));
    const QString erreur = EcritAgenda(chemin, 2026, 2027, RegionMetropole(), false);
    QVERIFY2(erreur.startsWith(QStringLiteral("Le fichier « %1 » n'est pas enregistré : ").arg(chemin)),
             qPrintable(erreur));
    QVERIFY(!QFile::exists(chemin));

    // An existing file stays as it was when its folder refuses the new one.
    QDir().mkpath(dossier_.filePath(QStringLiteral("fige")));
    const QString fige = dossier_.filePath(QStringLiteral("fige/agenda.ics"));
    QFile ancien(fige);
    QVERIFY(ancien.open(QIODevice::WriteOnly));
    ancien.write("ancien");
    ancien.close();
    QFile::setPermissions(dossier_.filePath(QStringLiteral("fige")),
                          QFile::ReadOwner | QFile::ExeOwner);
    const QString refus = EcritAgenda(fige, 2026, 2027, RegionMetropole(), false);
    QFile::setPermissions(dossier_.filePath(QStringLiteral("fige")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (refus.isEmpty())
        QSKIP("root writes into a read-only folder");
    QCOMPARE(Lit(fige), QByteArray("ancien"));
}

// From the menu: the years asked, the save dialog, the file, then the offer to open it.
void TestPonts::exportDuMenu()
{
    TFVorlin *f = NouvelleFenetre();
    Aujourdhui(f, QDate(2026, 6, 1));
    f->MnuPonts->trigger();
    const QString chemin = dossier_.filePath(QStringLiteral("menu.ics"));
    QStringList vues;
    Repond([f] { f->MnuExporter->trigger(); }, [&](QWidget *boite) {
        vues << boite->metaObject()->className();
        if (boite->objectName() == QLatin1String("ChoixAnnees")) {
            auto *premiere = boite->findChild<QSpinBox *>(QStringLiteral("Premiere"));
            auto *derniere = boite->findChild<QSpinBox *>(QStringLiteral("Derniere"));
            vues << QStringLiteral("%1-%2").arg(premiere->value()).arg(derniere->value());
            derniere->setValue(2030);
            premiere->setValue(2031); // pushes the last year along
            vues << QStringLiteral("%1-%2").arg(premiere->value()).arg(derniere->value());
            static_cast<QDialog *>(boite)->accept();
        } else if (auto *dialogue = qobject_cast<QFileDialog *>(boite)) {
            vues << QFileInfo(dialogue->selectedFiles().value(0)).fileName();
            dialogue->selectFile(chemin);
            static_cast<QDialog *>(dialogue)->accept();
        } else if (auto *offre = qobject_cast<QMessageBox *>(boite)) {
            vues << offre->text().section(QLatin1Char('\n'), 0, 0);
            // Nothing here would open a calendar program.
            for (QAbstractButton *bouton : offre->buttons()) {
                if (offre->buttonRole(bouton) == QMessageBox::RejectRole)
                    bouton->click();
            }
            return true;
        }
        return false;
    });
    QCOMPARE(vues, (QStringList{
        "QDialog", "2026-2027", "2031-2031", "QFileDialog", "jours-feries-2031.ics",
        "QMessageBox",
        QStringLiteral("Les jours fériés et les ponts sont enregistrés dans « %1 ».").arg(chemin)}));
    const QByteArray fichier = Lit(chemin);
    QVERIFY(fichier.contains("\r\nDTSTART;VALUE=DATE:20310101\r\n"));
    QVERIFY(fichier.contains("\r\nSUMMARY:Pont de l'Ascension\r\n"));
    QVERIFY(!fichier.contains("DTSTART;VALUE=DATE:2030"));
}

// "Ouvrir" on a desktop where no program takes calendars: xdg-open, asked for the file, says so
// by its exit status after the offer is gone, and the user hears it.
void TestPonts::ouvertureSansProgramme()
{
    const QString bin = dossier_.filePath(QStringLiteral("sans-agenda"));
    QVERIFY(QDir().mkpath(bin));
    QFile ouvreur(bin + QStringLiteral("/xdg-open"));
    QVERIFY(ouvreur.open(QIODevice::WriteOnly));
    const QString demande = bin + QStringLiteral("/demande");
    ouvreur.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(demande) + "'\nexit 3\n");
    ouvreur.close();
    QVERIFY(ouvreur.setPermissions(ouvreur.permissions() | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);

    TFVorlin *f = NouvelleFenetre();
    Aujourdhui(f, QDate(2026, 6, 1));
    const QString chemin = dossier_.filePath(QStringLiteral("sans-agenda.ics"));
    // Every box until the warning, whenever it comes: from the event loop once xdg-open has
    // ended, or at once if the menu's action itself gives it.
    QStringList avertissements;
    const auto reponse = [&](QWidget *boite) {
        if (boite->objectName() == QLatin1String("ChoixAnnees")) {
            static_cast<QDialog *>(boite)->accept();
        } else if (auto *dialogue = qobject_cast<QFileDialog *>(boite)) {
            dialogue->selectFile(chemin);
            static_cast<QDialog *>(dialogue)->accept();
        } else if (auto *offre = qobject_cast<QMessageBox *>(boite);
                   offre && offre->objectName() == QLatin1String("OffreOuverture")) {
            for (QAbstractButton *bouton : offre->buttons()) {
                if (offre->buttonRole(bouton) == QMessageBox::AcceptRole)
                    bouton->click();
            }
        } else if (auto *avertissement = qobject_cast<QMessageBox *>(boite)) {
            avertissements << avertissement->text();
            avertissement->accept();
            return true;
        }
        return false;
    };
    Repond([f] { f->MnuExporter->trigger(); }, reponse);
    Repond([&avertissements] {
        // What came, if anything, is compared below.
        static_cast<void>(QTest::qWaitFor([&avertissements] { return !avertissements.isEmpty(); },
                                          60000));
    }, reponse);
    qputenv("PATH", path);
    QCOMPARE(avertissements, QStringList{QStringLiteral(
        "« %1 » n'a pas pu s'ouvrir dans un agenda : aucun programme ne prend ce type de "
        "fichier, ou celui qui l'a pris s'est arrêté sur une erreur. Importez-le depuis votre "
        "agenda.").arg(chemin)});
    // The desktop's opener itself was asked, for that file.
    QCOMPARE(Lit(demande), QUrl::fromLocalFile(chemin).toEncoded());
    QVERIFY(QFile::exists(chemin));
}

DORVANE_TEST_MAIN(TestPonts)
#include "tst_ponts_fenetre.moc"
