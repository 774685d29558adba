#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace combinations {

// The count text rules as CountText.h states them, written apart from ParseCount so that the
// fuzzer can hold one against the other: the text is first split into its parts (spaces,
// prefix or sign, digits), and the range is judged on the digit string itself, without
// arithmetic that could overflow.
inline std::optional<std::int32_t> ReferenceCount(std::string_view text)
{
    constexpr std::string_view decimalDigits = "0123456789";
    constexpr std::string_view hexDigits = "0123456789abcdefABCDEF";

    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    std::string_view rest = text.substr(at);

    bool hex = false;
    bool negative = false;
    if (rest.starts_with("0x") || rest.starts_with("0X")) {
        hex = true;
        rest = rest.substr(2);
    } else if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
        hex = true;
        rest = rest.substr(1);
    } else if (rest.starts_with('+') || rest.starts_with('-')) {
        negative = rest.front() == '-';
        rest = rest.substr(1);
    }

    // Everything left must be digits, at least one.
    const std::string_view allowed = hex ? hexDigits : decimalDigits;
    if (rest.empty() || rest.find_first_not_of(allowed) != std::string_view::npos)
        return std::nullopt;

    // Leading zeros add nothing; what stays decides the range by its length and, at the
    // longest allowed length, by comparison with the largest digit string.
    const std::size_t firstSignificant = rest.find_first_not_of('0');
    const std::string_view significant = firstSignificant == std::string_view::npos
                                             ? std::string_view()
                                             : rest.substr(firstSignificant);

    if (hex) {
        if (significant.size() > 8) // more than 32 bits
            return std::nullopt;
        std::uint32_t bits = 0;
        for (char c : significant) {
            std::size_t d = hexDigits.find(c);
            if (d >= 16)
                d -= 6; // "A".."F" come after "a".."f" in hexDigits
            bits = bits << 4 | static_cast<std::uint32_t>(d);
        }
        return static_cast<std::int32_t>(bits);
    }

    const std::string_view largest = negative ? "2147483648" : "2147483647";
    if (significant.size() > largest.size() ||
        (significant.size() == largest.size() && significant > largest))
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (char c : significant)
        magnitude = magnitude * 10 + static_cast<std::int64_t>(decimalDigits.find(c));
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

} // namespace combinations
