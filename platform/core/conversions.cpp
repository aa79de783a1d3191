#include "conversions.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace
{
[[noreturn]] void Echec(std::string_view texte)
{
    throw EConvertError("'" + std::string(texte) + "' n'est pas une valeur entière correcte");
}

bool EstChiffre(char c) { return c >= '0' && c <= '9'; }

// from_chars alone would take "-" before "$", "+-5" after a stripped plus, or stop short of
// trailing garbage; the shape is checked by hand and from_chars only does the arithmetic.
template <typename T>
bool LitEntier(const char *debut, const char *fin, int base, T &valeur)
{
    const auto [fini, erreur] = std::from_chars(debut, fin, valeur, base);
    return erreur == std::errc{} && fini == fin;
}
} // namespace

std::string IntToStr(std::int64_t valeur)
{
    char tampon[std::numeric_limits<std::int64_t>::digits10 + 3];
    const auto [fin, erreur] = std::to_chars(std::begin(tampon), std::end(tampon), valeur);
    (void)erreur; // the buffer holds every 64-bit value
    return std::string(tampon, fin);
}

std::int32_t StrToInt(std::string_view texte)
{
    std::size_t i = 0;
    while (i < texte.size() && texte[i] == ' ')
        ++i;
    const char *const fin = texte.data() + texte.size();

    if (i < texte.size() && texte[i] == '$') {
        const char *const chiffres = texte.data() + i + 1;
        std::uint32_t motif = 0;
        // from_chars would accept a leading minus sign for a signed type only; unsigned is safe.
        if (chiffres == fin || !LitEntier(chiffres, fin, 16, motif))
            Echec(texte);
        return static_cast<std::int32_t>(motif);
    }

    const char *debut = texte.data() + i;
    if (i < texte.size() && texte[i] == '+')
        ++debut;
    const char *const chiffres = (i < texte.size() && texte[i] == '-') ? debut + 1 : debut;
    // The minus stays in front of the digits so that -2147483648 reads without overflow.
    std::int32_t valeur = 0;
    if (chiffres == fin || !EstChiffre(*chiffres) || !LitEntier(debut, fin, 10, valeur))
        Echec(texte);
    return valeur;
}
