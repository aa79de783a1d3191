// dorvane-feries YEAR [LAST_YEAR]: the holiday panel's thirteen lines of each year, one per
// line, after the date as YYYY-MM-DD and a tab, in the user's locale.
// dorvane-feries --ics YEAR [LAST_YEAR]: the same holidays as an iCalendar file (RFC 5545), one
// all-day event each, for a calendar program to import or subscribe to.
// --region NAME, after --ics if any: the region's own days too, after the thirteen of each year.
#include "feries.h"
#include "regions.h"
#include "localedates.h"
#include "sortie.h"

#include <cerrno>
#include <charconv>
#include <ctime>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr int CodeErreur = 2;
constexpr std::string_view Usage =
    "usage : dorvane-feries [--ics] [--region RÉGION] ANNÉE [DERNIÈRE_ANNÉE]";

int Erreur(const std::string &message)
{
    std::fprintf(stderr, "dorvane-feries : %s\n", message.c_str());
    return CodeErreur;
}

constexpr const char *Programme = "dorvane-feries";

// --help or --version anywhere answers alone.
std::optional<int> RepondAuxOptions(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--help" || option == "-h") {
            std::printf("%.*s\n", static_cast<int>(Usage.size()), Usage.data());
            std::fputs(
                "Les treize jours fériés français de chaque année, un par ligne : la date "
                "AAAA-MM-JJ,\n"
                "une tabulation, puis la ligne du calendrier de Dorvane, dans la langue de "
                "l'utilisateur.\n"
                "\n"
                "  --ics          un fichier iCalendar (RFC 5545) à importer dans un agenda\n"
                "  --region RÉGION\n"
                "                 les jours fériés propres à la région en plus, après les treize\n"
                "  -h, --help     affiche cette aide et quitte\n"
                "  -V, --version  affiche la version et quitte\n"
                "\n"
                "Années de 1800 à 9998. Une erreur d'usage termine avec le code 2.\n",
                stdout);
            return FermeSortie(Programme);
        }
        if (option == "--version" || option == "-V") {
            std::fputs("dorvane-feries " DORVANE_VERSION "\n", stdout);
            return FermeSortie(Programme);
        }
    }
    return std::nullopt;
}

// Plain decimal digits only: a year is no place for signs, blanks or "$".
std::optional<int> LitAnnee(std::string_view texte)
{
    int annee = 0;
    const auto [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), annee);
    if (texte.empty() || texte.front() == '-' || erreur != std::errc{}
        || fin != texte.data() + texte.size())
        return std::nullopt;
    return annee;
}

// The first failure writing standard output, as errno gave it; 0 while there is none.
int erreurSortie = 0;

// Writes out whatever has piled up once it is large, so that all the years fit in little memory.
// False once standard output has failed: the rest is not worth computing.
bool Vide(std::string &sortie, bool toutLeReste = false)
{
    constexpr std::size_t Bloc = 1 << 16;
    if (sortie.size() >= Bloc || toutLeReste) {
        errno = 0;
        if (std::fwrite(sortie.data(), 1, sortie.size(), stdout) != sortie.size()
            || std::fflush(stdout) != 0) {
            erreurSortie = errno != 0 ? errno : EIO;
            return false;
        }
        sortie.clear();
    }
    return true;
}

// The thirteen, then the region's own days.
std::vector<TLigneFerie> Feries(int annee, const Region &region, const DonneesDates &donnees)
{
    const std::array<TLigneFerie, 13> nationaux = ListeFeries(annee, donnees);
    std::vector<TLigneFerie> lignes(nationaux.begin(), nationaux.end());
    for (TLigneFerie &ligne : FeriesRegion(region, annee, donnees))
        lignes.push_back(std::move(ligne));
    return lignes;
}

bool EcritLignes(int premiere, int derniere, const Region &region, const DonneesDates &donnees)
{
    std::string sortie;
    for (int annee = premiere; annee <= derniere; ++annee) {
        for (const TLigneFerie &ligne : Feries(annee, region, donnees)) {
            sortie += FormatDate("yyyy-mm-dd", ligne.date, donnees);
            sortie += '\t';
            sortie += ligne.texte;
            sortie += '\n';
        }
        if (!Vide(sortie))
            return false;
    }
    return Vide(sortie, true);
}

// ---- iCalendar ------------------------------------------------------------------------------

// A content line ends with CR LF; past 75 octets it is folded (CR LF and a blank, which counts
// in the next line's 75), never inside a UTF-8 character.
void AjouteLigneIcs(std::string &sortie, std::string_view ligne)
{
    constexpr std::size_t Largeur = 75;
    std::size_t largeur = Largeur;
    while (ligne.size() > largeur) {
        std::size_t coupe = largeur;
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

// A TEXT value: backslash, semicolon, comma and line break are escaped.
std::string TexteIcs(std::string_view texte)
{
    std::string echappe;
    for (const char c : texte) {
        switch (c) {
        case '\\': echappe += "\\\\"; break;
        case ';': echappe += "\\;"; break;
        case ',': echappe += "\\,"; break;
        case '\n': echappe += "\\n"; break;
        case '\r': break;
        default: echappe += c;
        }
    }
    return echappe;
}

// "Lundi de Pentecôte" -> "lundi-de-pentecote": ASCII letters and digits joined by hyphens.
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

// The moment the file is written, in UTC: "20260415T093000Z".
std::string HorodatageUtc()
{
    const std::time_t maintenant = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&maintenant, &utc);
    char texte[32];
    return std::string(texte, std::strftime(texte, sizeof texte, "%Y%m%dT%H%M%SZ", &utc));
}

std::string DateIcs(TDate date)
{
    return FormatDate("yyyymmdd", date);
}

bool EcritIcs(int premiere, int derniere, const Region &region, const DonneesDates &donnees)
{
    const std::string horodatage = HorodatageUtc();
    std::string sortie;
    for (std::string_view ligne : {"BEGIN:VCALENDAR", "VERSION:2.0",
                                   "PRODID:-//Dorvane//Jours fériés 1.0//FR",
                                   "CALSCALE:GREGORIAN", "METHOD:PUBLISH",
                                   "X-WR-CALNAME:Jours fériés en France"})
        AjouteLigneIcs(sortie, ligne);
    for (int annee = premiere; annee <= derniere; ++annee) {
        for (const TLigneFerie &ligne : Feries(annee, region, donnees)) {
            std::string_view nom = ligne.prefixe;
            nom.remove_suffix(std::string_view(" : ").size());
            const std::string debut = DateIcs(ligne.date);
            // A region's day carries the region in its identifier: the same day of two regions
            // imported into one calendar stays two events.
            const std::string suffixe =
                ligne.label.empty() ? '-' + std::string(region.cle) : std::string();
            AjouteLigneIcs(sortie, "BEGIN:VEVENT");
            AjouteLigneIcs(sortie,
                           "UID:" + debut + '-' + Identifiant(nom) + suffixe + "@dorvane");
            AjouteLigneIcs(sortie, "DTSTAMP:" + horodatage);
            AjouteLigneIcs(sortie, "DTSTART;VALUE=DATE:" + debut);
            AjouteLigneIcs(sortie, "DTEND;VALUE=DATE:" + DateIcs(ligne.date + 1));
            AjouteLigneIcs(sortie, "SUMMARY:" + TexteIcs(nom));
            AjouteLigneIcs(sortie, "DESCRIPTION:" + TexteIcs(ligne.texte));
            // A day off: it leaves the user's time free.
            AjouteLigneIcs(sortie, "TRANSP:TRANSPARENT");
            AjouteLigneIcs(sortie, "END:VEVENT");
        }
        if (!Vide(sortie))
            return false;
    }
    AjouteLigneIcs(sortie, "END:VCALENDAR");
    return Vide(sortie, true);
}
} // namespace

int main(int argc, char **argv)
{
    if (const std::optional<int> code = RepondAuxOptions(argc, argv))
        return *code;
    int premierArgument = 1;
    const bool ics = argc > premierArgument && std::string_view(argv[premierArgument]) == "--ics";
    premierArgument += ics;
    const Region *region = &RegionMetropole();
    if (argc > premierArgument && std::string_view(argv[premierArgument]) == "--region") {
        if (argc == premierArgument + 1)
            return Erreur("--region attend une région parmi : " + ClesRegions());
        const char *nom = argv[premierArgument + 1];
        region = TrouveRegion(nom);
        if (!region)
            return Erreur("« " + std::string(nom) + " » n'est pas une région ; régions : "
                          + ClesRegions());
        premierArgument += 2;
    }
    const int nombreAnnees = argc - premierArgument;
    if (nombreAnnees < 1 || nombreAnnees > 2)
        return Erreur(std::string(Usage));

    int annees[2] = {};
    for (int n = 0; n < nombreAnnees; ++n) {
        const char *argument = argv[premierArgument + n];
        const std::optional<int> annee = LitAnnee(argument);
        if (!annee)
            return Erreur("« " + std::string(argument) + " » n'est pas une année");
        if (*annee < AnneeFeriesMin || *annee > AnneeFeriesMax)
            return Erreur("l'année " + std::string(argument) + " n'est pas entre "
                          + std::to_string(AnneeFeriesMin) + " et "
                          + std::to_string(AnneeFeriesMax));
        annees[n] = *annee;
    }
    const int premiere = annees[0];
    const int derniere = nombreAnnees == 2 ? annees[1] : premiere;
    if (derniere < premiere)
        return Erreur("la dernière année (" + std::to_string(derniere)
                      + ") précède la première (" + std::to_string(premiere) + ")");

    ChargeDonneesLocales();
    const bool ecrit = ics ? EcritIcs(premiere, derniere, *region, DonneesLocales())
                           : EcritLignes(premiere, derniere, *region, DonneesLocales());
    if (!ecrit)
        return EchecSortie(Programme, erreurSortie);
    return FermeSortie(Programme);
}
