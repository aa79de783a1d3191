#include "regions.h"

#include <array>

namespace
{
constexpr JourRegional Paques(std::string_view prefixe, int joursApresPaques)
{
    return {prefixe, true, 0, joursApresPaques};
}

constexpr JourRegional Fixe(std::string_view prefixe, int mois, int jour)
{
    return {prefixe, false, mois, jour};
}

// Code du travail, L3134-13: the three départements of Alsace-Moselle. Good Friday is, in law,
// for the communes with a Protestant temple or a mixed church; their calendars show it for all.
constexpr std::array AlsaceMoselle{
    Paques("Vendredi saint : ", -2),
    Fixe("Saint-Étienne : ", 12, 26),
};

// Décret 83-1003 of 23 November 1983 on the commemoration of the abolition of slavery, as
// amended; Saint-Martin's day is the one its prefecture and the circulars since 2018 give.
constexpr std::string_view Abolition = "Abolition de l'esclavage : ";
constexpr std::array Guadeloupe{Fixe(Abolition, 5, 27)};
constexpr std::array Martinique{Fixe(Abolition, 5, 22)};
constexpr std::array Guyane{Fixe(Abolition, 6, 10)};
constexpr std::array LaReunion{Fixe(Abolition, 12, 20)};
constexpr std::array Mayotte{Fixe(Abolition, 4, 27)};
constexpr std::array SaintBarthelemy{Fixe(Abolition, 10, 9)};
constexpr std::array SaintMartin{Fixe(Abolition, 5, 28)};

constexpr std::array<Region, 9> Table{{
    {"metropole", "", {}},
    {"alsace-moselle", "", AlsaceMoselle},
    {"guadeloupe", "America/Guadeloupe", Guadeloupe},
    {"martinique", "America/Martinique", Martinique},
    {"guyane", "America/Cayenne", Guyane},
    {"la-reunion", "Indian/Reunion", LaReunion},
    {"mayotte", "Indian/Mayotte", Mayotte},
    {"saint-barthelemy", "America/St_Barthelemy", SaintBarthelemy},
    {"saint-martin", "America/Marigot", SaintMartin},
}};

bool Blanc(char c)
{
    return c == ' ' || c == '\t';
}

char Minuscule(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text without its blanks and in lower case (ASCII: every key is).
std::string Normalise(std::string_view texte)
{
    std::string normal;
    for (const char c : texte) {
        if (!Blanc(c))
            normal += Minuscule(c);
    }
    return normal;
}
} // namespace

const Region &RegionMetropole()
{
    return Table.front();
}

std::span<const Region> Regions()
{
    return Table;
}

const Region *TrouveRegion(std::string_view texte)
{
    const std::string cle = Normalise(texte);
    for (const Region &region : Table) {
        if (region.cle == cle)
            return &region;
    }
    return nullptr;
}

const Region &RegionDuFuseau(std::string_view fuseau)
{
    for (const Region &region : Table) {
        if (!region.fuseau.empty() && region.fuseau == fuseau)
            return region;
    }
    return RegionMetropole();
}

std::string ClesRegions()
{
    std::string cles;
    for (const Region &region : Table) {
        if (!cles.empty())
            cles += ", ";
        cles += region.cle;
    }
    return cles;
}

std::vector<TLigneFerie> FeriesRegion(const Region &region, int annee,
                                      const DonneesDates &donnees)
{
    std::vector<TLigneFerie> lignes;
    if (region.jours.empty())
        return lignes;
    const TDate paques = DimanchePaques(annee, donnees);
    for (const JourRegional &jour : region.jours) {
        const TDate date = jour.mobile ? paques + jour.jour : EncodeDate(annee, jour.mois, jour.jour);
        std::string texte(jour.prefixe);
        texte += FormatDate("dddd, dd mmmm yyyy", date, donnees);
        lignes.push_back({{}, std::string(jour.prefixe), date, std::move(texte), jour.mobile});
    }
    return lignes;
}
