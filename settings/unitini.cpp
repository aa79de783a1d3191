#include "unitini.h"

#include "emplacements.h"
#include "profilefile.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace {

std::string &CheminPourTests()
{
    static std::string chemin;
    return chemin;
}

} // namespace

std::string NomFichierIni()
{
    // Not std::filesystem::path::replace_extension: it keeps a name that starts with its only
    // dot (".dorvane") whole, where the rule cuts from that dot too.
    std::string chemin = CheminPourTests().empty() ? CheminExecutable() : CheminPourTests();
    const auto slash = chemin.rfind('/');
    const auto debutNom = slash == std::string::npos ? 0 : slash + 1;
    const auto point = chemin.rfind('.');
    if (point != std::string::npos && point >= debutNom)
        chemin.erase(point);
    return chemin + ".INI";
}

std::string NomFichierIniUtilisateur()
{
    return DossierConfigUtilisateur() + "/dorvane/dorvane.INI";
}

std::string FichierIniEcriture()
{
    const std::string aCote = NomFichierIni();
    return DossierDeLUtilisateur(std::string_view(aCote).substr(0, aCote.rfind('/') + 1))
               ? aCote
               : NomFichierIniUtilisateur();
}

std::string FichierIniLecture()
{
    const std::string fichier = FichierIniEcriture();
    std::error_code erreur;
    if (fichier != NomFichierIni() && !std::filesystem::exists(fichier, erreur))
        return NomFichierIni();
    return fichier;
}

std::string LitIni(std::string_view section, std::string_view cle, std::string_view defaut)
{
    return GetPrivateProfileString(section, cle, defaut, FichierIniLecture());
}

bool EcritIni(std::string_view section, std::string_view cle, std::string_view valeur)
{
    const std::string fichier = FichierIniEcriture();
    if (fichier != NomFichierIni()) {
        // A failure shows in the write that follows.
        std::error_code erreur;
        std::filesystem::create_directories(std::filesystem::path(fichier).parent_path(), erreur);
    }
    return WritePrivateProfileString(section, cle, valeur, fichier);
}

void DefinitCheminExecutablePourTests(std::string chemin)
{
    CheminPourTests() = std::move(chemin);
}
