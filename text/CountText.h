#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace combinations {

// Reads a count as the count field and the command-line companion take it: leading spaces,
// then either decimal digits after an optional "+" or "-", or, with no sign, hexadecimal
// digits of either case after "$", "x", "X", "0x" or "0X", whose 32 bits give the value.
// Nothing may follow the digits. Anything else, and a decimal outside the signed 32-bit
// range or a hexadecimal number wider than 32 bits, gives no value.
std::optional<std::int32_t> ParseCount(std::string_view text) noexcept;

} // namespace combinations
