#include "reglages.h"

#include "conversions.h"
#include "profilefile.h"
#include "unitini.h"

namespace {

constexpr std::string_view kSection = "Calendrier";

bool EstVrai(const std::string &texte)
{
    return texte == "True";
}

const char *TexteBooleen(bool valeur)
{
    return valeur ? "True" : "False";
}

} // namespace

void LitReglages(FenetreReglable &fenetre)
{
    fenetre.SetGauche(StrToInt(LitIni(kSection, "FCPosition Gauche", "0")));
    fenetre.SetSommet(StrToInt(LitIni(kSection, "FCPosition Sommet", "0")));
    // Only the low eight bits reach the grid, without any range test.
    fenetre.SetStartOfWeek(static_cast<std::uint8_t>(StrToInt(LitIni(kSection, "Jour semaine", "1"))));

    fenetre.SetMontreFeries(EstVrai(LitIni(kSection, "MontreFeries", "True")));
    fenetre.AppliqueMontreFeries();

    fenetre.SetAideCochee(EstVrai(LitIni(kSection, "MontreAide", "True")));
    fenetre.SetAideApplication(fenetre.AideCochee());

    fenetre.SetVisibleDemCochee(EstVrai(LitIni(kSection, "MontreFiche", "True")));

    fenetre.SetNumerosSemaine(EstVrai(LitIni(kSection, "NumerosSemaine", "False")));
    fenetre.SetPonts(EstVrai(LitIni(kSection, "Ponts", "False")));
    fenetre.SetPrevenirVeille(EstVrai(LitIni(kSection, "PrevenirVeille", "False")));
}

std::optional<std::string> LitRegionLue()
{
    // A present key gives its value whatever the default; only a missing one gives back two
    // different defaults. (No single default can tell: any text but a line break may be a
    // value, and a default is cut at its first line break.)
    std::string valeur = LitIni(kSection, "Region", "0");
    if (valeur == "0" && LitIni(kSection, "Region", "1") == "1")
        return std::nullopt;
    return valeur;
}

void SauveReglages(const FenetreReglable &fenetre)
{
    // One replacement of the file for the seven keys: never half a save on disk.
    const EcrituresGroupees unSeulRemplacement;
    if (fenetre.PositionConnue()) {
        EcritIni(kSection, "FCPosition Gauche", IntToStr(fenetre.Gauche()));
        EcritIni(kSection, "FCPosition Sommet", IntToStr(fenetre.Sommet()));
    }
    EcritIni(kSection, "Jour semaine", IntToStr(fenetre.StartOfWeek()));
    EcritIni(kSection, "MontreFeries", TexteBooleen(fenetre.MontreFeries()));
    EcritIni(kSection, "Copyright", fenetre.LigneCopyright());
    EcritIni(kSection, "MontreAide", TexteBooleen(fenetre.AideCochee()));
    EcritIni(kSection, "MontreFiche", TexteBooleen(fenetre.VisibleDemCochee()));
    if (const std::optional<std::string> region = fenetre.RegionAEcrire())
        EcritIni(kSection, "Region", *region);
    if (const std::optional<bool> numeros = fenetre.NumerosSemaineAEcrire())
        EcritIni(kSection, "NumerosSemaine", TexteBooleen(*numeros));
    if (const std::optional<bool> ponts = fenetre.PontsAEcrire())
        EcritIni(kSection, "Ponts", TexteBooleen(*ponts));
    if (const std::optional<bool> veille = fenetre.PrevenirVeilleAEcrire())
        EcritIni(kSection, "PrevenirVeille", TexteBooleen(*veille));
}
