#include "conversions.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace
{
// The text as a message can show it: a NUL would end the message there and the other control
// characters show as nothing, so each becomes its visible symbol (U+2400 "␀" and following,
// U+2421 "␡"), and a C1 control the replacement character. The tab shows as a blank and stays.
std::string TexteVisible(std::string_view texte)
{
    std::string visible;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        const auto octet = static_cast<unsigned char>(texte[i]);
        if ((octet < 0x20 && octet != '\t') || octet == 0x7F) {
            const unsigned symbole = octet == 0x7F ? 0x2421 : 0x2400 + octet;
            visible += static_cast<char>(0xE0 | (symbole >> 12));
            visible += static_cast<char>(0x80 | ((symbole >> 6) & 0x3F));
            visible += static_cast<char>(0x80 | (symbole & 0x3F));
        } else if (octet == 0xC2 && i + 1 < texte.size()
                   && static_cast<unsigned char>(texte[i + 1]) >= 0x80
                   && static_cast<unsigned char>(texte[i + 1]) <= 0x9F) {
            visible += "\xEF\xBF\xBD";
            ++i;
        } else {
            visible += texte[i];
        }
    }
    return visible;
}

[[noreturn]] void Echec(std::string_view texte)
{
    throw EConvertError("'" + TexteVisible(texte) + "' n'est pas une valeur entière correcte");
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
