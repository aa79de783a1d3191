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

namespace {

// A user's base directory by freedesktop's rules, byte for byte whatever the file system's
// encoding: the variable when it holds an absolute path (the rules ignore a relative one, which
// Qt 6.4 would take as it is), else its place under the home folder.
std::string DossierDeBase(const char *variable, const char *sousLaMaison)
{
    if (const char *valeur = std::getenv(variable); valeur && valeur[0] == '/') {
        std::string dossier = valeur;
        while (dossier.size() > 1 && dossier.back() == '/')
            dossier.pop_back();
        return dossier;
    }
    std::string dossier = DossierPersonnel();
    if (dossier.back() != '/')
        dossier += '/';
    return dossier + sousLaMaison;
}

} // namespace

std::string DossierConfigUtilisateur()
{
    return DossierDeBase("XDG_CONFIG_HOME", ".config");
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
    return DossierDeBase("XDG_STATE_HOME", ".local/state");
}
