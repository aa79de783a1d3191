// dorvane-feries YEAR [LAST_YEAR]: the holiday panel's thirteen lines of each year, one per
// line, after the date as YYYY-MM-DD and a tab, in the user's locale.
// dorvane-feries --ics YEAR [LAST_YEAR]: the same holidays as an iCalendar file (RFC 5545), one
// all-day event each, for a calendar program to import or subscribe to.
// --region NAME or --region=NAME: the region's own days too, after the thirteen of each year.
// --ponts: the ponts of each year instead of the holidays, in date order, as lines or, with
// --ics, as a calendar of their own.
// Options and years come in any order.
#include "feries.h"
#include "aide.h"
#include "ics.h"
#include "ponts.h"
#include "regions.h"
#include "localedates.h"
#include "sortie.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// Only usage errors return this; output failures take their code from EchecSortie.
constexpr int CodeErreur = 2;
// Printed by --help, appended to an unknown option's message, and shown alone when the year count
// is wrong.
constexpr std::string_view Usage =
    "usage : dorvane-feries [--ics] [--ponts] [--region RÉGION] ANNÉE [DERNIÈRE_ANNÉE]";

// A text from the command line as an error message can show it: control bytes and bytes that
// are not UTF-8 become \xNN, so that nothing typed can drive the terminal.
std::string Cite(std::string_view texte)
{
    std::string cite;
    for (std::size_t i = 0; i < texte.size();) {
        const auto octet = static_cast<unsigned char>(texte[i]);
        // The lead byte sets the sequence length: ASCII takes 1, and C2 to DF, E0 to EF and F0 to
        // F4 take 2, 3 and 4. C0, C1, F5 to FF and a stray continuation byte take 0. "é" (C3 A9)
        // is kept; a lone FF becomes \xff.
        std::size_t longueur = octet < 0x80 ? 1
                               : (octet & 0xE0) == 0xC0 && octet >= 0xC2 ? 2
                               : (octet & 0xF0) == 0xE0 ? 3
                               : (octet & 0xF8) == 0xF0 && octet <= 0xF4 ? 4
                                                                        : 0;
        // A truncated sequence, or one whose next byte is not 10xxxxxx, escapes only its lead
        // byte; the bytes after it are each examined again on the following passes.
        for (std::size_t n = 1; n < longueur; ++n) {
            if (i + n >= texte.size() || (static_cast<unsigned char>(texte[i + n]) & 0xC0) != 0x80)
                longueur = 0;
        }
        // Overlong forms, surrogates, beyond U+10FFFF and the C1 controls stay out too.
        if (longueur >= 2) {
            const auto second = static_cast<unsigned char>(texte[i + 1]);
            if ((octet == 0xE0 && second < 0xA0) || (octet == 0xED && second >= 0xA0)
                || (octet == 0xF0 && second < 0x90) || (octet == 0xF4 && second >= 0x90)
                || (octet == 0xC2 && second < 0xA0))
                longueur = 0;
        }
        // ASCII control bytes and DEL are escaped as well, one byte at a time, so a tab shows as
        // \x09.
        if (longueur == 0 || (longueur == 1 && (octet < 0x20 || octet == 0x7F))) {
            constexpr char Chiffres[] = "0123456789abcdef";
            cite += "\\x";
            cite += Chiffres[octet >> 4];
            cite += Chiffres[octet & 0xF];
            ++i;
            continue;
        }
        cite.append(texte.substr(i, longueur));
        i += longueur;
    }
    return "« " + cite + " »";
}

// Returns the exit code so that callers can write return Erreur(...).
int Erreur(const std::string &message)
{
    std::fprintf(stderr, "dorvane-feries : %s\n", message.c_str());
    return CodeErreur;
}

constexpr const char *Programme = "dorvane-feries";

// --help or --version anywhere answers alone.
std::optional<int> RepondAuxOptions(int argc, char **argv)
{
    // Scans every argument before any parsing, so "dorvane-feries abc --help" prints help rather
    // than an error. The first of --help or --version in argv decides.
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
                "  --ponts        les ponts au lieu des jours fériés, par date : chaque jour ouvré\n"
                "                 entre deux jours chômés dont un férié au moins ; avec --ics,\n"
                "                 un agenda des seuls ponts, marqués disponibles (un pont n'est\n"
                "                 pas chômé de droit), à importer à côté de celui des fériés et\n"
                "                 à afficher ou masquer à part, sans doubler les fériés\n"
                "  --region RÉGION, --region=RÉGION\n"
                "                 les jours fériés propres à la région en plus, après les treize ;\n"
                "                 la région par sa clé ou son nom, accents, majuscules et blancs\n"
                "                 au choix\n"
                "  -h, --help     affiche cette aide et quitte\n"
                "  -V, --version  affiche la version et quitte\n"
                "\n"
                "Années de 1800 à 9998 ; options et années dans n'importe quel ordre.\n"
                "Une sortie qui ne peut être écrite en entier termine avec le code 1, une erreur\n"
                "d'usage avec le code 2.\n"
                "\n"
                "Régions (clé ou nom, l'un ou l'autre) :\n",
                stdout);
            std::fputs(AideRegions().c_str(), stdout);
            std::fputs("\nLe calendrier de Dorvane (dorvane) suit les mêmes régions.\n", stdout);
            std::fputs(std::string(AideReglages).c_str(), stdout);
            // The exit code is whatever FermeSortie gives for the output just written.
            return FermeSortie(Programme);
        }
        if (option == "--version" || option == "-V") {
            std::fputs("dorvane-feries " DORVANE_VERSION "\n", stdout);
            return FermeSortie(Programme);
        }
    }
    // No help or version asked for: main goes on to parse.
    return std::nullopt;
}

// Plain decimal digits only: a year is no place for signs, blanks or "$".
std::optional<int> LitAnnee(std::string_view texte)
{
    int annee = 0;
    // from_chars accepts a leading minus for int, hence the explicit '-' test. Overflow gives
    // result_out_of_range, and trailing text such as "2026x" leaves fin short, so both are
    // rejected; "+2026" and " 2026" fail at the first character. The empty test comes before
    // front() so that an empty string is never indexed.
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
    // Writes once 64 KiB have piled up, checked after each year, so memory stays at about one
    // block plus one year whatever the range.
    constexpr std::size_t Bloc = 1 << 16;
    if (sortie.size() >= Bloc || toutLeReste) {
        // errno is cleared so that a stale value is not reported; a failure that sets no errno is
        // recorded as EIO.
        errno = 0;
        if (std::fwrite(sortie.data(), 1, sortie.size(), stdout) != sortie.size()
            || std::fflush(stdout) != 0) {
            erreurSortie = errno != 0 ? errno : EIO;
            return false;
        }
        // The buffer is emptied only after a successful write and flush.
        sortie.clear();
    }
    return true;
}

// Checks for output failure after each year and stops there, so the remaining years are not
// computed. The final call flushes whatever is left, even an empty buffer.
bool EcritLignes(int premiere, int derniere, const Region &region, const DonneesDates &donnees)
{
    std::string sortie;
    for (int annee = premiere; annee <= derniere; ++annee) {
        for (const TLigneFerie &ligne : FeriesEtRegion(annee, region, donnees)) {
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

// Same flow as EcritLignes, over the year's ponts instead of its holidays.
bool EcritPonts(int premiere, int derniere, const Region &region, const DonneesDates &donnees)
{
    std::string sortie;
    for (int annee = premiere; annee <= derniere; ++annee) {
        for (const TPont &pont : Ponts(region, annee, donnees)) {
            sortie += FormatDate("yyyy-mm-dd", pont.date, donnees);
            sortie += '\t';
            sortie += pont.texte;
            sortie += '\n';
        }
        if (!Vide(sortie))
            return false;
    }
    return Vide(sortie, true);
}

bool EcritIcs(int premiere, int derniere, const Region &region, ContenuIcs contenu,
              const DonneesDates &donnees)
{
    // Taken once, so every event's DTSTAMP in the file is identical.
    const std::string horodatage = HorodatageUtc();
    std::string sortie;
    // The header goes into the buffer before the first year, and the footer is added only if every
    // year was written.
    DebutCalendrierIcs(sortie, region, TitreIcs(contenu));
    for (int annee = premiere; annee <= derniere; ++annee) {
        AnneeIcs(sortie, annee, region, contenu, horodatage, donnees);
        if (!Vide(sortie))
            return false;
    }
    FinCalendrierIcs(sortie);
    return Vide(sortie, true);
}

// These wrappers give the ICS writers the same signature as EcritLignes and EcritPonts, so main
// can choose one as a function pointer.
bool EcritPontsIcs(int premiere, int derniere, const Region &region, const DonneesDates &donnees)
{
    return EcritIcs(premiere, derniere, region, ContenuIcs::Ponts, donnees);
}

bool EcritFeriesIcs(int premiere, int derniere, const Region &region, const DonneesDates &donnees)
{
    return EcritIcs(premiere, derniere, region, ContenuIcs::Feries, donnees);
}
} // namespace

int main(int argc, char **argv)
{
    if (const std::optional<int> code = RepondAuxOptions(argc, argv))
        return *code;
    bool ics = false;
    bool ponts = false;
    const Region *region = nullptr;
    std::vector<std::string_view> arguments;
    // Options and years may come in any order; the years are collected in order of appearance.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--ics") {
            if (ics)
                return Erreur("l'option --ics est donnée deux fois");
            ics = true;
            continue;
        }
        if (argument == "--ponts") {
            if (ponts)
                return Erreur("l'option --ponts est donnée deux fois");
            ponts = true;
            continue;
        }
        constexpr std::string_view OptionRegion = "--region";
        // Matches "--region" exactly or "--region=..."; "--regionx" is not this option and is
        // rejected as unknown below.
        if (argument.starts_with(OptionRegion)
            && (argument.size() == OptionRegion.size() || argument[OptionRegion.size()] == '=')) {
            std::string_view nom;
            // The separate form consumes the next argument whatever it is, so "--region 2026"
            // takes 2026 as the region name.
            if (argument.size() > OptionRegion.size())
                nom = argument.substr(OptionRegion.size() + 1);
            else if (i + 1 < argc)
                nom = argv[++i];
            else
                return Erreur("--region attend une région parmi : " + NomsRegions());
            // Checked after the name is read, so a second --region is refused even when its name
            // would be valid.
            if (region)
                return Erreur("l'option --region est donnée deux fois");
            region = TrouveRegion(nom);
            if (!region)
                return Erreur(Cite(nom) + " n'est pas une région ; régions : " + NomsRegions());
            continue;
        }
        // A dash followed by a valid year, such as "-2026", is not treated as an option. It
        // reaches the year check, where LitAnnee rejects it as "not a year"; a bare "-" ends up
        // there too.
        if (argument.size() > 1 && argument.front() == '-' && !LitAnnee(argument.substr(1)))
            return Erreur("option inconnue " + Cite(argument) + " ; " + std::string(Usage));
        arguments.push_back(argument);
    }
    if (!region)
        region = &RegionMetropole();
    const int nombreAnnees = static_cast<int>(arguments.size());
    // One year gives a single year; two give an inclusive range.
    if (nombreAnnees < 1 || nombreAnnees > 2)
        return Erreur(std::string(Usage));

    int annees[2] = {};
    for (int n = 0; n < nombreAnnees; ++n) {
        const std::string_view argument = arguments[static_cast<std::size_t>(n)];
        const std::optional<int> annee = LitAnnee(argument);
        if (!annee)
            return Erreur(Cite(argument) + " n'est pas une année");
        // Limited to AnneeFeriesMin to AnneeFeriesMax, the range that ListeFeries is documented
        // for.
        if (*annee < AnneeFeriesMin || *annee > AnneeFeriesMax)
            return Erreur("l'année " + std::string(argument) + " n'est pas entre "
                          + std::to_string(AnneeFeriesMin) + " et "
                          + std::to_string(AnneeFeriesMax));
        annees[n] = *annee;
    }
    const int premiere = annees[0];
    // With a single year, the range is that year alone: 2026 gives 2026 to 2026.
    const int derniere = nombreAnnees == 2 ? annees[1] : premiere;
    if (derniere < premiere)
        return Erreur("la dernière année (" + std::to_string(derniere)
                      + ") précède la première (" + std::to_string(premiere) + ")");

    // Locale data is loaded only once the arguments have passed, then handed to the chosen writer
    // through DonneesLocales().
    ChargeDonneesLocales();
    // All four writers share one signature, so the nested conditional yields a function pointer.
    const auto ecrire = ponts ? (ics ? EcritPontsIcs : EcritPonts) : (ics ? EcritFeriesIcs : EcritLignes);
    const bool ecrit = ecrire(premiere, derniere, *region, DonneesLocales());
    // erreurSortie holds the errno that Vide recorded at the first failed write or flush.
    if (!ecrit)
        return EchecSortie(Programme, erreurSortie);
    return FermeSortie(Programme);
}
