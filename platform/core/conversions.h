#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// The conversion error; its message is French, UTF-8, and shown to the user as it stands.
class EConvertError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

std::string IntToStr(std::int64_t valeur);

// Optional leading spaces, an optional sign, decimal digits and nothing after them, in the
// signed 32-bit range; or "$" and hexadecimal digits read as a 32-bit pattern.
// Anything else throws EConvertError("'<texte>' n'est pas une valeur entière correcte").
std::int32_t StrToInt(std::string_view texte);
