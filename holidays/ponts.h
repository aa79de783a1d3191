#pragma once

#include "regions.h"

#include <string>
#include <vector>

// A working day (Monday to Friday, no holiday of the region) between two days off (Saturday,
// Sunday or a holiday), one of them at least a holiday: the day people take to join the
// holiday to the weekend.
struct TPont
{
    TDate date;
    std::string ferie;  // the holiday it bridges: "Ascension"
    std::string nom;    // "Pont de l'Ascension"
    std::string texte;  // "Pont de l'Ascension : Vendredi, 15 Mai 2026"
};

// "Pont de l'Ascension", "Pont du Jour de l'an", "Pont de Noël": French wants the article the
// holiday's name takes.
std::string NomPont(std::string_view ferie);

// The ponts of a year of [AnneeFeriesMin, AnneeFeriesMax] in date order. The year's last days
// look at the next year's holidays: Monday 31 December 2018 bridges New Year 2019 and is
// 2018's. A pont is named after the neighbouring holiday that falls on a weekday, the one it
// leads to when both do.
std::vector<TPont> Ponts(const Region &region, int annee,
                         const DonneesDates &donnees = DonneesLocales());
