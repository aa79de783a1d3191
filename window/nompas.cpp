#include "nompas.h"

#include <array>
#include <cstdint>

std::string LigneCopyright;

namespace {

// The line is spelled from positions in an alphabet built at run time, so that it never
// stands whole in the executable and cannot be found and patched there as one string.
constexpr std::array<std::uint8_t, 32> PositionsCopyright = {
    2, 40, 41, 50, 43, 34, 32, 33, 45, 52, 11, 30, 44, 52, 26, 46,
    45, 30, 46, 43, 44, 52, 29, 30, 52, 3, 40, 43, 47, 26, 39, 30,
};

std::string Alphabet()
{
    std::string alphabet;
    alphabet.reserve(26 + 26 + 3);
    for (char c = 'A'; c <= 'Z'; ++c)
        alphabet += c;
    for (char c = 'a'; c <= 'z'; ++c)
        alphabet += c;
    alphabet += " -.";
    return alphabet;
}

} // namespace

std::string TexteCopyright()
{
    const std::string alphabet = Alphabet();
    std::string ligne;
    ligne.reserve(PositionsCopyright.size());
    for (const std::uint8_t position : PositionsCopyright)
        ligne += alphabet.at(position);
    return ligne;
}
