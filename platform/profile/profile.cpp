#include "profile.h"

#include <cstring>
#include <optional>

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
    return texte.substr(0, texte.find_first_of(std::string_view("\0\r\n", 3)));
}

std::string_view NomDemande(std::string_view nom)
{
    return SansBlancs(JusquALaFinDeLigne(nom));
}

char MinusculeAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool MemeNom(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (MinusculeAscii(a[i]) != MinusculeAscii(b[i]))
            return false;
    return true;
}

enum class Sorte { Vide, Commentaire, Section, Cle, Texte };

struct Ligne
{
    std::size_t debut = 0;    // where the line's text starts, past any leading blanks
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
        const std::size_t blancs = valeur.empty() ? 0 : apresEgal.find_first_not_of(" \t");
        ligne.debutValeur = ligne.debut + egal + 1 + blancs;
        ligne.finValeur = ligne.debutValeur + valeur.size();
    } else {
        ligne.sorte = Sorte::Texte;
    }
    return ligne;
}

// Where the line starting at `debut` ends (CR, LF or the end of the content). memchr looks
// for each of the two bytes far faster than a byte-by-byte search for either.
std::size_t FinDeLigne(std::string_view contenu, std::size_t debut)
{
    const char *const depart = contenu.data() + debut;
    const std::size_t reste = contenu.size() - debut;
    const auto *lf = static_cast<const char *>(std::memchr(depart, '\n', reste));
    const std::size_t jusquA = lf ? static_cast<std::size_t>(lf - depart) : reste;
    const auto *cr = static_cast<const char *>(std::memchr(depart, '\r', jusquA));
    return debut + (cr ? static_cast<std::size_t>(cr - depart) : jusquA);
}

// The lines that hold something, one after the other, each analysed as it comes: a search
// holds one line at a time, so that its cost follows the file's size and its memory does not.
// Blank lines say nothing to a search and are stepped over a byte at a time; a line's
// `debut` is then where its text starts.
class Lecteur
{
public:
    explicit Lecteur(std::string_view contenu) : contenu_(contenu) {}

    std::optional<Ligne> Suivante()
    {
        while (debut_ < contenu_.size() && EstBlancOuFin(contenu_[debut_]))
            ++debut_;
        if (debut_ >= contenu_.size())
            return std::nullopt;
        Ligne ligne;
        ligne.debut = debut_;
        ligne.finTexte = FinDeLigne(contenu_, debut_);
        ligne.fin = ligne.finTexte;
        if (ligne.fin < contenu_.size()) {
            const bool crlf = contenu_[ligne.fin] == '\r' && ligne.fin + 1 < contenu_.size()
                              && contenu_[ligne.fin + 1] == '\n';
            ligne.fin += crlf ? 2 : 1;
        }
        debut_ = ligne.fin;
        return Analyse(contenu_, ligne);
    }

private:
    static bool EstBlancOuFin(char c) { return EstBlanc(c) || c == '\r' || c == '\n'; }

    std::string_view contenu_;
    std::size_t debut_ = 0;
};

struct Emplacement
{
    std::optional<Ligne> section; // the header line
    std::optional<Ligne> cle;     // the key line
    Ligne derniereCle;            // the line a new key goes after
};

Emplacement Cherche(std::string_view contenu, std::string_view section, std::string_view cle)
{
    Emplacement trouve;
    Lecteur lecteur(contenu);
    std::optional<Ligne> ligne;
    while ((ligne = lecteur.Suivante())
           && !(ligne->sorte == Sorte::Section && MemeNom(ligne->nom, section))) {
    }
    if (!ligne)
        return trouve;
    trouve.section = ligne;
    trouve.derniereCle = *ligne;
    while ((ligne = lecteur.Suivante()) && ligne->sorte != Sorte::Section) {
        if (ligne->sorte == Sorte::Cle && MemeNom(ligne->nom, cle)) {
            trouve.cle = ligne;
            return trouve;
        }
        if (ligne->sorte == Sorte::Cle || ligne->sorte == Sorte::Texte)
            trouve.derniereCle = *ligne;
    }
    return trouve;
}

std::string_view SansGuillemets(std::string_view valeur)
{
    if (valeur.size() >= 2 && (valeur.front() == '"' || valeur.front() == '\'')
        && valeur.back() == valeur.front())
        return valeur.substr(1, valeur.size() - 2);
    return valeur;
}

const std::string_view kFinDeLigne = "\r\n";

// At most `caracteres` characters of the text: bytes in Windows-1252, whole sequences in UTF-8.
std::string_view Tronque(std::string_view texte, std::size_t caracteres, Codage codage)
{
    if (codage == Codage::Windows1252)
        return texte.substr(0, caracteres);
    std::size_t i = 0;
    for (std::size_t n = 0; i < texte.size(); ++i) {
        const bool suite = (static_cast<unsigned char>(texte[i]) & 0xC0) == 0x80;
        if (!suite && n++ == caracteres)
            break;
    }
    return texte.substr(0, i);
}

} // namespace

std::string LitProfilOctets(std::string_view contenu, std::string_view section,
                            std::string_view cle, std::string_view defaut, Codage codage)
{
    const auto trouve = Cherche(contenu, NomDemande(section), NomDemande(cle));
    if (!trouve.cle)
        return std::string(Tronque(JusquALaFinDeLigne(defaut), kLongueurValeurLue, codage));
    const Ligne &ligne = *trouve.cle;
    const auto valeur = contenu.substr(ligne.debutValeur, ligne.finValeur - ligne.debutValeur);
    return std::string(Tronque(SansGuillemets(valeur), kLongueurValeurLue, codage));
}

std::string EcritProfilOctets(std::string_view contenu, std::string_view section,
                              std::string_view cle, std::string_view valeur, Codage codage)
{
    const auto nomSection = NomDemande(section);
    const auto nomCle = NomDemande(cle);
    const auto valeurEcrite = Tronque(JusquALaFinDeLigne(valeur), kLongueurValeurEcrite, codage);

    const auto trouve = Cherche(contenu, nomSection, nomCle);
    std::string resultat;
    resultat.reserve(contenu.size() + nomSection.size() + nomCle.size() + valeurEcrite.size() + 8);
    if (trouve.cle) {
        const Ligne &ligne = *trouve.cle;
        resultat.append(contenu.substr(0, ligne.debutValeur));
        resultat.append(valeurEcrite);
        resultat.append(contenu.substr(ligne.finValeur));
    } else if (trouve.section) {
        const Ligne &avant = trouve.derniereCle;
        resultat.append(contenu.substr(0, avant.fin));
        if (avant.fin == avant.finTexte)
            resultat.append(kFinDeLigne);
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
