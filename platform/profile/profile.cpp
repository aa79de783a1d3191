/*
 * Reads and rewrites one key of an INI-style profile held in memory as raw bytes, and converts
 * text between UTF-8 and Windows-1252. DecoupeLignes splits the content into lines that Analyse
 * classifies; Cherche finds the section and key, ASCII letters compared without case.
 * LitProfilOctets returns the value or the default; EcritProfilOctets returns new content with the
 * value replaced or a key or section added, the existing bytes kept in place. Each conversion runs
 * iconv through Convertit, with each direction supplying how a refused byte is replaced.
 */
#include "profile.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <system_error>
#include <type_traits>
#include <vector>

namespace {

bool EstBlanc(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view SansBlancs(std::string_view texte)
{
    while (!texte.empty() && EstBlanc(texte.front()))
        texte.remove_prefix(1);
    while (!texte.empty() && EstBlanc(texte.back()))
        texte.remove_suffix(1);
    return texte;
}

std::string_view JusquALaFinDeLigne(std::string_view texte)
{
    // The explicit length 3 matters: a string_view built from "\0\r\n" alone would stop at the NUL
    // and be empty.
    return texte.substr(0, texte.find_first_of(std::string_view("\0\r\n", 3)));
}

// A requested name is cut at its first line end and stripped of blanks, so "  Options \n" looks up
// "Options".
std::string_view NomDemande(std::string_view nom)
{
    return SansBlancs(JusquALaFinDeLigne(nom));
}

char MinusculeAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only ASCII letters are folded; other bytes must match exactly, so "été" and "ÉTÉ" differ.
bool MemeNom(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (MinusculeAscii(a[i]) != MinusculeAscii(b[i]))
            return false;
    return true;
}

// Texte is a non-blank line that is neither a comment nor a section and holds no '='.
enum class Sorte { Vide, Commentaire, Section, Cle, Texte };

struct Ligne
{
    std::size_t debut = 0;
    std::size_t finTexte = 0; // where the line's end (CR LF, LF, CR) starts
    std::size_t fin = 0;      // past the line's end
    Sorte sorte = Sorte::Vide;
    std::string_view nom;     // section or key name, blanks removed
    std::size_t debutValeur = 0; // key lines: the value without the blanks around it,
    std::size_t finValeur = 0;   // quotes included; empty just after '=' when blank
};

Ligne Analyse(std::string_view contenu, Ligne ligne)
{
    const std::string_view texte = contenu.substr(ligne.debut, ligne.finTexte - ligne.debut);
    const std::string_view utile = SansBlancs(texte);
    if (utile.empty()) {
        ligne.sorte = Sorte::Vide;
    } else if (utile.front() == ';') {
        ligne.sorte = Sorte::Commentaire;
    } else if (utile.front() == '[' && utile.find(']') != std::string_view::npos) {
        ligne.sorte = Sorte::Section;
        ligne.nom = SansBlancs(utile.substr(1, utile.rfind(']') - 1));
    } else if (const auto egal = texte.find('='); egal != std::string_view::npos) {
        ligne.sorte = Sorte::Cle;
        ligne.nom = SansBlancs(texte.substr(0, egal));
        const std::string_view apresEgal = texte.substr(egal + 1);
        const std::string_view valeur = SansBlancs(apresEgal);
        // For "cle =  'x' " egal is 4 and blancs 2, so debutValeur is debut + 7 and finValeur
        // debut + 10; for a blank value blancs is 0 and a written value lands just after '='.
        const std::size_t blancs = valeur.empty() ? 0 : apresEgal.find_first_not_of(" \t");
        ligne.debutValeur = ligne.debut + egal + 1 + blancs;
        ligne.finValeur = ligne.debutValeur + valeur.size();
    } else {
        ligne.sorte = Sorte::Texte;
    }
    return ligne;
}

std::vector<Ligne> DecoupeLignes(std::string_view contenu)
{
    std::vector<Ligne> lignes;
    std::size_t debut = 0;
    while (debut < contenu.size()) {
        Ligne ligne;
        ligne.debut = debut;
        // On a last line with no line end find_first_of gives npos, which min turns into the
        // content's end.
        ligne.finTexte = std::min(contenu.find_first_of("\r\n", debut), contenu.size());
        ligne.fin = ligne.finTexte;
        if (ligne.fin < contenu.size()) {
            // A CR at the very end, or followed by anything but LF, is a line end by itself.
            const bool crlf = contenu[ligne.fin] == '\r' && ligne.fin + 1 < contenu.size()
                              && contenu[ligne.fin + 1] == '\n';
            ligne.fin += crlf ? 2 : 1;
        }
        lignes.push_back(Analyse(contenu, ligne));
        // fin is always past debut, since an empty line still consumes its line end; empty content
        // gives no lines.
        debut = ligne.fin;
    }
    return lignes;
}

struct Emplacement
{
    std::optional<std::size_t> section;  // index of the header line
    std::optional<std::size_t> cle;      // index of the key line
    std::size_t derniereCle = 0;         // the line a new key goes after
};

Emplacement Cherche(const std::vector<Ligne> &lignes, std::string_view section,
                    std::string_view cle)
{
    Emplacement trouve;
    std::size_t i = 0;
    // Only the first matching section is searched; a later header of the same name is never
    // reached.
    while (i < lignes.size() && !(lignes[i].sorte == Sorte::Section
                                  && MemeNom(lignes[i].nom, section)))
        ++i;
    if (i == lignes.size())
        return trouve;
    trouve.section = i;
    trouve.derniereCle = i;
    for (++i; i < lignes.size() && lignes[i].sorte != Sorte::Section; ++i) {
        if (lignes[i].sorte == Sorte::Cle && MemeNom(lignes[i].nom, cle)) {
            trouve.cle = i;
            return trouve;
        }
        // Blank and comment lines do not move derniereCle, so a new key goes after the last key or
        // text line, before trailing comments, or right after the header in an empty section.
        if (lignes[i].sorte == Sorte::Cle || lignes[i].sorte == Sorte::Texte)
            trouve.derniereCle = i;
    }
    return trouve;
}

std::string_view SansGuillemets(std::string_view valeur)
{
    // Quotes go only when both ends carry the same quote character; a lone '"' stays.
    if (valeur.size() >= 2 && (valeur.front() == '"' || valeur.front() == '\'')
        && valeur.back() == valeur.front())
        return valeur.substr(1, valeur.size() - 2);
    return valeur;
}

const std::string_view kFinDeLigne = "\r\n";

} // namespace

std::string LitProfilOctets(std::string_view contenu, std::string_view section,
                            std::string_view cle, std::string_view defaut)
{
    const auto lignes = DecoupeLignes(contenu);
    const auto trouve = Cherche(lignes, NomDemande(section), NomDemande(cle));
    if (!trouve.cle)
        return std::string(JusquALaFinDeLigne(defaut).substr(0, kLongueurValeurLue));
    const Ligne &ligne = lignes[*trouve.cle];
    const auto valeur = contenu.substr(ligne.debutValeur, ligne.finValeur - ligne.debutValeur);
    return std::string(SansGuillemets(valeur).substr(0, kLongueurValeurLue));
}

std::string EcritProfilOctets(std::string_view contenu, std::string_view section,
                              std::string_view cle, std::string_view valeur)
{
    const auto nomSection = NomDemande(section);
    const auto nomCle = NomDemande(cle);
    // Cut at its first line end so the value cannot start a line of its own, then to
    // kLongueurValeurEcrite bytes.
    const auto valeurEcrite = JusquALaFinDeLigne(valeur).substr(0, kLongueurValeurEcrite);

    const auto lignes = DecoupeLignes(contenu);
    const auto trouve = Cherche(lignes, nomSection, nomCle);
    std::string resultat;
    if (trouve.cle) {
        const Ligne &ligne = lignes[*trouve.cle];
        // The old value, quotes included, is replaced; the key's spelling, blanks and line end
        // stay as they were.
        resultat.append(contenu.substr(0, ligne.debutValeur));
        resultat.append(valeurEcrite);
        resultat.append(contenu.substr(ligne.finValeur));
    } else if (trouve.section) {
        const Ligne &avant = lignes[trouve.derniereCle];
        resultat.append(contenu.substr(0, avant.fin));
        // The line the key follows has no line end only when it is the file's last line; one is
        // added so the new key starts its own line.
        if (avant.fin == avant.finTexte)
            resultat.append(kFinDeLigne);
        // New lines always end in CR LF, whatever the file uses, and the key is written under the
        // stripped name as requested.
        resultat.append(nomCle).append("=").append(valeurEcrite).append(kFinDeLigne);
        resultat.append(contenu.substr(avant.fin));
    } else {
        resultat.append(contenu);
        if (!contenu.empty() && contenu.back() != '\r' && contenu.back() != '\n')
            resultat.append(kFinDeLigne);
        resultat.append("[").append(nomSection).append("]").append(kFinDeLigne);
        resultat.append(nomCle).append("=").append(valeurEcrite).append(kFinDeLigne);
    }
    return resultat;
}

namespace {

struct FermeIconv
{
    void operator()(iconv_t cd) const { iconv_close(cd); }
};
using Convertisseur = std::unique_ptr<std::remove_pointer_t<iconv_t>, FermeIconv>;

Convertisseur OuvreIconv(const char *vers, const char *depuis)
{
    iconv_t cd = iconv_open(vers, depuis);
    // iconv_open reports failure as (iconv_t)-1 with errno set, turned here into
    // std::system_error.
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::system_error(errno, std::generic_category(), "iconv_open");
    return Convertisseur(cd);
}

bool EstOctetNonDefini(unsigned char octet)
{
    // The five byte values Windows-1252 leaves without a character.
    return octet == 0x81 || octet == 0x8D || octet == 0x8F || octet == 0x90 || octet == 0x9D;
}

// Length of the UTF-8 sequence at the start of the text, or 0 when it is malformed.
std::size_t LongueurSequence(std::string_view texte)
{
    const auto tete = static_cast<unsigned char>(texte.front());
    // Lead bytes 0x80 to 0xC1 are continuation bytes or overlong two-byte leads, and 0xF5 upward
    // lies beyond Unicode, so all give 0.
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
        // errno is saved at once, before the append below can change it.
        const int erreur = errno;
        sortie.append(tampon, static_cast<std::size_t>(ecrit - tampon));
        entree.remove_prefix(static_cast<std::size_t>(lu - entree.data()));
        // E2BIG only means the buffer filled; the loop drains it and calls again. Any other error
        // stops iconv at the refused byte, which remplace then consumes.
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
        // C2 followed by an undefined byte becomes that byte, undoing Cp1252VersUtf8; anything
        // else refused becomes '?', so E4 B8 AD gives one '?' and consumes 3 bytes.
        if (longueur == 2 && static_cast<unsigned char>(reste[0]) == 0xC2
            && EstOctetNonDefini(static_cast<unsigned char>(reste[1])))
            sortie.push_back(reste[1]);
        else
            sortie.push_back('?');
        // At least 1, so a malformed byte is skipped one at a time and the loop always advances.
        return std::max<std::size_t>(longueur, 1);
    });
}

std::string Cp1252VersUtf8(std::string_view cp1252)
{
    // Only the undefined bytes are refused; U+0080..U+00BF are C2 followed by the same byte.
    return Convertit("UTF-8", "WINDOWS-1252", cp1252, [](std::string_view reste, std::string &sortie) {
        // Byte 0x81 becomes C2 81, that is U+0081, which Utf8VersCp1252 turns back into 0x81.
        sortie.push_back('\xC2');
        sortie.push_back(reste.front());
        return std::size_t{1};
    });
}
