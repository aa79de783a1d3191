#pragma once

#include "feries.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// A day off that the law gives to one part of France only, on top of the thirteen.
struct JourRegional
{
    std::string_view prefixe; // "Vendredi saint : "
    bool mobile;              // follows Easter
    int mois;                 // fixed days only
    int jour;                 // day of the month, or days after Easter (negative: before)
};

struct Region
{
    std::string_view cle;                 // the settings and command-line value: "la-reunion"
    std::string_view fuseau;              // the IANA time zone that names it alone, if any
    std::span<const JourRegional> jours;  // in the order of the year
};

// The region without days of its own: mainland France outside Alsace-Moselle.
const Region &RegionMetropole();

// Every region, metropole first.
std::span<const Region> Regions();

// The region whose key the text is, letter case and blanks aside; nullptr for none.
const Region *TrouveRegion(std::string_view texte);

// The region an IANA time zone stands for alone ("America/Martinique"), metropole otherwise:
// "Europe/Paris" says nothing of Alsace-Moselle.
const Region &RegionDuFuseau(std::string_view fuseau);

// The keys, in the table's order: "metropole, alsace-moselle, …".
std::string ClesRegions();

// The region's own days of a year of [AnneeFeriesMin, AnneeFeriesMax], in the order of the
// year, as lines like the thirteen (their label is empty: the panel has no place for them).
std::vector<TLigneFerie> FeriesRegion(const Region &region, int annee,
                                      const DonneesDates &donnees = DonneesLocales());
