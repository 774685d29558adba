#pragma once

// The rules of the companion's access options (--from, --count, --line, --index-of, --stat)
// and of its --encoding as its usage text gives them, written apart from its code, for
// fuzz_cli: which arguments are bad, and what a good request writes.
#include "text/CodePage1251.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fuzzing {

__extension__ using Wide = unsigned __int128;
inline constexpr Wide WideMax = ~Wide{0};

// 3^(n-2) lines, 3^(n-3) (7n + 4) bytes with their CR LFs ("(ab)" and CR LF for n = 2),
// none for n <= 1; saturated.
inline Wide ModelLines(std::int32_t n)
{
    if (n < 2)
        return 0;
    Wide lines = 1;
    for (std::int32_t i = 2; i < n; ++i) {
        if (lines > WideMax / 3)
            return WideMax;
        lines *= 3;
    }
    return lines;
}

inline Wide ModelBytes(std::int32_t n)
{
    if (n < 3)
        return n == 2 ? 6 : 0;
    const Wide third = ModelLines(n - 1); // 3^(n-3)
    const Wide factor = 7 * static_cast<Wide>(n) + 4;
    return third > WideMax / factor ? WideMax : third * factor;
}

// The listing's bytes in UTF-8, as iconv converts Windows-1251, and 0x98 as U+0098.
inline std::string ModelUtf8(std::string_view bytes)
{
    std::string text;
    for (std::size_t from = 0; from <= bytes.size();) {
        const std::size_t at = std::min(bytes.find('\x98', from), bytes.size());
        text += combinations::DecodeCp1251ToUtf8(bytes.substr(from, at - from));
        if (at < bytes.size())
            text += "\xC2\x98";
        from = at + 1;
    }
    return text;
}

// The bytes of the letters of n in UTF-8 beyond one each: letter i is (97 + i) mod 256.
inline Wide ModelExtra(std::int32_t n)
{
    const auto extra = [](std::int32_t letters) {
        std::string bytes;
        for (std::int32_t i = 0; i < letters; ++i)
            bytes += static_cast<char>((97 + i) % 256);
        return static_cast<Wide>(ModelUtf8(bytes).size() - bytes.size());
    };
    return n <= 0 ? 0 : Wide(n / 256) * extra(256) + extra(n % 256);
}

// In UTF-8 every line is longer by the letters' extra bytes.
inline Wide ModelUtf8Bytes(std::int32_t n)
{
    const Wide bytes = ModelBytes(n);
    const Wide lines = ModelLines(n);
    const Wide extra = ModelExtra(n);
    if (bytes == WideMax || (extra != 0 && lines > (WideMax - bytes) / extra))
        return WideMax;
    return bytes + lines * extra;
}

// Strict UTF-8: the shortest form of each code point up to U+10FFFF, no surrogates.
inline bool IsUtf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t size = 1;
        char32_t c = lead;
        if (lead >= 0x80) {
            size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
            if (size == 0 || lead >= 0xF8 || text.size() - at < size)
                return false;
            c = lead & (0xFF >> (size + 1));
            for (std::size_t i = 1; i < size; ++i) {
                const auto next = static_cast<unsigned char>(text[at + i]);
                if (next < 0x80 || next > 0xBF)
                    return false;
                c = c * 64 + (next & 0x3F);
            }
            const char32_t least = size == 2 ? 0x80 : size == 3 ? 0x800 : 0x10000;
            if (c < least || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
                return false;
        }
        at += size;
    }
    return true;
}

// A figure of --stat: exact within 64 bits, else said to be past them.
inline std::string StatFigure(Wide value)
{
    return value > UINT64_MAX ? "more than 18446744073709551615"
                              : std::to_string(static_cast<std::uint64_t>(value));
}

struct AccessAsked {
    enum Kind { None, Lines, IndexOf, Stat } kind = None;
    std::uint64_t first = 0; // Lines: 0-based
    Wide lines = 0;          // Lines: how many it writes
    std::string text;        // IndexOf
    bool utf8 = false;       // --encoding utf-8
};

class AccessModel {
public:
    // The long options that take a value (given as "--name=value" or in the next argument).
    static bool TakesValue(std::string_view name)
    {
        return name == "from" || name == "count" || name == "line" || name == "index-of";
    }
    static bool IsAccess(std::string_view name) { return TakesValue(name) || name == "stat"; }

    // False for a second one of the same option: an error at once.
    bool Take(std::string_view name, const std::string& value)
    {
        std::optional<std::string>& slot = name == "from"    ? m_from
                                           : name == "count" ? m_count
                                           : name == "line"  ? m_line
                                           : name == "stat"  ? m_stat
                                                             : m_indexOf;
        if (slot)
            return false;
        slot = value;
        return true;
    }

    // The request for a listing on n letters, or false for a usage error: two kinds of
    // request, a line number or count of lines that is not decimal digits within 64 bits, line
    // 0, a line beyond the listing. In the C locale every text is valid: its bytes are the
    // listing's; in UTF-8 the text must be UTF-8, whatever the locale.
    bool Judge(std::int32_t n, bool utf8, AccessAsked& asked) const
    {
        asked.utf8 = utf8;
        const int kinds =
            (m_from || m_count ? 1 : 0) + (m_line ? 1 : 0) + (m_indexOf ? 1 : 0) + (m_stat ? 1 : 0);
        if (kinds > 1)
            return false;
        if (kinds == 0)
            return true;
        if (m_stat) {
            asked.kind = AccessAsked::Stat;
            return true;
        }
        if (m_indexOf) {
            asked.kind = AccessAsked::IndexOf;
            asked.text = *m_indexOf; // in the C locale, the listing's bytes as they stand
            return !utf8 || IsUtf8(asked.text);
        }
        asked.kind = AccessAsked::Lines;
        const std::optional<std::string>& line = m_line ? m_line : m_from;
        std::optional<std::uint64_t> count =
            m_line ? std::optional<std::uint64_t>(1) : std::nullopt;
        std::uint64_t k = 1;
        if (line && (!Number(*line, k) || k == 0))
            return false;
        if (m_count) {
            std::uint64_t m = 0;
            if (!Number(*m_count, m))
                return false;
            count = m;
        }
        const Wide lines = ModelLines(n);
        if (k > lines)
            return false;
        asked.first = k - 1;
        asked.lines = count ? std::min<Wide>(*count, lines - asked.first) : lines - asked.first;
        return true;
    }

private:
    // Decimal digits (leading zeros too) whose value holds in 64 bits.
    static bool Number(const std::string& text, std::uint64_t& value)
    {
        if (text.empty())
            return false;
        Wide v = 0;
        for (const char c : text) {
            if (c < '0' || c > '9')
                return false;
            v = v * 10 + static_cast<unsigned>(c - '0');
            if (v > UINT64_MAX)
                return false;
        }
        value = static_cast<std::uint64_t>(v);
        return true;
    }

    std::optional<std::string> m_from;
    std::optional<std::string> m_count;
    std::optional<std::string> m_line;
    std::optional<std::string> m_indexOf;
    std::optional<std::string> m_stat;
};

} // namespace fuzzing
