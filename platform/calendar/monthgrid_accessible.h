#pragma once

// What screen readers are told beyond Qt's own: the month grid is a table with a column
// header per weekday and a cell per day, named by its full date, the selected day selected
// and, while the grid has the focus, focused. Every grid calls it as it is built; calling
// again does nothing.
void InstalleAccessibilite();
