#pragma once

#include "feries.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// A day off that the law gives to one part of France only, on top of the thirteen, in the
// years its rule is in force.
struct JourRegional
{
    std::string_view prefixe; // "Vendredi saint : "
    bool mobile;              // follows Easter
    int mois;                 // fixed days only
    int jour;                 // day of the month, or days after Easter (negative: before)
    int premiereAnnee;        // the first year the day is off
    int derniereAnnee;        // the last one; AnneeFeriesMax while the rule stands
};

struct Region
{
    std::string_view cle;                 // the settings and command-line value: "la-reunion"
    std::string_view nom;                 // as a user reads it: "La Réunion"
    std::string_view fuseau;              // the IANA time zone that names it alone, if any
    std::span<const JourRegional> jours;  // in the order of the year
};

// The region without days of its own: mainland France outside Alsace-Moselle.
const Region &RegionMetropole();

// Every region, metropole first.
std::span<const Region> Regions();

// The region whose key or French name the text is, as a user types it: letter case, accents,
// blanks and hyphens aside ("La Réunion", "saint barthélemy", "ALSACE-MOSELLE"); nullptr for
// none.
const Region *TrouveRegion(std::string_view texte);

// The region an IANA time zone stands for alone ("America/Martinique", also as TZ gives it:
// ":America/Martinique", "/usr/share/zoneinfo/America/Martinique"), metropole otherwise:
// "Europe/Paris" says nothing of Alsace-Moselle.
const Region &RegionDuFuseau(std::string_view fuseau);

// The keys, in the table's order: "metropole, alsace-moselle, …".
std::string ClesRegions();

// The French names, in the table's order: "Métropole, Alsace-Moselle, …".
std::string NomsRegions();

// One line per region for a --help: "  alsace-moselle            Alsace-Moselle\n".
std::string AideRegions();

// The region's own days of a year of [AnneeFeriesMin, AnneeFeriesMax], in the order of the
// year, as lines like the thirteen (their label is empty: the panel has no place for them).
std::vector<TLigneFerie> FeriesRegion(const Region &region, int annee,
                                      const DonneesDates &donnees = DonneesLocales());
