/*
 * Builds a year's thirteen holiday rows from two tables: five days placed at an offset from Easter
 * Sunday and eight fixed month and day dates. Easter comes from DatePaques as text and is read
 * back into a TDate, so DimanchePaques and ListeFeries both depend on that text keeping day, month
 * and year in that order. Each row carries its label, prefix, date, display text and whether it
 * moves with Easter.
 */
#include "feries.h"

#include "conversions.h"
#include "paques.h"

#include <utility>

namespace
{
struct Mobile
{
    std::string_view label;
    std::string_view prefixe;
    int joursApresPaques;
};

struct Fixe
{
    std::string_view label;
    std::string_view prefixe;
    int mois;
    int jour;
};

// Offsets count days after Easter Sunday. With Easter 2026 on 5 April, Ascension is +39, 14 May;
// Pentecost is +49, 24 May; and its Monday is +50, 25 May.
constexpr std::array<Mobile, 5> Mobiles{{
    {"LbPaques", "Pâques : ", 0},
    {"LbLpaques", "Lundi de Pâques : ", 1},
    {"LbAscen", "Ascension : ", 39},
    {"LbPente", "Pentecôte : ", 49},
    {"LblPente", "Lundi de Pentecôte : ", 50},
}};

// Month then day; the year is supplied by ListeFeries.
constexpr std::array<Fixe, 8> Fixes{{
    {"LbJourAn", "Jour de l'an : ", 1, 1},
    {"LblFt", "Fête du Travail : ", 5, 1},
    {"LblVict", "Victoire 1945 : ", 5, 8},
    {"LblFetNa", "Fête Nationale : ", 7, 14},
    {"LblAssomp", "Assomption : ", 8, 15},
    {"LblTouss", "Toussaint : ", 11, 1},
    {"LblArmist", "Armistice 1918 : ", 11, 11},
    {"LblNoel", "Noël : ", 12, 25},
}};

// Takes the text up to the separator off the front of reste.
std::string_view Coupe(std::string_view &reste, std::string_view separateur)
{
    const std::size_t position = reste.find(separateur);
    const std::string_view morceau = reste.substr(0, position);
    // A missing separator hands back the whole rest and leaves reste empty, so later cuts give
    // empty pieces.
    reste = position == std::string_view::npos ? std::string_view{}
                                               : reste.substr(position + separateur.size());
    return morceau;
}

// The Easter text holds day, month and year in that order, whatever the locale's own order.
TDate RelitDate(std::string_view texte, std::string_view separateur)
{
    // With separator "/", "05/04/2026" gives day 5 and month 4, and what is left, "2026", is the
    // year.
    const int jour = StrToInt(Coupe(texte, separateur));
    const int mois = StrToInt(Coupe(texte, separateur));
    return EncodeDate(StrToInt(texte), mois, jour);
}

TLigneFerie Ligne(std::string_view label, std::string_view prefixe, TDate date, bool mobile,
                  const DonneesDates &donnees)
{
    // The display text starts with the prefix it keeps, so a consumer can strip the prefix from
    // the front of texte.
    std::string texte(prefixe);
    texte += FormatDate("dddd, dd mmmm yyyy", date, donnees);
    return {label, std::string(prefixe), date, std::move(texte), mobile};
}
} // namespace

TDate DimanchePaques(int annee, const DonneesDates &donnees)
{
    return RelitDate(DatePaques(IntToStr(annee), donnees), donnees.separateur);
}

std::array<TLigneFerie, 13> ListeFeries(int annee, const DonneesDates &donnees)
{
    // Easter is computed once per year and shared by the five moving days.
    const TDate paques = DimanchePaques(annee, donnees);
    std::array<TLigneFerie, 13> lignes;
    std::size_t n = 0;
    // Rows fill in table order, moving days first. n ends at 13 (5 plus 8), which is exactly the
    // array's size.
    for (const Mobile &ligne : Mobiles)
        lignes[n++] = Ligne(ligne.label, ligne.prefixe, paques + ligne.joursApresPaques, true,
                            donnees);
    for (const Fixe &ligne : Fixes)
        lignes[n++] = Ligne(ligne.label, ligne.prefixe, EncodeDate(annee, ligne.mois, ligne.jour),
                            false, donnees);
    return lignes;
}
