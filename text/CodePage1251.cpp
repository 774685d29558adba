#include "text/CodePage1251.h"

namespace combinations {

namespace {

std::array<char16_t, 256> MakeChars()
{
    std::array<char16_t, 256> table{};
    for (std::size_t b = 0; b < 256; ++b)
        table[b] = Cp1251Char(static_cast<unsigned char>(b));
    table[0] = ReplacementChar;
    return table;
}

std::array<char16_t, 256> MakeGlyphs()
{
    std::array<char16_t, 256> table = MakeChars();
    // Neither DejaVu Sans nor any other font here has the control pictures (U+2400..); the
    // white square is what a missing glyph looks like and DejaVu Sans has it.
    for (std::size_t b = 1; b < 0x20; ++b)
        table[b] = ControlStandIn;
    table[0x7F] = ControlStandIn;
    table[0xAD] = SoftHyphenStandIn; // a soft hyphen is drawn only where a line breaks at it
    return table;
}

bool IsSurrogate(char16_t u) noexcept
{
    return u >= 0xD800 && u <= 0xDFFF;
}

// The character that starts at `text[at]`, and how many code units it takes.
std::pair<char32_t, std::size_t> CharacterAt(std::u16string_view text, std::size_t at) noexcept
{
    const char16_t u = text[at];
    if (u >= 0xD800 && u <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
        text[at + 1] <= 0xDFFF) {
        const char32_t c = 0x10000 + ((char32_t{u} - 0xD800) << 10) + (text[at + 1] - 0xDC00);
        return {c, 2};
    }
    return {IsSurrogate(u) ? char32_t{ReplacementChar} : char32_t{u}, 1};
}

// In UTF-32 each code unit is a character, unless it is a surrogate or past U+10FFFF.
std::pair<char32_t, std::size_t> CharacterAt(std::u32string_view text, std::size_t at) noexcept
{
    const char32_t c = text[at];
    const bool valid = c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    return {valid ? c : char32_t{ReplacementChar}, 1};
}

template <typename Char>
std::variant<std::string, Unencodable> Encode(std::basic_string_view<Char> text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto [c, units] = CharacterAt(text, at);
        const std::optional<char> b = Cp1251Byte(c); // none for ReplacementChar either
        if (!b)
            return Unencodable{at, c};
        bytes += *b;
        at += units;
    }
    return bytes;
}

void AppendUtf8(std::string& out, char16_t c)
{
    const Utf8Bytes u = Utf8Of(c);
    out.append(u.bytes.data(), u.size);
}

} // namespace

std::variant<std::string, Unencodable> EncodeCp1251(std::u16string_view text)
{
    return Encode(text);
}

std::variant<std::string, Unencodable> EncodeCp1251(std::u32string_view text)
{
    return Encode(text);
}

std::u16string DecodeCp1251(std::string_view bytes)
{
    std::u16string text(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        text[i] = Cp1251Char(static_cast<unsigned char>(bytes[i]));
    return text;
}

std::string DecodeCp1251ToUtf8(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char b : bytes)
        AppendUtf8(text, Cp1251Char(static_cast<unsigned char>(b)));
    return text;
}

const std::array<char16_t, 256>& Cp1251Chars()
{
    static const std::array<char16_t, 256> table = MakeChars();
    return table;
}

const std::array<char16_t, 256>& Cp1251Glyphs()
{
    static const std::array<char16_t, 256> table = MakeGlyphs();
    return table;
}

} // namespace combinations
