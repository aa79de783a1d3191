#include "emplacements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

std::string CheminExecutable()
{
    // Read afresh at each call; QCoreApplication::applicationFilePath() keeps its first answer
    // and needs an application object.
    std::error_code erreur;
    const auto chemin = std::filesystem::read_symlink("/proc/self/exe", erreur);
    return erreur ? std::string() : chemin.string();
}

std::string DossierConfigUtilisateur()
{
    // Qt 6.4 takes a relative $XDG_CONFIG_HOME as it is; freedesktop's base directory rules
    // say to ignore it.
    QString dossier = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!QFileInfo(dossier).isAbsolute())
        dossier = QDir::homePath() + QLatin1String("/.config");
    return QFile::encodeName(dossier).toStdString();
}

std::vector<std::string> DossiersConfigSysteme()
{
    // By hand rather than QStandardPaths: Qt 6.4 keeps relative entries, which the base
    // directory rules say to ignore.
    std::vector<std::string> dossiers;
    const char *variable = std::getenv("XDG_CONFIG_DIRS");
    std::string_view reste = variable ? variable : "";
    while (!reste.empty()) {
        const auto fin = reste.find(':');
        const std::string_view dossier = reste.substr(0, fin);
        if (!dossier.empty() && dossier.front() == '/')
            dossiers.emplace_back(dossier);
        reste = fin == std::string_view::npos ? std::string_view() : reste.substr(fin + 1);
    }
    if (dossiers.empty())
        dossiers.emplace_back("/etc/xdg");
    return dossiers;
}
