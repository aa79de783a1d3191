#pragma once

// The iCalendar file (RFC 5545) that dorvane-feries --ics and the window's export write: one
// all-day event per holiday or pont, for a calendar program to import or subscribe to.
#include "feries.h"
#include "identifiant.h"
#include "ponts.h"
#include "regions.h"

#include <string>
#include <string_view>
#include <vector>

// A content line ends with CR LF; past 75 octets it is folded (CR LF and a blank, which counts
// in the next line's 75), never inside a UTF-8 character.
void AjouteLigneIcs(std::string &sortie, std::string_view ligne);

// A TEXT value: backslash, semicolon, comma and line break are escaped.
std::string TexteIcs(std::string_view texte);

// The moment the file is written, in UTC: "20260415T093000Z".
std::string HorodatageUtc();

// The calendar's opening lines; its name, the title, names the region, unless it is metropole.
void DebutCalendrierIcs(std::string &sortie, const Region &region = RegionMetropole(),
                        std::string_view titre = "Jours fériés en France");

// One holiday as an event. A regional day (empty label) carries its region in its identifier
// and in its summary.
void EvenementIcs(std::string &sortie, const TLigneFerie &ligne, const Region &region,
                  std::string_view horodatage);

// One pont as an event, its time left free. Its identifier names the region but metropole's:
// the ponts of a region differ from the mainland's.
void EvenementPontIcs(std::string &sortie, const TPont &pont, const Region &region,
                      std::string_view horodatage);

// The calendar's closing line.
void FinCalendrierIcs(std::string &sortie);

// The thirteen of a year in their panel's order, then the region's own days.
std::vector<TLigneFerie> FeriesEtRegion(int annee, const Region &region,
                                        const DonneesDates &donnees = DonneesLocales());

// What a calendar holds: the holidays, the ponts, or both (the holidays first, each year).
enum class ContenuIcs { Feries, Ponts, FeriesEtPonts };

// The calendar's title for what it holds: "Jours fériés en France", "Ponts en France"…
std::string_view TitreIcs(ContenuIcs contenu);

// One year's events.
void AnneeIcs(std::string &sortie, int annee, const Region &region, ContenuIcs contenu,
              std::string_view horodatage, const DonneesDates &donnees = DonneesLocales());

// The whole file for the years premiere to derniere, all of [AnneeFeriesMin, AnneeFeriesMax].
std::string CalendrierIcs(int premiere, int derniere, const Region &region, ContenuIcs contenu,
                          std::string_view horodatage,
                          const DonneesDates &donnees = DonneesLocales());
