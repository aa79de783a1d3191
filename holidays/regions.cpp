#include "regions.h"

#include "identifiant.h"

#include <algorithm>
#include <array>

namespace
{
constexpr int Toujours = AnneeFeriesMax;

constexpr JourRegional Paques(std::string_view prefixe, int joursApresPaques, int premiere)
{
    return {prefixe, true, 0, joursApresPaques, premiere, Toujours};
}

constexpr JourRegional Fixe(std::string_view prefixe, int mois, int jour, int premiere,
                            int derniere = Toujours)
{
    return {prefixe, false, mois, jour, premiere, derniere};
}

// Local law of the three départements of Alsace-Moselle: the Statthalter's ordinance of
// 16 August 1892 under the Gewerbeordnung (§ 105a), kept by the law of 1 June 1924 bringing
// French law into force there, today Code du travail L3134-13. Good Friday is, in law, for the
// communes with a Protestant temple or a mixed church; their calendars show it for all.
constexpr std::array AlsaceMoselle{
    Paques("Vendredi saint : ", -2, 1892),
    Fixe("Saint-Étienne : ", 12, 26, 1892),
};

// The abolition of slavery: law no. 83-550 of 30 June 1983 gives the day off, and decree
// no. 83-1003 of 23 November 1983 (JO of 24 November) its date in each place. A date already
// past when the decree came out is off from 1984 on; La Réunion's 20 December from 1983.
constexpr std::string_view Abolition = "Abolition de l'esclavage : ";
constexpr std::array Guadeloupe{Fixe(Abolition, 5, 27, 1984)};
constexpr std::array Martinique{Fixe(Abolition, 5, 22, 1984)};
constexpr std::array Guyane{Fixe(Abolition, 6, 10, 1984)};
constexpr std::array LaReunion{Fixe(Abolition, 12, 20, 1983)};
// Named in the law of 1983 and in the decree's list from the start.
constexpr std::array Mayotte{Fixe(Abolition, 4, 27, 1984)};
// Saint-Barthélemy and Saint-Martin were communes of Guadeloupe, with its 27 May, until they
// became collectivities on 15 July 2007 (organic law no. 2007-223). No text then gave them a
// date until decree no. 2012-553 of 23 April 2012 (in force 26 April 2012) added them to the
// decree of 1983: 9 October for Saint-Barthélemy, 27 May for Saint-Martin. For 2008-2011 the
// law is unclear; only a day that a text plainly gives is shown, so neither has one then.
constexpr std::array SaintBarthelemy{
    Fixe(Abolition, 5, 27, 1984, 2007),
    Fixe(Abolition, 10, 9, 2012),
};
// Saint-Martin moved to 28 May, the day abolition was proclaimed there (territorial council,
// 5 November 2015); the decree of 2016 meant to write it gave "28 mars" by mistake, so 2017
// kept 27 May, and the interministerial circulars of 2018 and 3 May 2019 made 28 May the day
// off from 2018 on.
constexpr std::array SaintMartin{
    Fixe(Abolition, 5, 27, 1984, 2007),
    Fixe(Abolition, 5, 27, 2012, 2017),
    Fixe(Abolition, 5, 28, 2018),
};

// Saint-Pierre-et-Miquelon has the thirteen and no day of its own. Nouvelle-Calédonie,
// Polynésie française and Wallis-et-Futuna have labour codes of their own, whose days and
// start years are not yet established from their texts: they are not offered.
constexpr std::array<Region, 10> Table{{
    {"metropole", "Métropole", "", {}},
    {"alsace-moselle", "Alsace-Moselle", "", AlsaceMoselle},
    {"guadeloupe", "Guadeloupe", "America/Guadeloupe", Guadeloupe},
    {"martinique", "Martinique", "America/Martinique", Martinique},
    {"guyane", "Guyane", "America/Cayenne", Guyane},
    {"la-reunion", "La Réunion", "Indian/Reunion", LaReunion},
    {"mayotte", "Mayotte", "Indian/Mayotte", Mayotte},
    {"saint-barthelemy", "Saint-Barthélemy", "America/St_Barthelemy", SaintBarthelemy},
    {"saint-martin", "Saint-Martin", "America/Marigot", SaintMartin},
    {"saint-pierre-et-miquelon", "Saint-Pierre-et-Miquelon", "America/Miquelon", {}},
}};

std::string Liste(std::string_view Region::*champ)
{
    std::string liste;
    for (const Region &region : Table) {
        if (!liste.empty())
            liste += ", ";
        liste += region.*champ;
    }
    return liste;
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
    // Every key is its name's identifier: "La Réunion" and "la reunion" both give "la-reunion".
    const std::string cle = Identifiant(texte);
    for (const Region &region : Table) {
        if (region.cle == cle)
            return &region;
    }
    return nullptr;
}

const Region &RegionDuFuseau(std::string_view fuseau)
{
    // TZ's forms: a leading colon, or the path of the zone's file.
    if (fuseau.starts_with(':'))
        fuseau.remove_prefix(1);
    constexpr std::string_view Dossier = "zoneinfo/";
    if (const std::size_t position = fuseau.rfind(Dossier); position != std::string_view::npos
        && fuseau.starts_with('/'))
        fuseau.remove_prefix(position + Dossier.size());
    for (const Region &region : Table) {
        if (!region.fuseau.empty() && region.fuseau == fuseau)
            return region;
    }
    return RegionMetropole();
}

std::string ClesRegions()
{
    return Liste(&Region::cle);
}

std::string NomsRegions()
{
    return Liste(&Region::nom);
}

std::string AideRegions()
{
    std::string aide;
    for (const Region &region : Table) {
        std::string ligne = "  " + std::string(region.cle);
        ligne.resize(std::max<std::size_t>(ligne.size() + 2, 28), ' ');
        aide += ligne + std::string(region.nom) + '\n';
    }
    return aide;
}

std::vector<TLigneFerie> FeriesRegion(const Region &region, int annee,
                                      const DonneesDates &donnees)
{
    std::vector<TLigneFerie> lignes;
    const auto enVigueur = [annee](const JourRegional &jour) {
        return jour.premiereAnnee <= annee && annee <= jour.derniereAnnee;
    };
    if (std::none_of(region.jours.begin(), region.jours.end(), enVigueur))
        return lignes;
    const TDate paques = DimanchePaques(annee, donnees);
    for (const JourRegional &jour : region.jours) {
        if (!enVigueur(jour))
            continue;
        const TDate date = jour.mobile ? paques + jour.jour : EncodeDate(annee, jour.mois, jour.jour);
        std::string texte(jour.prefixe);
        texte += FormatDate("dddd, dd mmmm yyyy", date, donnees);
        lignes.push_back({{}, std::string(jour.prefixe), date, std::move(texte), jour.mobile});
    }
    return lignes;
}
