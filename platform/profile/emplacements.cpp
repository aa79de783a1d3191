#include "emplacements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>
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
