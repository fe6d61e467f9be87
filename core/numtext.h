#pragma once
// Number text as the program shows and stores it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// General number text: rounded to 15 significant digits, fixed notation with only
// the digits needed when 0.0001 <= |v| and at most 15 digits stand before the point,
// otherwise scientific ("3E-7", "1.234E-5"); zero is "0".
std::string generalNumberText(double value);

// Whole number with a default: optional leading blanks, an optional sign and decimal
// digits, nothing else; anything else (or a value outside 32 bits) gives the default.
std::int32_t toIntDef(std::string_view text, std::int32_t def);

// Decimal floating-point text ("135.15", "-1e3"); a comma, a hexadecimal or
// non-finite value is no number.
std::optional<double> parseDecimal(std::string_view text);

// Number of characters (code points) of a UTF-8 text.
std::size_t charCount(std::string_view utf8);

// Cuts characters with code points 0x20 and below off the end of a UTF-8 text.
std::string trimRightBlanks(std::string_view utf8);

} // namespace core
