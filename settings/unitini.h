#pragma once

#include <string>
#include <string_view>

// The settings file beside the executable. Texts are UTF-8; the file holds Windows-1252, and
// the limits (254 characters read, 255 written) count its characters.

// The executable's full path, cut from the last dot of its file name, with ".INI" appended.
// Worked out afresh at every call.
std::string NomFichierIni();

// The value, or the default when the file, the section or the key is missing.
std::string LitIni(std::string_view section, std::string_view cle, std::string_view defaut);

// Creates the file, the section or the key as needed; false when the file cannot be written.
bool EcritIni(std::string_view section, std::string_view cle, std::string_view valeur);

// For tests only: NomFichierIni starts from this path instead of the running executable's;
// the empty path goes back to the executable.
void DefinitCheminExecutablePourTests(std::string chemin);
