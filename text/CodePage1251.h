#pragma once

#include <array>

namespace combinations {

// Windows-1251, the code page of the listing's bytes, as two tables of UTF-16 code units. No Qt
// here: the command-line companion and the tests may use them as well.

// The character each byte stands for as text (copied, or read by a screen reader):
// Windows-1251 with control bytes kept as they are, except 0x00 and 0x98, which become U+FFFD
// (a NUL would cut the text short in most programs it is pasted into, and 0x98 has no
// character).
const std::array<char16_t, 256>& Cp1251Chars();

// The character the listing shows for each byte: Cp1251Chars() with a visible stand-in where a
// byte would draw nothing (U+25A1 for the control bytes, U+2010 for the soft hyphen 0xAD), so
// that every byte is exactly one glyph of its own width.
const std::array<char16_t, 256>& Cp1251Glyphs();

// The stand-ins Cp1251Glyphs() uses.
inline constexpr char16_t ReplacementChar = 0xFFFD;
inline constexpr char16_t ControlStandIn = 0x25A1;
inline constexpr char16_t SoftHyphenStandIn = 0x2010;

} // namespace combinations
