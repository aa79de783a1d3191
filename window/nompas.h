#pragma once

#include <string>

// The program's copyright line: empty until start-up fills it from TexteCopyright().
extern std::string LigneCopyright;

// Builds the copyright line anew on each call; always the same text, at most 255 characters,
// letters, blanks, hyphens and full stops only.
std::string TexteCopyright();
