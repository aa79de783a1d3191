#pragma once

// What screen readers are told beyond Qt's own: the month grid is a table with a column
// header per weekday and a cell per day, named by its full date, the selected day selected
// and, while the grid has the focus, focused; a form is a window (a frame), not a filler.
// Call once the application object exists, before the first window shows; calling again does
// nothing.
void InstalleAccessibilite();
