#pragma once

#include "regions.h"

#include <optional>
#include <string>

// The holiday of a region on a day, or the first one after it.
struct ProchainFerie
{
    std::string noms; // "Noël"; a day both national and regional: "Ascension et Abolition de l'esclavage"
    TDate date;
    int jours;        // days from the day asked to the holiday, 0 on the holiday itself
};

// None past the last year with holidays.
std::optional<ProchainFerie> ProchainJourFerie(const Region &region, TDate jour);
