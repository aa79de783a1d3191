#include "emplacements.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include <pwd.h>
#include <unistd.h>

std::string CheminExecutable()
{
    // Read afresh at each call; QCoreApplication::applicationFilePath() keeps its first answer
    // and needs an application object.
    std::error_code erreur;
    const auto chemin = std::filesystem::read_symlink("/proc/self/exe", erreur);
    return erreur ? std::string() : chemin.string();
}

std::string DossierPersonnel()
{
    // Qt would take a relative $HOME as it is, and an unset one as "/".
    if (const char *home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    std::vector<char> tampon(16384);
    passwd entree {};
    passwd *trouvee = nullptr;
    if (::getpwuid_r(::geteuid(), &entree, tampon.data(), tampon.size(), &trouvee) == 0 && trouvee
        && trouvee->pw_dir && trouvee->pw_dir[0] == '/')
        return trouvee->pw_dir;
    return "/";
}

std::string DossierConfigUtilisateur()
{
    // Byte for byte, whatever the file system's encoding; freedesktop's base directory rules
    // ignore a relative $XDG_CONFIG_HOME, which Qt 6.4 would take as it is.
    if (const char *config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
        std::string dossier = config;
        while (dossier.size() > 1 && dossier.back() == '/')
            dossier.pop_back();
        return dossier;
    }
    std::string dossier = DossierPersonnel();
    if (dossier.back() != '/')
        dossier += '/';
    return dossier + ".config";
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

std::string DossierEtatUtilisateur()
{
    if (const char *etat = std::getenv("XDG_STATE_HOME"); etat && etat[0] == '/') {
        std::string dossier = etat;
        while (dossier.size() > 1 && dossier.back() == '/')
            dossier.pop_back();
        return dossier;
    }
    std::string dossier = DossierPersonnel();
    if (dossier.back() != '/')
        dossier += '/';
    return dossier + ".local/state";
}
