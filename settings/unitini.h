#pragma once

#include <string>
#include <string_view>
#include <vector>

// The settings file: beside the executable where its folder is the user's to write, in the
// user's own settings folder otherwise (a system install). Texts are UTF-8; the file holds
// Windows-1252, and the limits (254 characters read, 255 written) count its characters.
// Every path is worked out afresh at every call.

// The file beside the executable: its full path, cut from the last dot of its file name, with
// ".INI" appended.
std::string NomFichierIni();

// The user's own file, for an executable in a folder that is not the user's:
// $XDG_CONFIG_HOME/dorvane/dorvane.INI (~/.config/dorvane/dorvane.INI by default).
std::string NomFichierIniUtilisateur();

// The file a save writes: NomFichierIni() where the executable's folder is the user's
// (DossierDeLUtilisateur), NomFichierIniUtilisateur() otherwise.
std::string FichierIniEcriture();

// The file reading takes: the one a save writes, or, until the user's own file exists, the
// file beside the executable, so that a default file shipped beside the program holds until
// the first save.
std::string FichierIniLecture();

// The site's defaults, dorvane/dorvane.INI in each of the site's folders of settings
// (/etc/xdg/dorvane/dorvane.INI by default), most important first: read after the file above
// for the keys it lacks, never written.
std::vector<std::string> FichiersIniSite();

// The value from the first file that holds the key, FichierIniLecture() then
// FichiersIniSite(); the default when none does.
std::string LitIni(std::string_view section, std::string_view cle, std::string_view defaut);

// Creates the file, the section or the key as needed, and the user's settings folder with the
// user's umask; false when the file cannot be written.
bool EcritIni(std::string_view section, std::string_view cle, std::string_view valeur);

// For tests only: NomFichierIni starts from this path instead of the running executable's;
// the empty path goes back to the executable.
void DefinitCheminExecutablePourTests(std::string chemin);
