#pragma once

#include "dates.h"

#include <array>
#include <string>
#include <string_view>

// The date names, separator and long date pattern of the user's locale, as plain data.
// Texts are UTF-8. Whatever the locale does not supply keeps the French default.
struct DonneesDates
{
    std::array<std::string, 7> jours;        // Sunday first
    std::array<std::string, 7> joursCourts;  // Sunday first
    std::array<std::string, 12> mois;
    std::array<std::string, 12> moisCourts;
    std::string separateur;                  // one character
    std::string formatLong;                  // in the pattern language of FormatDate

    static DonneesDates francaises();
};

// The data in force for the whole program; French defaults until the locale is read.
const DonneesDates &DonneesLocales();
void DefinitDonneesLocales(DonneesDates donnees);

// Pattern elements: d dd ddd dddd dddddd, m mm mmm mmmm, yy yyyy, "/" the separator,
// text in single or double quotes copied without the quotes, anything else copied.
std::string FormatDate(std::string_view motif, TDate date,
                       const DonneesDates &donnees = DonneesLocales());

// How many times the character at debut repeats from there on: the elements of a date pattern
// are runs of one letter, in FormatDate's language and in Qt's alike.
template <class Texte, class Rang>
Rang LongueurSerie(const Texte &motif, Rang debut)
{
    Rang fin = debut;
    while (fin < static_cast<Rang>(motif.size()) && motif[fin] == motif[debut])
        ++fin;
    return fin - debut;
}
