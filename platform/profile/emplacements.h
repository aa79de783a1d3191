#pragma once

#include <string>
#include <vector>

// Where the settings files can live: the program's own place and the user's folder of
// settings. Paths are in the file system's encoding.

// Full path of the running executable, looked up at each call.
std::string CheminExecutable();

// The user's home folder: $HOME when it is an absolute path; otherwise (unset, empty or
// relative, as in some cron, su or service shells) the home folder the password database gives
// this user; "/" when neither names one.
std::string DossierPersonnel();

// The user's folder of settings: $XDG_CONFIG_HOME, or .config in the home folder where that is
// unset or not an absolute path. Looked up at each call; never creates anything.
std::string DossierConfigUtilisateur();

// The site's folders of settings, most important first: the absolute paths of
// $XDG_CONFIG_DIRS, or /etc/xdg where it is unset or names none. Looked up at each call.
std::vector<std::string> DossiersConfigSysteme();

// The user's folder of state kept between runs (what happened, not what was chosen):
// $XDG_STATE_HOME, or .local/state in the home folder where that is unset or not an absolute
// path. Looked up at each call; never creates anything.
std::string DossierEtatUtilisateur();
