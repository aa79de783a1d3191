#pragma once

#include <string>
#include <string_view>

// The Win32 profile functions over a file on disk. Texts are UTF-8 here and Windows-1252 in
// the file; the path is in the file system's encoding.

// The key's value (at most 254 characters), or the default when the file, the section or the
// key is missing or the file cannot be read. Never creates anything.
std::string GetPrivateProfileString(std::string_view section, std::string_view cle,
                                    std::string_view defaut, std::string_view chemin);

// Sets the key through a temporary file in the same folder that then replaces the file, so
// the file is whole at every moment; the file's mode is kept and a symbolic link is written
// through to its target. False, with the file untouched, when the file or its folder has no
// write permission bits (even for root) or cannot be written by this user.
bool WritePrivateProfileString(std::string_view section, std::string_view cle,
                               std::string_view valeur, std::string_view chemin);

// Full path of the running executable, looked up at each call.
std::string CheminExecutable();
