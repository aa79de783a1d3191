#include "unitini.h"

#include "profilefile.h"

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

std::string LitIni(std::string_view section, std::string_view cle, std::string_view defaut)
{
    return GetPrivateProfileString(section, cle, defaut, NomFichierIni());
}

bool EcritIni(std::string_view section, std::string_view cle, std::string_view valeur)
{
    return WritePrivateProfileString(section, cle, valeur, NomFichierIni());
}

void DefinitCheminExecutablePourTests(std::string chemin)
{
    CheminPourTests() = std::move(chemin);
}
