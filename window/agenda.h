#pragma once

#include <QString>

class QWidget;
struct Region;

// The region's holidays, and its ponts when asked, of the years premiere to derniere as an
// iCalendar file at chemin: the whole file replaced at once, or the old one left as it was.
// Returns why it failed, in French, or nothing.
QString EcritAgenda(const QString &chemin, int premiere, int derniere, const Region &region,
                    bool ponts);

// The tray menu's export: the years (this one and the next unless the user picks others), the
// desktop's save dialog, the file, then the offer to open it in the user's calendar program,
// which imports it.
void ExporteVersAgenda(QWidget *parent, const Region &region, bool ponts, int annee);
