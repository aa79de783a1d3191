#pragma once

#include "dateformat.h"
#include "dates.h"

#include <array>
#include <string>
#include <string_view>

struct TLigneFerie
{
    std::string_view label; // the name of the main window's label that shows the row
    std::string prefixe;    // "Pâques : "
    TDate date;
    std::string texte;      // prefixe and the date as "dddd, dd mmmm yyyy"
    bool mobile;            // follows Easter
};

inline constexpr int AnneeFeriesMin = 1800;
inline constexpr int AnneeFeriesMax = 9998;

// Easter Sunday of a year of [AnneeFeriesMin, AnneeFeriesMax].
TDate DimanchePaques(int annee, const DonneesDates &donnees = DonneesLocales());

// The thirteen French public holidays of a year of [AnneeFeriesMin, AnneeFeriesMax], the five
// that follow Easter first, in the order of the holiday panel.
std::array<TLigneFerie, 13> ListeFeries(int annee, const DonneesDates &donnees = DonneesLocales());
