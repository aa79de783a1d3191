/*
 * Finds a region's holiday on or after a given day. For that day's year and then the next, it
 * merges the national holidays with the region's own days and sorts them by date. It then joins
 * with " et " the names of every holiday on the earliest date not before the day.
 */
#include "prochain.h"

#include <algorithm>
#include <vector>

std::optional<ProchainFerie> ProchainJourFerie(const Region &region, TDate jour)
{
    const int annee = DecodeDate(jour).annee;
    // Only the day's year and the next are searched, clamped to the years that have holidays.
    for (int a = std::max(annee, AnneeFeriesMin); a <= std::min(annee + 1, AnneeFeriesMax); ++a) {
        const auto nationaux = ListeFeries(a);
        std::vector<TLigneFerie> lignes(nationaux.begin(), nationaux.end());
        for (TLigneFerie &ligne : FeriesRegion(region, a))
            lignes.push_back(std::move(ligne));
        // The panel's order is not the year's: the earliest day on or after the one asked.
        std::stable_sort(lignes.begin(), lignes.end(),
                         [](const TLigneFerie &x, const TLigneFerie &y) { return x.date < y.date; });
        std::optional<ProchainFerie> prochain;
        for (const TLigneFerie &ligne : lignes) {
            // Once a date is found, only later lines on that same date are joined. The stable sort
            // keeps national names ahead of regional ones.
            if (ligne.date < jour || (prochain && ligne.date != prochain->date))
                continue;
            std::string nom = ligne.prefixe.substr(0, ligne.prefixe.size() - 3); // " : "
            if (prochain)
                prochain->noms += " et " + nom;
            else
                prochain = ProchainFerie{nom, ligne.date, static_cast<int>(ligne.date - jour)};
        }
        if (prochain)
            return prochain;
    }
    return std::nullopt;
}
