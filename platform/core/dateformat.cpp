#include "dateformat.h"

#include <charconv>
#include <iterator>
#include <utility>

DonneesDates DonneesDates::francaises()
{
    return {
        {"Dimanche", "Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi"},
        {"Dim", "Lun", "Mar", "Mer", "Jeu", "Ven", "Sam"},
        {"Janvier", "Février", "Mars", "Avril", "Mai", "Juin", "Juillet", "Août", "Septembre",
         "Octobre", "Novembre", "Décembre"},
        {"Jan", "Fév", "Mar", "Avr", "Mai", "Jun", "Jul", "Aoû", "Sep", "Oct", "Nov", "Déc"},
        "/",
        "mmmm d, yyyy",
    };
}

namespace
{
DonneesDates &Courantes()
{
    static DonneesDates donnees = DonneesDates::francaises();
    return donnees;
}

// Day, month and year are never negative. std::to_chars rather than snprintf: the holiday
// table formats hundreds of thousands of numbers, and parsing the format was most of its time.
void AjouteNombre(std::string &sortie, int valeur, int chiffres)
{
    char tampon[16];
    const char *const fin = std::to_chars(std::begin(tampon), std::end(tampon), valeur).ptr;
    const auto longueur = static_cast<int>(fin - tampon);
    if (longueur < chiffres)
        sortie.append(static_cast<std::size_t>(chiffres - longueur), '0');
    sortie.append(tampon, static_cast<std::size_t>(longueur));
}

// A run of one letter is read greedily as the longest element it starts with, the rest of the
// run as further elements: "ddddd" is "dddd" then "d", "yyy" is "yy" then a plain "y".
// Inside the long date pattern "dddddd" stands for nothing, so a pattern naming itself ends.
void Formate(std::string &sortie, std::string_view motif, const DateDecodee &date,
             int jourSemaine, const DonneesDates &donnees, bool dansFormatLong)
{
    std::size_t i = 0;
    while (i < motif.size()) {
        const char c = motif[i];
        const std::size_t serie = LongueurSerie(motif, i);
        switch (c) {
        case 'd':
            if (serie >= 6) {
                if (!dansFormatLong)
                    Formate(sortie, donnees.formatLong, date, jourSemaine, donnees, true);
                i += 6;
            } else if (serie >= 4) {
                sortie += donnees.jours[static_cast<std::size_t>(jourSemaine)];
                i += 4;
            } else if (serie == 3) {
                sortie += donnees.joursCourts[static_cast<std::size_t>(jourSemaine)];
                i += 3;
            } else {
                AjouteNombre(sortie, date.jour, static_cast<int>(serie));
                i += serie;
            }
            break;
        case 'm':
            if (serie >= 4) {
                sortie += donnees.mois[static_cast<std::size_t>(date.mois - 1)];
                i += 4;
            } else if (serie == 3) {
                sortie += donnees.moisCourts[static_cast<std::size_t>(date.mois - 1)];
                i += 3;
            } else {
                AjouteNombre(sortie, date.mois, static_cast<int>(serie));
                i += serie;
            }
            break;
        case 'y':
            if (serie >= 4) {
                AjouteNombre(sortie, date.annee, 4);
                i += 4;
            } else if (serie >= 2) {
                AjouteNombre(sortie, date.annee % 100, 2);
                i += 2;
            } else {
                sortie += c;
                ++i;
            }
            break;
        case '/':
            sortie += donnees.separateur;
            ++i;
            break;
        case '\'':
        case '"': {
            // An unclosed quote runs to the end of the pattern.
            const std::size_t fermeture = motif.find(c, i + 1);
            const std::size_t fin = fermeture == std::string_view::npos ? motif.size() : fermeture;
            sortie += motif.substr(i + 1, fin - i - 1);
            i = fermeture == std::string_view::npos ? motif.size() : fermeture + 1;
            break;
        }
        default:
            sortie += c;
            ++i;
        }
    }
}
} // namespace

const DonneesDates &DonneesLocales()
{
    return Courantes();
}

void DefinitDonneesLocales(DonneesDates donnees)
{
    Courantes() = std::move(donnees);
}

std::string FormatDate(std::string_view motif, TDate date, const DonneesDates &donnees)
{
    std::string sortie;
    sortie.reserve(motif.size() + 24);
    Formate(sortie, motif, DecodeDate(date), JourSemaine(date), donnees, false);
    return sortie;
}
