/*
 * Builds iCalendar text into a caller's string. DebutCalendrierIcs opens the calendar, AnneeIcs
 * adds one year's events through EvenementIcs and EvenementPontIcs, and FinCalendrierIcs closes
 * it. CalendrierIcs runs this whole sequence in memory, while the command line runs the same steps
 * year by year so it can write out as it goes. Every line passes through AjouteLigneIcs for CR LF
 * endings and folding, and every free text passes through TexteIcs. FeriesEtRegion supplies the
 * national thirteen followed by the region's own days.
 */
#include "ics.h"

#include <array>
#include <ctime>
#include <utility>

void AjouteLigneIcs(std::string &sortie, std::string_view ligne)
{
    constexpr std::size_t Largeur = 75;
    // The first segment may take 75 octets; each later one starts with the folding blank, so only
    // 74 remain for content.
    std::size_t largeur = Largeur;
    while (ligne.size() > largeur) {
        std::size_t coupe = largeur;
        // The cut backs up over UTF-8 continuation bytes (10xxxxxx) so that it lands on the first
        // byte of a character. An 80-octet ASCII line becomes 75 octets, CR LF and a blank, then
        // the last 5 octets.
        while (coupe > 0 && (static_cast<unsigned char>(ligne[coupe]) & 0xC0) == 0x80)
            --coupe;
        sortie.append(ligne.substr(0, coupe));
        sortie += "\r\n ";
        ligne.remove_prefix(coupe);
        largeur = Largeur - 1;
    }
    sortie.append(ligne);
    sortie += "\r\n";
}

std::string TexteIcs(std::string_view texte)
{
    std::string echappe;
    for (const char c : texte) {
        switch (c) {
        case '\\': echappe += "\\\\"; break;
        case ';': echappe += "\\;"; break;
        case ',': echappe += "\\,"; break;
        case '\n': echappe += "\\n"; break;
        // A CR is dropped and an LF becomes \n, so a CR LF break ends up as a single \n.
        case '\r': break;
        default: echappe += c;
        }
    }
    return echappe;
}

std::string HorodatageUtc()
{
    const std::time_t maintenant = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&maintenant, &utc);
    char texte[32];
    // strftime returns the number of characters written; the 16 of this form fit easily in 32. A
    // zero result gives an empty string.
    return std::string(texte, std::strftime(texte, sizeof texte, "%Y%m%dT%H%M%SZ", &utc));
}

namespace
{
std::string DateIcs(TDate date)
{
    return FormatDate("yyyymmdd", date);
}
} // namespace

void DebutCalendrierIcs(std::string &sortie, const Region &region, std::string_view titre)
{
    for (std::string_view ligne : {"BEGIN:VCALENDAR", "VERSION:2.0",
                                   "PRODID:-//Dorvane//Jours fériés 1.0//FR",
                                   "CALSCALE:GREGORIAN", "METHOD:PUBLISH"})
        AjouteLigneIcs(sortie, ligne);
    std::string nom(titre);
    // Metropole is recognised by address, so only the very object RegionMetropole() returns counts
    // as metropole.
    if (&region != &RegionMetropole())
        nom += " (" + std::string(region.nom) + ')';
    AjouteLigneIcs(sortie, "X-WR-CALNAME:" + TexteIcs(nom));
}

void EvenementIcs(std::string &sortie, const TLigneFerie &ligne, const Region &region,
                  std::string_view horodatage)
{
    std::string_view nom = ligne.prefixe;
    // Takes the trailing " : " off the prefix. This assumes every prefix ends with it; "Pâques : "
    // gives "Pâques".
    nom.remove_suffix(std::string_view(" : ").size());
    const std::string debut = DateIcs(ligne.date);
    // A region's day carries the region in its identifier: the same day of two regions
    // imported into one calendar stays two events.
    const bool regional = ligne.label.empty();
    // Example: a regional day of a region with key "x" gets the UID date-name-x@dorvane, while a
    // national day has no suffix.
    const std::string suffixe = regional ? '-' + std::string(region.cle) : std::string();
    std::string resume(nom);
    if (regional)
        resume += " (" + std::string(region.nom) + ')';
    AjouteLigneIcs(sortie, "BEGIN:VEVENT");
    AjouteLigneIcs(sortie, "UID:" + debut + '-' + Identifiant(nom) + suffixe + "@dorvane");
    AjouteLigneIcs(sortie, "DTSTAMP:" + std::string(horodatage));
    AjouteLigneIcs(sortie, "DTSTART;VALUE=DATE:" + debut);
    // DTEND is exclusive for DATE values, so the next day makes this an event that lasts one whole
    // day.
    AjouteLigneIcs(sortie, "DTEND;VALUE=DATE:" + DateIcs(ligne.date + 1));
    AjouteLigneIcs(sortie, "SUMMARY:" + TexteIcs(resume));
    AjouteLigneIcs(sortie, "DESCRIPTION:" + TexteIcs(ligne.texte));
    // A day off: it leaves the user's time free.
    AjouteLigneIcs(sortie, "TRANSP:TRANSPARENT");
    AjouteLigneIcs(sortie, "END:VEVENT");
}

void EvenementPontIcs(std::string &sortie, const TPont &pont, const Region &region,
                      std::string_view horodatage)
{
    const std::string debut = DateIcs(pont.date);
    std::string suffixe;
    // The suffix depends only on the region, not on the day, so every pont outside metropole
    // carries the key.
    if (&region != &RegionMetropole())
        suffixe = '-' + std::string(region.cle);
    AjouteLigneIcs(sortie, "BEGIN:VEVENT");
    AjouteLigneIcs(sortie, "UID:" + debut + '-' + Identifiant(pont.nom) + suffixe + "@dorvane");
    AjouteLigneIcs(sortie, "DTSTAMP:" + std::string(horodatage));
    AjouteLigneIcs(sortie, "DTSTART;VALUE=DATE:" + debut);
    AjouteLigneIcs(sortie, "DTEND;VALUE=DATE:" + DateIcs(pont.date + 1));
    AjouteLigneIcs(sortie, "SUMMARY:" + TexteIcs(pont.nom));
    AjouteLigneIcs(sortie, "DESCRIPTION:" + TexteIcs(pont.texte));
    // No day off by law: the user decides whether to take it.
    AjouteLigneIcs(sortie, "TRANSP:TRANSPARENT");
    AjouteLigneIcs(sortie, "END:VEVENT");
}

void FinCalendrierIcs(std::string &sortie)
{
    AjouteLigneIcs(sortie, "END:VCALENDAR");
}

std::vector<TLigneFerie> FeriesEtRegion(int annee, const Region &region, const DonneesDates &donnees)
{
    const std::array<TLigneFerie, 13> nationaux = ListeFeries(annee, donnees);
    // The national thirteen come first, in panel order; the region's days follow, moved out of
    // FeriesRegion's result.
    std::vector<TLigneFerie> lignes(nationaux.begin(), nationaux.end());
    for (TLigneFerie &ligne : FeriesRegion(region, annee, donnees))
        lignes.push_back(std::move(ligne));
    return lignes;
}

std::string_view TitreIcs(ContenuIcs contenu)
{
    // Ponts and FeriesEtPonts have their own titles; Feries, and any other value, gets the plain
    // holidays title.
    switch (contenu) {
    case ContenuIcs::Ponts: return "Ponts en France";
    case ContenuIcs::FeriesEtPonts: return "Jours fériés et ponts en France";
    case ContenuIcs::Feries: break;
    }
    return "Jours fériés en France";
}

void AnneeIcs(std::string &sortie, int annee, const Region &region, ContenuIcs contenu,
              std::string_view horodatage, const DonneesDates &donnees)
{
    // Ponts alone skips holidays, Feries alone skips ponts, and FeriesEtPonts writes both,
    // holidays first for each year.
    if (contenu != ContenuIcs::Ponts) {
        for (const TLigneFerie &ligne : FeriesEtRegion(annee, region, donnees))
            EvenementIcs(sortie, ligne, region, horodatage);
    }
    if (contenu != ContenuIcs::Feries) {
        for (const TPont &pont : Ponts(region, annee, donnees))
            EvenementPontIcs(sortie, pont, region, horodatage);
    }
}

// The same sequence as the command line's writer, but the whole calendar is held in memory and
// returned.
std::string CalendrierIcs(int premiere, int derniere, const Region &region, ContenuIcs contenu,
                          std::string_view horodatage, const DonneesDates &donnees)
{
    std::string sortie;
    DebutCalendrierIcs(sortie, region, TitreIcs(contenu));
    for (int annee = premiere; annee <= derniere; ++annee)
        AnneeIcs(sortie, annee, region, contenu, horodatage, donnees);
    FinCalendrierIcs(sortie);
    return sortie;
}
