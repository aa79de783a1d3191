// Writing a key into arbitrary bytes: the change stays inside one line's value or adds whole
// lines, every other byte stays; the value reads back as written (within the limits and the
// format's blank and quote rules); writing it a second time changes nothing.
#include "commun.h"
#include "profile.h"
#include "reference_profil.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// The default a read falls back on: a key that the write failed to leave shows as a mismatch.
constexpr std::string_view kAbsente = "\x01 absente";

bool SansFinDeLigne(std::string_view t)
{
    return t.find_first_of("\r\n") == std::string_view::npos;
}

// The format has no escapes: a key whose line would read as a comment or a section header, or
// whose name holds '=', can be written but not found again. Such keys are only checked for the
// bytes around them.
bool CleEcrivable(std::string_view cle)
{
    const auto nom = reference::SansBlancs(reference::CoupeEnFinDeLigne(cle));
    return nom.find('=') == std::string_view::npos
           && (nom.empty() || (nom.front() != ';' && nom.front() != '['));
}

void Echoue(const char *propriete, std::string_view section, std::string_view cle,
            std::string_view valeur, std::string_view avant, std::string_view apres)
{
    Montre("section", section);
    Montre("clé", cle);
    Montre("valeur", valeur);
    Montre("avant", avant);
    Montre("après", apres);
    Verifie(false, propriete);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *donnees, std::size_t taille)
{
    FuzzedDataProvider fournisseur(donnees, taille);
    const std::string section = fournisseur.ConsumeRandomLengthString(300);
    const std::string cle = fournisseur.ConsumeRandomLengthString(300);
    const std::string valeur = fournisseur.ConsumeRandomLengthString(600);
    const std::string avant = fournisseur.ConsumeRemainingBytesAsString();

    const std::string apres = EcritProfilOctets(avant, section, cle, valeur);
    auto verifie = [&](bool condition, const char *propriete) {
        if (!condition)
            Echoue(propriete, section, cle, valeur, avant, apres);
    };

    // What changed: the shortest middle part, between the longest common start and end.
    const std::size_t commun = std::min(avant.size(), apres.size());
    std::size_t debut = 0;
    while (debut < commun && avant[debut] == apres[debut])
        ++debut;
    std::size_t fin = 0;
    while (fin < commun - debut && avant[avant.size() - 1 - fin] == apres[apres.size() - 1 - fin])
        ++fin;
    const std::string_view retire = std::string_view(avant).substr(debut, avant.size() - debut - fin);
    const std::string_view ajoute = std::string_view(apres).substr(debut, apres.size() - debut - fin);
    verifie(SansFinDeLigne(retire), "aucune fin de ligne de l'ancien contenu ne disparaît");
    if (!retire.empty())
        verifie(SansFinDeLigne(ajoute), "une valeur remplacée reste sur sa ligne");

    if (!CleEcrivable(cle))
        return 0;
    const auto ecrite = reference::CoupeEnFinDeLigne(valeur).substr(0, kLongueurValeurEcrite);
    const std::string attendue(
        reference::SansGuillemets(reference::SansBlancs(ecrite)).substr(0, kLongueurValeurLue));
    const std::string relue = LitProfilOctets(apres, section, cle, kAbsente);
    verifie(relue == attendue, "la valeur écrite se relit");
    verifie(reference::Lit(apres, section, cle, kAbsente) == attendue,
            "la valeur écrite se relit selon les règles du format");

    // Blanks around a value belong to the line, not to the value: a second write of a value
    // with outer blanks may add blanks, nothing else.
    if (reference::SansBlancs(ecrite).size() == ecrite.size())
        verifie(EcritProfilOctets(apres, section, cle, valeur) == apres,
                "réécrire la même valeur ne change rien");
    return 0;
}
