#pragma once

// The iCalendar file (RFC 5545) that dorvane-feries --ics writes: one all-day event per
// holiday, for a calendar program to import or subscribe to.
#include "feries.h"
#include "identifiant.h"
#include "ponts.h"
#include "regions.h"

#include <string>
#include <string_view>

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
