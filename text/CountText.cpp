/*
 * Turns typed text into a 32-bit count: ParseCount drops leading spaces and picks the base from
 * the prefix, then ParseHex or ParseDecimal reads all the rest or gives no value.
 */
#include "text/CountText.h"

namespace combinations {

namespace {

int HexDigit(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::int32_t> ParseHex(std::string_view digits) noexcept
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        const int d = HexDigit(c);
        if (d < 0)
            return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(d);
        // Checked after each digit, so value stays below 2^32 before the next multiplication and
        // 64 bits can't overflow, however long the text.
        if (value > UINT32_MAX)
            return std::nullopt;
    }
    // The bits are kept, not the magnitude: "$FFFFFFFF" gives -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::optional<std::int32_t> ParseDecimal(std::string_view digits, bool negative) noexcept
{
    if (digits.empty())
        return std::nullopt;
    // The negative side reaches one further: "-2147483648" is read, "2147483648" is not.
    const std::int64_t limit = negative ? -std::int64_t{INT32_MIN} : INT32_MAX;
    std::int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

} // namespace

std::optional<std::int32_t> ParseCount(std::string_view text) noexcept
{
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(start);

    for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (text.starts_with(prefix))
            return ParseHex(text.substr(prefix.size()));
    }
    // The text still holds a non-space here, so front() is valid; a lone sign leaves no digits and
    // gives no value.
    if (text.front() == '+' || text.front() == '-')
        return ParseDecimal(text.substr(1), text.front() == '-');
    return ParseDecimal(text, false);
}

} // namespace combinations
