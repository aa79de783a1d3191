#include "paques.h"

#include "conversions.h"
#include "dates.h"

namespace
{
// Characters [debut, debut + n) of the text, fewer or none where it is shorter.
std::string_view Extrait(std::string_view texte, std::size_t debut, std::size_t n)
{
    return debut < texte.size() ? texte.substr(debut, n) : std::string_view{};
}
} // namespace

// The anonymous Gregorian computus (Meeus/Jones/Butcher), step by step. The ranges are those
// of the years 1583..9999.
std::string DatePaques(std::string_view annee, const DonneesDates &donnees)
{
    const int Y = StrToInt(annee);                                  // [1583, 9999]
    const int a = DivReste(Y, 19).reste;                            // [0, 18]
    // Century and year of the century come from the characters, hence the four digits.
    const int b = StrToInt(Extrait(annee, 0, 2));                   // [15, 99]
    const int c = StrToInt(Extrait(annee, 2, 2));                   // [0, 99]
    const auto [d, e] = DivReste(b, 4);                             // d [3, 24], e [0, 3]
    const int f = (b + 8) / 25;                                     // [0, 4]
    const int g = (b - f + 1) / 3;                                  // [5, 32]
    const int h = DivReste(19 * a + 15 + b - d - g, 30).reste;      // [22, 400] -> [0, 29]
    const auto [i, k] = DivReste(c, 4);                             // i [0, 24], k [0, 3]
    const int l = DivReste(2 * e + 32 + 2 * i - h - k, 7).reste;    // [1, 85] -> [0, 6]
    const int m = DivReste(11 * h + a + 22 * l, 451).quotient;      // [0, 469] -> [0, 1]
    const auto [mois, reste] = DivReste(114 + h + l - 7 * m, 31);   // [114, 148] -> [3, 4]
    const int jour = reste + 1;                                     // [22, 31] or [1, 25]
    return FormatDate("dd/mm/yyyy", EncodeDate(Y, mois, jour), donnees);
}
