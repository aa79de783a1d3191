#include "ponts.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

namespace
{
// The holiday's name as the pont names it, with its article. A name missing here (a regional
// day added later) gets "de", which French reads as correct, if plain, for any name.
struct Article
{
    std::string_view ferie;
    std::string_view article;
};

constexpr std::array<Article, 16> Articles{{
    {"Pâques", "de "},
    {"Lundi de Pâques", "du "},
    {"Ascension", "de l'"},
    {"Pentecôte", "de la "},
    {"Lundi de Pentecôte", "du "},
    {"Jour de l'an", "du "},
    {"Fête du Travail", "de la "},
    {"Victoire 1945", "de la "},
    {"Fête Nationale", "de la "},
    {"Assomption", "de l'"},
    {"Toussaint", "de la "},
    {"Armistice 1918", "de l'"},
    {"Noël", "de "},
    {"Vendredi saint", "du "},
    {"Saint-Étienne", "de la "},
    {"Abolition de l'esclavage", "de l'"},
}};

std::string_view SansDeuxPoints(std::string_view prefixe)
{
    constexpr std::string_view Fin = " : ";
    if (prefixe.ends_with(Fin))
        prefixe.remove_suffix(Fin.size());
    return prefixe;
}

bool Travaille(TDate jour, const std::map<TDate, std::string> &feries)
{
    const int semaine = JourSemaine(jour);
    return semaine != 0 && semaine != 6 && !feries.contains(jour);
}
} // namespace

std::string NomPont(std::string_view ferie)
{
    std::string_view article = "de ";
    for (const Article &a : Articles) {
        if (a.ferie == ferie)
            article = a.article;
    }
    std::string nom = "Pont ";
    nom += article;
    nom += ferie;
    return nom;
}

std::vector<TPont> Ponts(const Region &region, int annee, const DonneesDates &donnees)
{
    // The day's first name, the thirteen before the region's own days.
    std::map<TDate, std::string> feries;
    for (int a = annee; a <= std::min(annee + 1, AnneeMax); ++a) {
        for (const TLigneFerie &ligne : ListeFeries(a, donnees))
            feries.try_emplace(ligne.date, SansDeuxPoints(ligne.prefixe));
        for (const TLigneFerie &ligne : FeriesRegion(region, a, donnees))
            feries.try_emplace(ligne.date, SansDeuxPoints(ligne.prefixe));
    }

    std::vector<TPont> ponts;
    const TDate dernier = EncodeDate(annee, 12, 31);
    for (TDate jour = EncodeDate(annee, 1, 1); jour <= dernier; jour = jour + 1) {
        if (!Travaille(jour, feries))
            continue;
        const TDate veille = jour - 1;
        const TDate lendemain = jour + 1;
        if (Travaille(veille, feries) || Travaille(lendemain, feries))
            continue;
        // The holiday that makes the bridge needed is the one on a weekday: Friday 7 May 2027
        // joins Ascension to the weekend, whatever falls on Saturday 8 May. Between two such
        // holidays, the one it leads to. A weekday's neighbours are never both weekend days.
        const auto suivant = feries.find(lendemain);
        const auto precedent = feries.find(veille);
        const bool suivantEnSemaine = suivant != feries.end() && JourSemaine(lendemain) != 6;
        const bool precedentEnSemaine = precedent != feries.end() && JourSemaine(veille) != 0;
        const auto ferie = suivantEnSemaine                                  ? suivant
                           : precedentEnSemaine || suivant == feries.end() ? precedent
                                                                            : suivant;
        std::string nom = NomPont(ferie->second);
        std::string texte = nom + " : " + FormatDate("dddd, dd mmmm yyyy", jour, donnees);
        ponts.push_back({jour, ferie->second, std::move(nom), std::move(texte)});
    }
    return ponts;
}
