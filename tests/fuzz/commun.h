#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

// A broken property ends the run as a crash, so libFuzzer keeps the input that broke it.
inline void Verifie(bool condition, const char *propriete)
{
    if (condition)
        return;
    std::fprintf(stderr, "propriété violée : %s\n", propriete);
    std::abort();
}

// Escaped for a message: what a failing input held, byte for byte.
inline void Montre(const char *nom, std::string_view octets)
{
    std::fprintf(stderr, "%s (%zu octets) : \"", nom, octets.size());
    for (unsigned char c : octets) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\')
            std::fputc(c, stderr);
        else
            std::fprintf(stderr, "\\x%02X", c);
    }
    std::fputs("\"\n", stderr);
}
