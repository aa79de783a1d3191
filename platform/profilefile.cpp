#include "profilefile.h"

#include "profile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <optional>
#include <system_error>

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

bool WritePrivateProfileString(std::string_view section, std::string_view cle,
                               std::string_view valeur, std::string_view chemin)
{
    const auto cible = CibleFinale(NomDeFichier(chemin));
    if (!cible)
        return false;
    const QFileInfo info(*cible);
    if (EnLectureSeule(QFileInfo(info.absolutePath())))
        return false;

    QByteArray avant;
    if (info.exists()) {
        if (!info.isFile() || EnLectureSeule(info))
            return false;
        QFile fichier(*cible);
        if (!fichier.open(QIODevice::ReadOnly))
            return false;
        avant = fichier.readAll();
        if (fichier.error() != QFileDevice::NoError)
            return false;
    }

    const std::string apres = EcritProfilOctets(Vue(avant), Utf8VersCp1252(section),
                                                Utf8VersCp1252(cle), Utf8VersCp1252(valeur));
    QSaveFile fichier(*cible);
    if (!fichier.open(QIODevice::WriteOnly))
        return false;
    fichier.write(apres.data(), static_cast<qint64>(apres.size()));
    return fichier.commit();
}

std::string CheminExecutable()
{
    // Read afresh at each call; QCoreApplication::applicationFilePath() keeps its first answer
    // and needs an application object.
    std::error_code erreur;
    const auto chemin = std::filesystem::read_symlink("/proc/self/exe", erreur);
    return erreur ? std::string() : chemin.string();
}
