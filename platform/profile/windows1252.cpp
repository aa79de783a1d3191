#include "windows1252.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>
#include <type_traits>

namespace {

struct FermeIconv
{
    void operator()(iconv_t cd) const { iconv_close(cd); }
};
using Convertisseur = std::unique_ptr<std::remove_pointer_t<iconv_t>, FermeIconv>;

Convertisseur OuvreIconv(const char *vers, const char *depuis)
{
    iconv_t cd = iconv_open(vers, depuis);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::system_error(errno, std::generic_category(), "iconv_open");
    return Convertisseur(cd);
}

bool EstOctetNonDefini(unsigned char octet)
{
    return octet == 0x81 || octet == 0x8D || octet == 0x8F || octet == 0x90 || octet == 0x9D;
}

// Length of the UTF-8 sequence at the start of the text, or 0 when it is malformed.
std::size_t LongueurSequence(std::string_view texte)
{
    const auto tete = static_cast<unsigned char>(texte.front());
    const std::size_t longueur = tete < 0x80 ? 1 : tete < 0xC2 ? 0 : tete < 0xE0 ? 2
                                 : tete < 0xF0 ? 3 : tete < 0xF5 ? 4 : 0;
    if (longueur == 0 || longueur > texte.size())
        return 0;
    for (std::size_t i = 1; i < longueur; ++i)
        if ((static_cast<unsigned char>(texte[i]) & 0xC0) != 0x80)
            return 0;
    return longueur;
}

// Runs iconv over the whole text; at each byte it refuses, `remplace` appends a substitute
// to the output and tells how many input bytes that substitute stands for.
template<typename Remplace>
std::string Convertit(const char *vers, const char *depuis, std::string_view entree,
                      Remplace remplace)
{
    const auto cd = OuvreIconv(vers, depuis);
    std::string sortie;
    char tampon[256];
    while (!entree.empty()) {
        // glibc's iconv takes a non-const input pointer but never writes through it.
        char *lu = const_cast<char *>(entree.data());
        std::size_t resteEntree = entree.size();
        char *ecrit = tampon;
        std::size_t resteSortie = sizeof tampon;
        const auto r = iconv(cd.get(), &lu, &resteEntree, &ecrit, &resteSortie);
        const int erreur = errno;
        sortie.append(tampon, static_cast<std::size_t>(ecrit - tampon));
        entree.remove_prefix(static_cast<std::size_t>(lu - entree.data()));
        if (r == static_cast<std::size_t>(-1) && erreur != E2BIG)
            entree.remove_prefix(remplace(entree, sortie));
    }
    return sortie;
}

} // namespace

std::string Utf8VersCp1252(std::string_view utf8)
{
    return Convertit("WINDOWS-1252", "UTF-8", utf8, [](std::string_view reste, std::string &sortie) {
        const std::size_t longueur = LongueurSequence(reste);
        if (longueur == 2 && static_cast<unsigned char>(reste[0]) == 0xC2
            && EstOctetNonDefini(static_cast<unsigned char>(reste[1])))
            sortie.push_back(reste[1]);
        else
            sortie.push_back('?');
        return std::max<std::size_t>(longueur, 1);
    });
}

std::string Cp1252VersUtf8(std::string_view cp1252)
{
    // Only the undefined bytes are refused; U+0080..U+00BF are C2 followed by the same byte.
    return Convertit("UTF-8", "WINDOWS-1252", cp1252, [](std::string_view reste, std::string &sortie) {
        sortie.push_back('\xC2');
        sortie.push_back(reste.front());
        return std::size_t{1};
    });
}
