#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The profile ("INI") format as the Win32 profile functions handle it, on the file's bytes.
// Files come from Windows as well as from us, so reading is lenient:
// - a section header is a line whose first non-blank byte is '[' and that holds a ']';
//   the name lies between '[' and the last ']';
// - a key line holds '='; the key is what stands before the first '=', the value what follows;
// - lines whose first non-blank byte is ';' are comments; other lines without '=' are no keys;
// - blanks (space, tab) around names, in the file as in a request, and around values are
//   ignored, and one pair of matching quotes (' or ") around a value is removed;
// - section and key names match without regard to ASCII letter case;
// - lines end in CR LF, LF or a lone CR;
// - the first section of a name is the one used, and within it the first line of a key:
//   later duplicates are never read nor written.
// Names and values are cut at their first CR, LF or NUL byte, as a C string would end there,
// so that no name or value can add lines to the file.

inline constexpr std::size_t kLongueurValeurLue = 254;
inline constexpr std::size_t kLongueurValeurEcrite = 255;

// The value of the key, at most kLongueurValeurLue bytes, or the default (cut likewise) when
// the section or the key is missing. A key present with an empty value gives the empty text.
std::string LitProfilOctets(std::string_view contenu, std::string_view section,
                            std::string_view cle, std::string_view defaut);

// The file's new bytes once the key holds the value (cut to kLongueurValeurEcrite bytes).
// On an existing key line only the value's bytes change (quotes included): the line's own
// spelling of the key, its blanks and its line end stay.
// A missing key is added after the last key line of its section, a missing section at the end
// of the file (an unterminated last line is ended first). New lines end in CR LF. An empty
// content stands for a missing file. Every other byte stays as it was.
std::string EcritProfilOctets(std::string_view contenu, std::string_view section,
                              std::string_view cle, std::string_view valeur);

// Windows-1252 is the files' code page; the program's texts are UTF-8.
// Characters that Windows-1252 lacks, and malformed UTF-8, become '?'. The five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls of
// the same number, as on Windows, so that they survive a round trip.
std::string Utf8VersCp1252(std::string_view utf8);
std::string Cp1252VersUtf8(std::string_view cp1252);
