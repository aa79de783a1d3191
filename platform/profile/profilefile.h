#pragma once

#include <string>
#include <string_view>

// The Win32 profile functions over a file on disk. Texts are UTF-8 here and Windows-1252 in
// the file, or UTF-8 in a file that starts with a UTF-8 byte-order mark (kept on every save);
// the path is in the file system's encoding. Only a regular file (links followed) is a
// profile: anything else in its place reads as missing and is never written.

// The key's value (at most 254 characters), or the default when the file, the section or the
// key is missing or the file cannot be read. Never creates anything, never waits.
std::string GetPrivateProfileString(std::string_view section, std::string_view cle,
                                    std::string_view defaut, std::string_view chemin);

// Sets the key through a temporary file in the same folder that then replaces the file, so
// the file is whole at every moment; the file's mode is kept and a symbolic link is written
// through to its target. False, with the file untouched, when the file or its folder has no
// write permission bits (even for root) or cannot be written by this user, and when any
// write fails (full disk, quota, I/O error): nothing but the whole new file ever replaces it.
// Temporary files that killed saves of this file left behind are removed.
bool WritePrivateProfileString(std::string_view section, std::string_view cle,
                               std::string_view valeur, std::string_view chemin);

// While one lives, the writes made through WritePrivateProfileString collect in memory and
// each file they touch is replaced once, when it ends: a crash in the middle of a save of
// several keys then leaves the file as it was before the save or as it is after all of it.
// Each write still answers whether its file can be written. Groups nest: the outermost one
// replaces the files.
class EcrituresGroupees
{
public:
    EcrituresGroupees();
    ~EcrituresGroupees();
    EcrituresGroupees(const EcrituresGroupees &) = delete;
    EcrituresGroupees &operator=(const EcrituresGroupees &) = delete;
};

// Why a file could not be written, as far as the user can do something about it.
enum class RefusEcriture {
    Aucun, // writable, or kept read-only on purpose (no write bits), or missing for good
    SansDroit, // write bits there, but not this user's: a file or folder of another user
    LienEtranger, // a link another user planted in a sticky folder open to all
};
RefusEcriture RaisonRefus(std::string_view chemin);

// Whether the folder is the user's to keep files in: it has a write permission bit that this
// user holds, root included, as for WritePrivateProfileString; and, for root, it lies outside
// the trees the package manager keeps (/usr, /opt, /bin, /sbin), where root may write but
// nothing is its own.
bool DossierDeLUtilisateur(std::string_view dossier);
