/*
 * Reimplements profile lookup as small functions over string views. Lignes splits the content into
 * lines, and NomDeSection and Cle sort each line into a header or a key. ValeurBrute walks those
 * lines to find the key inside the first section of the asked name. Lit then strips matching
 * quotes, caps the length and falls back to the default. Views returned by Cle and ValeurBrute
 * point into the text passed in, so that text must outlive them.
 */
#pragma once

// A second reading of the profile format, written from the rules that profile.h states and
// nothing else, to hold the real reader and writer against.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reference {

inline std::string_view SansBlancs(std::string_view t)
{
    // Only spaces and tabs count as blanks; an empty or all-blank string gives an empty view.
    const auto debut = t.find_first_not_of(" \t");
    if (debut == std::string_view::npos)
        return {};
    const auto fin = t.find_last_not_of(" \t");
    // E.g. "  ab\t" gives debut 2 and fin 3, so a length of 2: "ab".
    return t.substr(debut, fin - debut + 1);
}

inline std::string_view CoupeEnFinDeLigne(std::string_view t)
{
    // Stops at the first CR, LF or NUL, so "abc\r\nx" gives "abc"; text holding none of them comes
    // back whole.
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i] == '\r' || t[i] == '\n' || t[i] == '\0')
            return t.substr(0, i);
    return t;
}

inline bool MemeNom(std::string_view a, std::string_view b)
{
    // Only ASCII capitals fold, so accented capitals must match exactly.
    auto bas = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (bas(a[i]) != bas(b[i]))
            return false;
    return true;
}

// Each line's text, without its end (CR LF, LF or a lone CR), and the end itself.
struct LigneBrute
{
    std::string_view texte;
    std::string_view fin;
};

inline std::vector<LigneBrute> Lignes(std::string_view contenu)
{
    std::vector<LigneBrute> lignes;
    std::size_t i = 0;
    // Text after the last line end forms a final line with an empty end; content ending in a line
    // end yields no empty trailing line.
    while (i < contenu.size()) {
        std::size_t j = i;
        while (j < contenu.size() && contenu[j] != '\r' && contenu[j] != '\n')
            ++j;
        std::size_t k = j;
        if (k < contenu.size())
            k += (contenu[k] == '\r' && k + 1 < contenu.size() && contenu[k + 1] == '\n') ? 2 : 1;
        lignes.push_back({contenu.substr(i, j - i), contenu.substr(j, k - j)});
        i = k;
    }
    return lignes;
}

inline std::optional<std::string_view> NomDeSection(std::string_view texte)
{
    const auto utile = SansBlancs(texte);
    if (utile.empty() || utile.front() != '[')
        return std::nullopt;
    // The last ']' closes the name, so "[a]b]" names section "a]b" and anything after it is
    // ignored.
    const auto crochet = utile.rfind(']');
    if (crochet == std::string_view::npos)
        return std::nullopt;
    return SansBlancs(utile.substr(1, crochet - 1));
}

// Name and raw value (blanks removed, quotes kept) of a key line.
inline std::optional<std::pair<std::string_view, std::string_view>> Cle(std::string_view texte)
{
    const auto utile = SansBlancs(texte);
    // A line that parses as a header is never a key, even if it holds '='.
    if (utile.empty() || utile.front() == ';' || NomDeSection(texte))
        return std::nullopt;
    // The first '=' splits, so "a=b=c" gives name "a" and value "b=c".
    const auto egal = texte.find('=');
    if (egal == std::string_view::npos)
        return std::nullopt;
    return std::pair{SansBlancs(texte.substr(0, egal)), SansBlancs(texte.substr(egal + 1))};
}

inline std::string_view SansGuillemets(std::string_view v)
{
    // Quotes go only when both ends hold the same quote character; a single quote character alone
    // is kept.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// The raw value of the key, when the first section of that name holds it.
inline std::optional<std::string_view> ValeurBrute(std::string_view contenu, std::string_view section,
                                                   std::string_view cle)
{
    section = SansBlancs(CoupeEnFinDeLigne(section));
    cle = SansBlancs(CoupeEnFinDeLigne(cle));
    bool dedans = false;
    bool dejaVue = false;
    for (const auto &ligne : Lignes(contenu)) {
        if (const auto nom = NomDeSection(ligne.texte)) {
            // Any header after the matching section ends the search, so only the first section of
            // that name is read.
            if (dedans)
                return std::nullopt;
            dedans = !dejaVue && MemeNom(*nom, section);
            dejaVue = dejaVue || dedans;
            continue;
        }
        if (!dedans)
            continue;
        // The first key of that name wins; later duplicates in the section are never reached.
        if (const auto paire = Cle(ligne.texte); paire && MemeNom(paire->first, cle))
            return paire->second;
    }
    return std::nullopt;
}

inline std::string Lit(std::string_view contenu, std::string_view section, std::string_view cle,
                       std::string_view defaut)
{
    if (const auto brute = ValeurBrute(contenu, section, cle))
        return std::string(SansGuillemets(*brute).substr(0, 254));
    return std::string(CoupeEnFinDeLigne(defaut).substr(0, 254));
}

} // namespace reference
