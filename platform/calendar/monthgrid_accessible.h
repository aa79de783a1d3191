#pragma once

#include "dates.h"

#include <QString>

class QWidget;
class TCalendar;

// What screen readers are told beyond Qt's own: the month grid is a table with a column
// header per weekday and an item per day, named by its full date, the selected day selected
// and, while the grid has the focus, focused. Every grid calls it as it is built; calling
// again does nothing.
void InstalleAccessibilite();

// A date as a speech engine reads it well: the weekday, "premier" for the 1st (French says
// "premier mai", never "un mai"), the day without a leading zero, no colon.
QString DateParlee(TDate date);

// Speaks a short sentence about what the grid just did (a move that stopped at the end of the
// dates it may reach), through the focused day, which the screen reader follows.
void AnnonceGrille(TCalendar *grille, const QString &message);

// Speaks the result of an action on a control that keeps the focus (a button that steps the
// month): the screen reader reads a change of the focused object's description.
void AnnonceControle(QWidget *controle, const QString &message);
