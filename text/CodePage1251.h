#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace combinations {

// Windows-1251, the code page of the listing's bytes and of the program's own texts, both ways.
// No Qt here: the enumeration, the companion, the toolkit and the tests share it. Another
// output encoding would stand beside it, with its own encoder and its own report prefix.

inline constexpr char16_t ReplacementChar = 0xFFFD;
// The one byte of Windows-1251 with no character, and the control character of the same code
// that WHATWG's decoders read it as (others, such as iconv, refuse it).
inline constexpr unsigned char Cp1251Unassigned = 0x98;
inline constexpr char16_t Cp1251UnassignedChar = 0x0098;

namespace detail {

// 0x80..0xFF of Windows-1251; 0x98 has no character.
inline constexpr char16_t Cp1251HighHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

} // namespace detail

// The character byte `b` stands for: itself below 0x80, ReplacementChar for 0x98, which has none.
constexpr char16_t Cp1251Char(unsigned char b) noexcept
{
    return b < 0x80 ? char16_t{b} : detail::Cp1251HighHalf[b - 0x80];
}

// A character of the Basic Multilingual Plane in UTF-8: its one to three bytes.
struct Utf8Bytes {
    std::uint8_t size = 0;
    std::array<char, 4> bytes{};
};

constexpr Utf8Bytes Utf8Of(char16_t c) noexcept
{
    Utf8Bytes u;
    if (c < 0x80) {
        u.size = 1;
        u.bytes[0] = static_cast<char>(c);
    } else if (c < 0x800) {
        u.size = 2;
        u.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
        u.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        u.size = 3;
        u.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
        u.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        u.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    }
    return u;
}

// The byte that stands for `c`, or none: Windows-1251 has no byte for most characters, nor for
// ReplacementChar. 0x98, which stands for no character, is the byte of U+0098, the character
// that decoders following the WHATWG Encoding Standard give for it.
constexpr std::optional<char> Cp1251Byte(char32_t c) noexcept
{
    if (c < 0x80 || c == Cp1251UnassignedChar)
        return static_cast<char>(c);
    if (c >= 0x0410 && c <= 0x044F) // А..я, 0xC0..0xFF in order
        return static_cast<char>(c - 0x0410 + 0xC0);
    if (c == ReplacementChar)
        return std::nullopt;
    for (std::size_t b = 0; b < 0x40; ++b) {
        if (detail::Cp1251HighHalf[b] == c)
            return static_cast<char>(0x80 + b);
    }
    return std::nullopt;
}

// The first character of a text that has no byte in Windows-1251.
struct Unencodable {
    std::size_t at;     // where it starts, in the text's code units
    char32_t character; // ReplacementChar for a lone surrogate, which is no character
    bool operator==(const Unencodable&) const = default;
};

// `text` as Windows-1251 bytes, one for each character, or the first character that has none.
std::variant<std::string, Unencodable> EncodeCp1251(std::u16string_view text);
std::variant<std::string, Unencodable> EncodeCp1251(std::u32string_view text);

// Each byte as the character it stands for, 0x98 as ReplacementChar.
std::u16string DecodeCp1251(std::string_view bytes);
// The same in UTF-8.
std::string DecodeCp1251ToUtf8(std::string_view bytes);

// The character each byte stands for as text (copied, or read by a screen reader): Cp1251Char,
// with control bytes kept as they are, except 0x00, which becomes ReplacementChar as 0x98 does
// (a NUL would cut the text short in most programs it is pasted into).
const std::array<char16_t, 256>& Cp1251Chars();

// The character the listing shows for each byte: Cp1251Chars() with a visible stand-in where a
// byte would draw nothing (U+25A1 for the control bytes, U+2010 for the soft hyphen 0xAD), so
// that every byte is exactly one glyph of its own width.
const std::array<char16_t, 256>& Cp1251Glyphs();

// The stand-ins Cp1251Glyphs() uses.
inline constexpr char16_t ControlStandIn = 0x25A1;
inline constexpr char16_t SoftHyphenStandIn = 0x2010;

namespace detail {

// A text known when the program is built, as Windows-1251 bytes made then: a character with no
// byte stops the build.
template <std::size_t N> struct Cp1251Literal {
    consteval explicit Cp1251Literal(const char16_t (&text)[N])
    {
        for (std::size_t i = 0; i + 1 < N; ++i) {
            const std::optional<char> b = Cp1251Byte(text[i]);
            if (!b)
                throw "a character that Windows-1251 has no byte for";
            bytes[i] = *b;
        }
    }
    constexpr std::string_view View() const noexcept { return {bytes.data(), bytes.size()}; }

    std::array<char, N - 1> bytes{};
};

inline constexpr Cp1251Literal ReportPrefixBytes{u"Время работы: "};

} // namespace detail

// The report line's prefix, "Время работы: ", as the listing holds it.
inline constexpr std::string_view ReportPrefixCp1251 = detail::ReportPrefixBytes.View();

} // namespace combinations
