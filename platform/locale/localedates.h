#pragma once

#include "dateformat.h"

#include <QLocale>
#include <QStringView>

#include <string>

// The date data of a Qt locale. The C locale supplies nothing, so it gives the French defaults;
// so does any single name, separator or pattern that the locale leaves empty.
DonneesDates DonneesDepuisLocale(const QLocale &locale);

// Rewrites a date pattern of QLocale::toString into FormatDate's pattern language, with
// literal text quoted wherever FormatDate would otherwise read it as an element.
std::string TraduitFormatQt(QStringView formatQt);

// Reads the user's locale (QLocale()) into DonneesLocales().
void ChargeDonneesLocales();

// After a change of the regional settings: the separator and the long date pattern are read
// again, the day and month names keep the values read at start-up.
void RelitFormatsLocaux();
