#include "unitini.h"

#include "emplacements.h"
#include "profilefile.h"

#include <filesystem>
#include <optional>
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

std::vector<std::string> FichiersIniSite()
{
    std::vector<std::string> fichiers;
    for (const std::string &dossier : DossiersConfigSysteme())
        fichiers.push_back(dossier + "/dorvane/dorvane.INI");
    return fichiers;
}

std::string LitIni(std::string_view section, std::string_view cle, std::string_view defaut)
{
    // A key present gives its value whatever the default; only a missing one gives back two
    // different defaults (no single default tells: a default is cut at its first line break).
    const auto lue = [&](const std::string &fichier) -> std::optional<std::string> {
        std::string valeur = GetPrivateProfileString(section, cle, "0", fichier);
        if (valeur == "0" && GetPrivateProfileString(section, cle, "1", fichier) == "1")
            return std::nullopt;
        return valeur;
    };
    if (std::optional<std::string> valeur = lue(FichierIniLecture()))
        return *valeur;
    for (const std::string &fichier : FichiersIniSite()) {
        if (std::optional<std::string> valeur = lue(fichier))
            return *valeur;
    }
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
