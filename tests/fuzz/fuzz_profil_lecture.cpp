// Reading a profile from arbitrary bytes with arbitrary names: the same answer as the reference
// reading, never longer than the limit, never more than one line; and the Windows-1252 bytes
// survive a trip through UTF-8.
#include "commun.h"
#include "profile.h"
#include "windows1252.h"
#include "reference_profil.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

namespace {

bool Utf8Valide(std::string_view t)
{
    std::size_t i = 0;
    while (i < t.size()) {
        const auto c = static_cast<unsigned char>(t[i]);
        std::size_t n = c < 0x80 ? 1 : (c >= 0xC2 && c < 0xE0) ? 2 : (c >= 0xE0 && c < 0xF0) ? 3
                                     : (c >= 0xF0 && c < 0xF5) ? 4 : 0;
        if (n == 0 || i + n > t.size())
            return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(t[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *donnees, std::size_t taille)
{
    FuzzedDataProvider fournisseur(donnees, taille);
    const std::string section = fournisseur.ConsumeRandomLengthString(300);
    const std::string cle = fournisseur.ConsumeRandomLengthString(300);
    const std::string defaut = fournisseur.ConsumeRandomLengthString(300);
    const std::string contenu = fournisseur.ConsumeRemainingBytesAsString();

    const std::string lu = LitProfilOctets(contenu, section, cle, defaut);
    const std::string attendu = reference::Lit(contenu, section, cle, defaut);
    if (lu != attendu) {
        Montre("section", section);
        Montre("clé", cle);
        Montre("défaut", defaut);
        Montre("contenu", contenu);
        Montre("lu", lu);
        Montre("attendu", attendu);
    }
    Verifie(lu == attendu, "la lecture suit les règles du format");
    Verifie(lu.size() <= kLongueurValeurLue, "une valeur lue tient dans la limite");
    Verifie(lu.find_first_of("\r\n") == std::string::npos, "une valeur lue tient sur une ligne");

    const std::string utf8 = Cp1252VersUtf8(contenu);
    Verifie(Utf8Valide(utf8), "Windows-1252 vers UTF-8 donne de l'UTF-8 valide");
    Verifie(Utf8VersCp1252(utf8) == contenu, "Windows-1252 survit à l'aller-retour par UTF-8");
    // Arbitrary bytes as UTF-8: malformed input becomes '?', it never stops the conversion.
    const std::string cp1252 = Utf8VersCp1252(contenu);
    Verifie(cp1252.size() <= contenu.size(), "UTF-8 vers Windows-1252 n'allonge pas le texte");
    return 0;
}
