#pragma once

#include "dateformat.h"

#include <string>
#include <string_view>

struct QuotientReste
{
    int quotient;
    int reste;
};

// dividende >= 0, diviseur > 0.
constexpr QuotientReste DivReste(int dividende, int diviseur)
{
    const int quotient = dividende / diviseur;
    return {quotient, dividende - quotient * diviseur};
}

// Gregorian Easter Sunday of a year written as four digits, as "dd/mm/yyyy" with the date
// separator in force. A text that does not read as whole numbers throws EConvertError; one
// that reads but gives no day of years 1..9999 (such as "0000") throws std::out_of_range.
std::string DatePaques(std::string_view annee, const DonneesDates &donnees = DonneesLocales());
