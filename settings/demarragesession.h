#pragma once

#include <string>
#include <string_view>

// Whether the desktop session starts Dorvane, held where the desktops look for it: the XDG
// autostart entry dorvane.desktop, the user's own in $XDG_CONFIG_HOME/autostart overriding a
// system one of the same name ($XDG_CONFIG_DIRS, /etc/xdg by default). Nothing is cached:
// the entries are read at each call, so an entry changed by hand counts at once.

// The user's entry: $XDG_CONFIG_HOME/autostart/dorvane.desktop.
std::string EntreeDemarrageUtilisateur();

// True when the session starts the program: the user's entry if there is one, otherwise the
// first system one, neither hidden nor switched off.
bool DemarreAvecSession();

// Writes the user's entry starting the program at the path given, or takes it away (hiding a
// system entry where one exists); false when the folder or the file cannot be written, or when
// no desktop entry can name that path.
bool DefinitDemarrageSession(bool demarre, std::string_view programme);

// The Exec value naming a program path: as it is when plain, otherwise between double quotes
// with \ " ` $ escaped; % doubled in both cases. Empty when the path holds a line break.
std::string ExecPourChemin(std::string_view chemin);
