#include "profilefile.h"

#include "profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace {

std::string_view Vue(const QByteArray &octets)
{
    return {octets.constData(), static_cast<std::size_t>(octets.size())};
}

QString NomDeFichier(std::string_view chemin)
{
    return QFile::decodeName(QByteArray(chemin.data(), static_cast<qsizetype>(chemin.size())));
}

// A link's final target is the file that gets replaced, in its own folder: the checks below
// concern that file and that folder, not the link's.
std::optional<QString> CibleFinale(const QString &chemin)
{
    QFileInfo info(chemin);
    for (int niveaux = 0; info.isSymLink(); ++niveaux) {
        if (niveaux == 40) // as the kernel's own limit on nested links
            return std::nullopt;
        info.setFile(info.symLinkTarget());
    }
    return info.absoluteFilePath();
}

// Root may write anything; a file or folder whose owner took away every write bit is still
// meant to stay as it is.
bool EnLectureSeule(const QFileInfo &info)
{
    const auto ecriture = QFileDevice::WriteOwner | QFileDevice::WriteGroup
                          | QFileDevice::WriteOther;
    return !(info.permissions() & ecriture) || !info.isWritable();
}

} // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view cle,
                                    std::string_view defaut, std::string_view chemin)
{
    QFile fichier(NomDeFichier(chemin));
    QByteArray contenu;
    if (fichier.open(QIODevice::ReadOnly))
        contenu = fichier.readAll();
    return Cp1252VersUtf8(LitProfilOctets(Vue(contenu), Utf8VersCp1252(section),
                                          Utf8VersCp1252(cle), Utf8VersCp1252(defaut)));
}

namespace {

// A file about to be rewritten: its final path and its content, as it was and as it will be.
struct Reecriture
{
    QString cible;
    std::string contenu;
};

// Checks that the file may be written and reads what it holds.
std::optional<Reecriture> PrepareReecriture(std::string_view chemin)
{
    const auto cible = CibleFinale(NomDeFichier(chemin));
    if (!cible)
        return std::nullopt;
    const QFileInfo info(*cible);
    if (EnLectureSeule(QFileInfo(info.absolutePath())))
        return std::nullopt;

    Reecriture reecriture{*cible, {}};
    if (info.exists()) {
        if (!info.isFile() || EnLectureSeule(info))
            return std::nullopt;
        QFile fichier(*cible);
        if (!fichier.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray avant = fichier.readAll();
        if (fichier.error() != QFileDevice::NoError)
            return std::nullopt;
        reecriture.contenu.assign(avant.constData(), static_cast<std::size_t>(avant.size()));
    }
    return reecriture;
}

bool Remplace(const Reecriture &reecriture)
{
    QSaveFile fichier(reecriture.cible);
    if (!fichier.open(QIODevice::WriteOnly))
        return false;
    fichier.write(reecriture.contenu.data(), static_cast<qint64>(reecriture.contenu.size()));
    return fichier.commit();
}

// The files of the group under way, in the order they were first written; empty when no
// group is.
std::optional<std::vector<Reecriture>> &GroupeEnCours()
{
    static std::optional<std::vector<Reecriture>> groupe;
    return groupe;
}

} // namespace

bool WritePrivateProfileString(std::string_view section, std::string_view cle,
                               std::string_view valeur, std::string_view chemin)
{
    auto &groupe = GroupeEnCours();
    Reecriture *reecriture = nullptr;
    std::optional<Reecriture> seule;
    if (groupe) {
        const QString cible = CibleFinale(NomDeFichier(chemin)).value_or(QString());
        const auto dejaLa = std::find_if(groupe->begin(), groupe->end(),
                                         [&](const Reecriture &r) { return r.cible == cible; });
        if (dejaLa != groupe->end()) {
            reecriture = &*dejaLa;
        } else if (auto preparee = PrepareReecriture(chemin)) {
            reecriture = &groupe->emplace_back(std::move(*preparee));
        }
    } else if ((seule = PrepareReecriture(chemin))) {
        reecriture = &*seule;
    }
    if (!reecriture)
        return false;

    reecriture->contenu = EcritProfilOctets(reecriture->contenu, Utf8VersCp1252(section),
                                            Utf8VersCp1252(cle), Utf8VersCp1252(valeur));
    return groupe ? true : Remplace(*reecriture);
}

EcrituresGroupees::EcrituresGroupees()
{
    GroupeEnCours().emplace();
}

EcrituresGroupees::~EcrituresGroupees()
{
    auto &groupe = GroupeEnCours();
    for (const Reecriture &reecriture : *groupe)
        Remplace(reecriture);
    groupe.reset();
}

std::string CheminExecutable()
{
    // Read afresh at each call; QCoreApplication::applicationFilePath() keeps its first answer
    // and needs an application object.
    std::error_code erreur;
    const auto chemin = std::filesystem::read_symlink("/proc/self/exe", erreur);
    return erreur ? std::string() : chemin.string();
}

bool DossierDeLUtilisateur(std::string_view dossier)
{
    const QFileInfo info(NomDeFichier(dossier));
    if (!info.isDir() || EnLectureSeule(info))
        return false;
    if (geteuid() != 0)
        return true;
    const QString reel = info.canonicalFilePath() + QLatin1Char('/');
    for (const char *systeme : {"/usr/", "/opt/", "/bin/", "/sbin/"}) {
        if (reel.startsWith(QLatin1String(systeme)))
            return false;
    }
    return true;
}

std::string DossierConfigUtilisateur()
{
    // Qt 6.4 takes a relative $XDG_CONFIG_HOME as it is; the base directory specification
    // says to ignore it.
    QString dossier = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!QFileInfo(dossier).isAbsolute())
        dossier = QDir::homePath() + QLatin1String("/.config");
    return QFile::encodeName(dossier).toStdString();
}
