// dorvane-feries YEAR [LAST_YEAR]: the holiday panel's thirteen lines of each year, one per
// line, after the date as YYYY-MM-DD and a tab, in the user's locale.
#include "feries.h"
#include "localedates.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace
{
constexpr int CodeErreur = 2;

int Erreur(const std::string &message)
{
    std::fprintf(stderr, "dorvane-feries : %s\n", message.c_str());
    return CodeErreur;
}

// Plain decimal digits only: a year is no place for signs, blanks or "$".
std::optional<int> LitAnnee(std::string_view texte)
{
    int annee = 0;
    const auto [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), annee);
    if (texte.empty() || texte.front() == '-' || erreur != std::errc{}
        || fin != texte.data() + texte.size())
        return std::nullopt;
    return annee;
}

void AjouteDate(std::string &sortie, TDate date)
{
    const DateDecodee d = DecodeDate(date);
    char tampon[16];
    const int n = std::snprintf(tampon, sizeof tampon, "%04d-%02d-%02d", d.annee, d.mois, d.jour);
    sortie.append(tampon, static_cast<std::size_t>(n));
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3)
        return Erreur("usage : dorvane-feries ANNÉE [DERNIÈRE_ANNÉE]");

    int annees[2] = {};
    for (int n = 1; n < argc; ++n) {
        const std::optional<int> annee = LitAnnee(argv[n]);
        if (!annee)
            return Erreur("« " + std::string(argv[n]) + " » n'est pas une année");
        if (*annee < AnneeFeriesMin || *annee > AnneeFeriesMax)
            return Erreur("l'année " + std::string(argv[n]) + " n'est pas entre "
                          + std::to_string(AnneeFeriesMin) + " et "
                          + std::to_string(AnneeFeriesMax));
        annees[n - 1] = *annee;
    }
    const int premiere = annees[0];
    const int derniere = argc == 3 ? annees[1] : premiere;
    if (derniere < premiere)
        return Erreur("la dernière année (" + std::to_string(derniere)
                      + ") précède la première (" + std::to_string(premiere) + ")");

    ChargeDonneesLocales();
    const DonneesDates &donnees = DonneesLocales();

    std::string sortie;
    constexpr std::size_t Bloc = 1 << 16;
    sortie.reserve(Bloc + 1024);
    for (int annee = premiere; annee <= derniere; ++annee) {
        for (const TLigneFerie &ligne : ListeFeries(annee, donnees)) {
            AjouteDate(sortie, ligne.date);
            sortie += '\t';
            sortie += ligne.texte;
            sortie += '\n';
        }
        if (sortie.size() >= Bloc) {
            std::fwrite(sortie.data(), 1, sortie.size(), stdout);
            sortie.clear();
        }
    }
    std::fwrite(sortie.data(), 1, sortie.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
