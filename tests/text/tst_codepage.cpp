#include "text/CodePage1251.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace combinations;

namespace {

std::string Byte(int b)
{
    return std::string(1, static_cast<char>(b));
}

std::string Hex(int b)
{
    char name[8];
    std::snprintf(name, sizeof name, "x%02X", static_cast<unsigned>(b));
    return name;
}

} // namespace

// Every byte decodes to one character, and every character but the one 0x98 stands for (it has
// none) encodes back to that byte.
class EveryByte : public testing::TestWithParam<int> {};

TEST_P(EveryByte, RoundTripsThroughItsCharacter)
{
    const int b = GetParam();
    const std::u16string text = DecodeCp1251(Byte(b));
    ASSERT_EQ(text.size(), 1u);
    const auto encoded = EncodeCp1251(text);
    EXPECT_EQ(EncodeCp1251(std::u32string(1, text[0])), encoded);
    if (b == 0x98) {
        EXPECT_EQ(text[0], ReplacementChar);
        EXPECT_EQ(std::get<Unencodable>(encoded), (Unencodable{0, ReplacementChar}));
        // The byte with no character is named by U+0098, as WHATWG's decoders read it.
        EXPECT_EQ(std::get<std::string>(EncodeCp1251(u"\u0098")), Byte(b));
        return;
    }
    EXPECT_NE(text[0], ReplacementChar);
    ASSERT_TRUE(std::holds_alternative<std::string>(encoded));
    EXPECT_EQ(std::get<std::string>(encoded), Byte(b));
    EXPECT_EQ(Cp1251Byte(text[0]), static_cast<char>(b));
    // The table the memo copies from differs only where a NUL would cut a text short.
    EXPECT_EQ(Cp1251Chars()[static_cast<std::size_t>(b)], b == 0 ? ReplacementChar : text[0]);
}

INSTANTIATE_TEST_SUITE_P(Cp1251, EveryByte, testing::Range(0, 256),
                         [](const auto& row) { return Hex(row.param); });

// Landmarks of the code page: a table shifted by one place, or a wrong block, shows here.
struct KnownCase {
    int byte;
    char16_t character;
};

class KnownBytes : public testing::TestWithParam<KnownCase> {};

TEST_P(KnownBytes, StandForTheirCharacterBothWays)
{
    EXPECT_EQ(DecodeCp1251(Byte(GetParam().byte)), std::u16string(1, GetParam().character));
    EXPECT_EQ(Cp1251Byte(GetParam().character), static_cast<char>(GetParam().byte));
}

INSTANTIATE_TEST_SUITE_P(Cp1251, KnownBytes,
                         testing::Values(KnownCase{0x00, 0x0000}, KnownCase{0x41, u'A'},
                                         KnownCase{0x7F, 0x007F}, KnownCase{0x80, u'Ђ'},
                                         KnownCase{0x88, u'€'}, KnownCase{0x99, u'™'},
                                         KnownCase{0xA0, 0x00A0}, KnownCase{0xA8, u'Ё'},
                                         KnownCase{0xAD, 0x00AD}, KnownCase{0xB8, u'ё'},
                                         KnownCase{0xB9, u'№'}, KnownCase{0xBF, u'ї'},
                                         KnownCase{0xC0, u'А'}, KnownCase{0xDF, u'Я'},
                                         KnownCase{0xE0, u'а'}, KnownCase{0xFF, u'я'}),
                         [](const auto& row) { return Hex(row.param.byte); });

TEST(ReportPrefix, IsTheReportLinesWordsInWindows1251)
{
    EXPECT_EQ(ReportPrefixCp1251, "\xC2\xF0\xE5\xEC\xFF \xF0\xE0\xE1\xEE\xF2\xFB: ");
    EXPECT_EQ(std::get<std::string>(EncodeCp1251(u"Время работы: ")), ReportPrefixCp1251);
    EXPECT_EQ(DecodeCp1251(ReportPrefixCp1251), u"Время работы: ");
    EXPECT_EQ(DecodeCp1251ToUtf8(ReportPrefixCp1251), "Время работы: ");
}

TEST(DecodeCp1251ToUtf8, WritesOneToThreeBytesACharacter)
{
    EXPECT_EQ(DecodeCp1251ToUtf8(""), "");
    EXPECT_EQ(DecodeCp1251ToUtf8(std::string_view("a\0b", 3)), std::string_view("a\0b", 3));
    EXPECT_EQ(DecodeCp1251ToUtf8("\xA9\xC6\x88\x98"), "©Ж€\uFFFD");
}

// What cannot be encoded is told by where it starts and what it is, whatever comes after it.
struct UnencodableCase {
    const char* name;
    std::u16string text;
    Unencodable first;
};

class UnencodableText : public testing::TestWithParam<UnencodableCase> {};

TEST_P(UnencodableText, IsReportedAtItsFirstCharacter)
{
    const auto encoded = EncodeCp1251(GetParam().text);
    ASSERT_TRUE(std::holds_alternative<Unencodable>(encoded));
    EXPECT_EQ(std::get<Unencodable>(encoded), GetParam().first);
}

INSTANTIATE_TEST_SUITE_P(
    Cp1251, UnencodableText,
    testing::Values(UnencodableCase{"check_mark", u"abc\u2713", {3, 0x2713}},
                    UnencodableCase{"latin_letter_beside_cyrillic", u"Жÿ", {1, 0x00FF}},
                    UnencodableCase{"first_of_two", u"Ж\u00E9\u2713", {1, 0x00E9}},
                    UnencodableCase{"outside_the_basic_plane", u"ab\U0001F600c", {2, 0x1F600}},
                    UnencodableCase{"lone_high_surrogate",
                                    std::u16string{u'a', char16_t{0xD800}, u'b'},
                                    {1, ReplacementChar}},
                    UnencodableCase{"lone_low_surrogate",
                                    std::u16string{char16_t{0xDC00}},
                                    {0, ReplacementChar}},
                    UnencodableCase{"high_surrogate_at_the_end",
                                    std::u16string{u'я', char16_t{0xDBFF}},
                                    {1, ReplacementChar}},
                    UnencodableCase{"the_replacement_character", u"\uFFFD", {0, ReplacementChar}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(EncodeCp1251, GivesOneByteForEachCharacter)
{
    EXPECT_EQ(std::get<std::string>(EncodeCp1251(u"")), "");
    EXPECT_EQ(std::get<std::string>(EncodeCp1251(u"(ab)c №1 «ё»")), "(ab)c \xB9"
                                                                    "1 \xAB\xB8\xBB");
}

// The companion reads its arguments as UTF-32: the same bytes, and the same first character
// refused, with code units that are no character refused as ReplacementChar.
TEST(EncodeCp1251, TakesUtf32AsItTakesUtf16)
{
    EXPECT_EQ(std::get<std::string>(EncodeCp1251(U"(ab)c №1 «ё»")), "(ab)c \xB9"
                                                                    "1 \xAB\xB8\xBB");
    EXPECT_EQ(std::get<Unencodable>(EncodeCp1251(U"ab\U0001F600c")), (Unencodable{2, 0x1F600}));
    EXPECT_EQ(std::get<Unencodable>(EncodeCp1251(std::u32string{U'a', char32_t{0xD800}})),
              (Unencodable{1, ReplacementChar}));
    EXPECT_EQ(std::get<Unencodable>(EncodeCp1251(std::u32string{char32_t{0x110000}})),
              (Unencodable{0, ReplacementChar}));
}
