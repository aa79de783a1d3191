// FormatDate with an arbitrary pattern, long date pattern, separator and day of years
// 1..9999, against a reference that reads each pattern element as the longest one that
// starts there and decodes the day by Hinnant's civil-from-days, not through std::chrono.
#include "commun.h"
#include "dateformat.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

struct Civil
{
    // jourSemaine counts from 0 for Sunday: 1970-01-01 gives (0 + 4) % 7 = 4, Thursday.
    int annee, mois, jour, jourSemaine;
};

// Day 0 is 30 December 1899.
Civil Decode(std::int64_t jours)
{
    const std::int64_t z = jours - 25569 + 719468; // days since 1 March of year 0
    // Subtracting 146096 first makes the division round down for negative z, so z = -1 falls in
    // era -1, not era 0.
    const std::int64_t ere = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - ere * 146097;                                 // [0, 146096]
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365; // [0, 399]
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);          // [0, 365]
    const std::int64_t mp = (5 * doy + 2) / 153;                               // [0, 11]
    const int jour = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int mois = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int annee = static_cast<int>(yoe + ere * 400 + (mois <= 2));
    const std::int64_t depuis1970 = jours - 25569;
    // The second modulo keeps the result in 0..6 when days before 1970 make the first one
    // negative.
    const int jourSemaine = static_cast<int>(((depuis1970 + 4) % 7 + 7) % 7); // 1970-01-01: Thursday
    return {annee, mois, jour, jourSemaine};
}

std::string Nombre(int valeur, int chiffres)
{
    char tampon[16];
    // The star takes the width from chiffres with zero padding: day 5 gives "05" for "dd" and "5"
    // for "d", and year 12 gives "0012".
    std::snprintf(tampon, sizeof tampon, "%0*d", chiffres, valeur);
    return tampon;
}

void Reference(std::string &sortie, std::string_view motif, const Civil &d,
               const DonneesDates &donnees, bool dansFormatLong)
{
    // Each element comes before its own prefixes, so the first match is the longest: "ddddd" reads
    // as "dddd" then "d".
    static constexpr std::array<std::string_view, 11> elements = {
        "dddddd", "dddd", "ddd", "dd", "d", "mmmm", "mmm", "mm", "m", "yyyy", "yy"};
    std::size_t i = 0;
    while (i < motif.size()) {
        std::string_view element;
        for (auto e : elements)
            if (motif.substr(i, e.size()) == e) {
                element = e;
                break;
            }
        if (element == "dddddd") {
            // Inside the long format this element yields nothing, so the recursion goes at most
            // one level deep and i still advances by six.
            if (!dansFormatLong)
                Reference(sortie, donnees.formatLong, d, donnees, true);
        } else if (element == "dddd") {
            sortie += donnees.jours[d.jourSemaine];
        } else if (element == "ddd") {
            sortie += donnees.joursCourts[d.jourSemaine];
        } else if (element == "dd" || element == "d") {
            sortie += Nombre(d.jour, static_cast<int>(element.size()));
        } else if (element == "mmmm") {
            sortie += donnees.mois[d.mois - 1];
        } else if (element == "mmm") {
            sortie += donnees.moisCourts[d.mois - 1];
        } else if (element == "mm" || element == "m") {
            sortie += Nombre(d.mois, static_cast<int>(element.size()));
        } else if (element == "yyyy") {
            sortie += Nombre(d.annee, 4);
        } else if (element == "yy") {
            // Years are 1..9999 here, so the remainder is never negative.
            sortie += Nombre(d.annee % 100, 2);
        } else if (motif[i] == '/') {
            sortie += donnees.separateur;
            element = "/";
        } else if (motif[i] == '\'' || motif[i] == '"') {
            // An unmatched quote runs to the end of the pattern: the rest is copied literally.
            const auto fermeture = motif.find(motif[i], i + 1);
            const auto texte = motif.substr(i + 1, fermeture == std::string_view::npos
                                                       ? std::string_view::npos
                                                       : fermeture - i - 1);
            sortie += texte;
            // Skips the opening quote, the text and the closing quote if there is one: "'ab'c"
            // gives text "ab" and i += 4.
            i += texte.size() + 1 + (fermeture != std::string_view::npos);
            continue;
        } else {
            sortie += motif[i];
            // A plain byte is copied alone, so i advances by exactly one.
            element = motif.substr(i, 1);
        }
        i += element.size();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *donnees, std::size_t taille)
{
    FuzzedDataProvider fournisseur(donnees, taille);
    // Years 1..9999: 1 January 1 is day -693593, 31 December 9999 day 2958465.
    const auto jours = fournisseur.ConsumeIntegralInRange<std::int32_t>(-693593, 2958465);
    DonneesDates locales = DonneesDates::francaises();
    // The separator is any single byte, NUL and '/' included.
    locales.separateur = std::string(1, fournisseur.ConsumeIntegral<char>());
    locales.formatLong = fournisseur.ConsumeRandomLengthString(200);
    const std::string motif = fournisseur.ConsumeRemainingBytesAsString();

    const std::string sortie = FormatDate(motif, TDate(jours), locales);
    std::string attendue;
    Reference(attendue, motif, Decode(jours), locales, false);
    // The details go out before Verifie aborts, so the crash report shows every input and both
    // outputs.
    if (sortie != attendue) {
        std::fprintf(stderr, "jour %d\n", jours);
        Montre("séparateur", locales.separateur);
        Montre("format long", locales.formatLong);
        Montre("motif", motif);
        Montre("sortie", sortie);
        Montre("attendue", attendue);
    }
    Verifie(sortie == attendue, "le motif se lit élément par élément, le plus long d'abord");
    return 0;
}
