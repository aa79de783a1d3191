#pragma once

#include <QString>

#include <functional>

// Hands the local file at chemin to the program the desktop names for its type, as xdg-open
// finds it, and calls siEchec once if no program took it: no opener, or an opener that ends
// in failure (no program for the type, one that cannot start). QDesktopServices::openUrl
// cannot tell that much: it starts the same xdg-open detached and only knows that it started,
// while xdg-open says that nothing handles the type through its exit status, later. Where
// xdg-open runs the program itself (a desktop it does not know), it waits for it and fails if
// the program does: the same warning then says so, as late as that.
void OuvreAvecLeBureau(const QString &chemin, std::function<void()> siEchec);
