#pragma once

#include <string>
#include <string_view>

// Windows-1252 is the files' code page; the program's texts are UTF-8.
// Characters that Windows-1252 lacks, and malformed UTF-8, become '?'. The five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls of
// the same number, as on Windows, so that they survive a round trip.
std::string Utf8VersCp1252(std::string_view utf8);
std::string Cp1252VersUtf8(std::string_view cp1252);
