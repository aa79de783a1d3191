#include "identifiant.h"

// Done by hand: iconv's transliteration follows the C library's locale and gives "?" under C.
std::string Identifiant(std::string_view nom)
{
    // The base letter of each character from U+00C0 to U+00FF; "-" for the few that have none.
    constexpr std::string_view Latin1 =
        "aaaaaaaceeeeiiiidnooooo-ouuuuy-saaaaaaaceeeeiiiidnooooo-ouuuuy-y";
    std::string id;
    bool tiret = false;
    for (std::size_t i = 0; i < nom.size(); ++i) {
        char lettre = '-';
        const auto octet = static_cast<unsigned char>(nom[i]);
        if (octet < 0x80) {
            if (octet >= 'A' && octet <= 'Z')
                lettre = static_cast<char>(octet - 'A' + 'a');
            else if ((octet >= 'a' && octet <= 'z') || (octet >= '0' && octet <= '9'))
                lettre = static_cast<char>(octet);
        } else if ((octet == 0xC3) && i + 1 < nom.size()) {
            const auto suite = static_cast<unsigned char>(nom[++i]);
            if (suite >= 0x80 && suite <= 0xBF)
                lettre = Latin1[suite - 0x80];
        }
        if (lettre == '-') {
            tiret = !id.empty();
            continue;
        }
        if (tiret)
            id += '-';
        tiret = false;
        id += lettre;
    }
    return id;
}
