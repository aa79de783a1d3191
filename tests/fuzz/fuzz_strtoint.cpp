// StrToInt on arbitrary text, against a reference written from the accepted forms alone:
// blanks, then a signed decimal number in the 32-bit range, or "$" and hexadecimal digits that
// fit in 32 bits, read as a bit pattern. A refusal must carry the text in its message.
#include "commun.h"
#include "conversions.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace {

std::optional<std::int32_t> Reference(std::string_view texte)
{
    std::size_t i = 0;
    while (i < texte.size() && texte[i] == ' ')
        ++i;
    if (i < texte.size() && texte[i] == '$') {
        ++i;
        if (i == texte.size())
            return std::nullopt;
        std::uint64_t motif = 0;
        for (; i < texte.size(); ++i) {
            const char c = texte[i];
            int chiffre;
            if (c >= '0' && c <= '9')
                chiffre = c - '0';
            else if (c >= 'a' && c <= 'f')
                chiffre = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                chiffre = c - 'A' + 10;
            else
                return std::nullopt;
            motif = motif * 16 + static_cast<std::uint64_t>(chiffre);
            if (motif > 0xFFFFFFFFu)
                return std::nullopt;
        }
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(motif));
    }
    bool negatif = false;
    if (i < texte.size() && (texte[i] == '+' || texte[i] == '-')) {
        negatif = texte[i] == '-';
        ++i;
    }
    if (i == texte.size())
        return std::nullopt;
    std::int64_t valeur = 0;
    for (; i < texte.size(); ++i) {
        const char c = texte[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        valeur = valeur * 10 + (c - '0');
        if (valeur > 2147483648LL)
            return std::nullopt;
    }
    if (negatif)
        valeur = -valeur;
    if (valeur > 2147483647LL)
        return std::nullopt;
    return static_cast<std::int32_t>(valeur);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *donnees, std::size_t taille)
{
    const std::string_view texte(reinterpret_cast<const char *>(donnees), taille);
    const std::optional<std::int32_t> attendu = Reference(texte);
    try {
        const std::int32_t lu = StrToInt(texte);
        if (!attendu || *attendu != lu) {
            Montre("texte", texte);
            std::fprintf(stderr, "StrToInt donne %d, la référence %s\n", lu,
                         attendu ? std::to_string(*attendu).c_str() : "un refus");
        }
        Verifie(attendu && *attendu == lu, "StrToInt accepte ce que la référence accepte, même valeur");
        // What the settings write back is read again as the same value.
        Verifie(StrToInt(IntToStr(lu)) == lu, "IntToStr puis StrToInt rend la valeur");
    } catch (const EConvertError &erreur) {
        if (attendu) {
            Montre("texte", texte);
            std::fprintf(stderr, "StrToInt refuse, la référence lit %d\n", *attendu);
        }
        Verifie(!attendu, "StrToInt refuse ce que la référence refuse");
        const std::string_view message = erreur.what();
        const std::string_view fin = "' n'est pas une valeur entière correcte";
        Verifie(message.size() >= texte.size() + 1 + fin.size() && message.front() == '\''
                    && message.substr(message.size() - fin.size()) == fin,
                "le message cite tout le texte entre apostrophes");
        // Nothing in it that a message box cannot show; a text without any is quoted as it is.
        const auto invisible = [](char c) {
            return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F;
        };
        Verifie(std::none_of(message.begin(), message.end(), invisible),
                "le message ne contient aucun caractère de commande");
        if (std::none_of(texte.begin(), texte.end(), invisible) && texte.find('\xC2') == std::string_view::npos)
            Verifie(message == "'" + std::string(texte) + std::string(fin),
                    "un texte visible est cité tel quel");
    }
    return 0;
}
