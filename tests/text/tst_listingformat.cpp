#include "text/CodePage1251.h"
#include "text/ListingFormat.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <string>

using namespace combinations;

namespace {

// The C library's own conversion from Windows-1251, which has no character for 0x98.
std::string IconvToUtf8(const std::string& bytes)
{
    iconv_t cd = ::iconv_open("UTF-8", "CP1251");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string in = bytes;
    std::string out(4 * bytes.size() + 4, '\0');
    char* from = in.data();
    std::size_t fromLeft = in.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    EXPECT_NE(::iconv(cd, &from, &fromLeft, &to, &toLeft), static_cast<std::size_t>(-1));
    ::iconv_close(cd);
    out.resize(out.size() - toLeft);
    return out;
}

TEST(ListingFormat, DerivesTheLetterRulesFromTheAlphabet)
{
    for (std::uint64_t i = 0; i < 600; ++i) {
        const auto b = static_cast<unsigned char>(ListingFormat::LetterByte(i));
        ASSERT_EQ(b, (97 + i) % 256) << i;
        EXPECT_EQ(ListingFormat::FirstLetterOf(b), i % 256);
    }
    EXPECT_EQ(ListingFormat::CountWith('z' + 1), 27u);
    EXPECT_EQ(ListingFormat::CountWith(0x80), 32u);
    EXPECT_EQ(ListingFormat::CountWith(Cp1251Unassigned), 56u);
    EXPECT_EQ(ListingFormat::CountWith(0), 160u);
    EXPECT_EQ(ListingFormat::UniqueLineLetters, 199u); // "(" is letter 199, ")" letter 200
}

TEST(ListingFormat, NamesItsEncodings)
{
    EXPECT_EQ(ListingFormat::Named("cp1251"), ListingFormat());
    EXPECT_EQ(ListingFormat::Named("utf-8"), ListingFormat(ListingEncoding::Utf8));
    for (const char* name : {"", "UTF-8", "utf8", "cp1252", "utf-8 "})
        EXPECT_FALSE(ListingFormat::Named(name)) << name;
    EXPECT_EQ(ListingFormat(ListingEncoding::Utf8).Name(), "utf-8");
    EXPECT_EQ(ListingFormat().Name(), "cp1251");
}

TEST(ListingFormat, WritesWindows1251AsItStands)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const ListingFormat cp1251;
    EXPECT_EQ(cp1251.Encode(all), all);
    EXPECT_EQ(cp1251.ExtraBytes(1000000), 0u);
    EXPECT_EQ(cp1251.Width(0xE0), 1u);
}

// Every byte but 0x98 as iconv converts it; 0x98 as U+0098, as WHATWG's decoders read it.
TEST(ListingFormat, WritesUtf8AsIconvConvertsWindows1251)
{
    const ListingFormat utf8(ListingEncoding::Utf8);
    std::string all;
    for (int b = 0; b < 256; ++b) {
        if (b != Cp1251Unassigned)
            all += static_cast<char>(b);
    }
    EXPECT_EQ(utf8.Encode(all), IconvToUtf8(all));
    EXPECT_EQ(utf8.Encode("a\x98z"), "a\xC2\x98z");
    EXPECT_EQ(utf8.Encode(ReportPrefixCp1251), "Время работы: ");
    std::string appended = "x";
    utf8.Append("\xE0\x88", appended);
    EXPECT_EQ(appended, "x\xD0\xB0\xE2\x82\xAC");
}

// Runs of ASCII go eight bytes at a time: a byte past ASCII anywhere in or after such a run is
// still encoded, and nothing is lost at either end.
TEST(ListingFormat, EncodesEveryByteWhereverItStands)
{
    const ListingFormat utf8(ListingEncoding::Utf8);
    for (std::size_t length = 0; length <= 20; ++length) {
        for (std::size_t high = 0; high <= length; ++high) {
            std::string text(length, 'q');
            std::string expected(length, 'q');
            if (high < length) {
                text[high] = '\xE0';
                expected.replace(high, 1, "\xD0\xB0");
            }
            ASSERT_EQ(utf8.Encode(text), expected) << length << " " << high;
        }
    }
}

// The extra bytes of the first n letters are their widths beyond one each, whatever n.
TEST(ListingFormat, CountsTheExtraBytesOfTheLetters)
{
    const ListingFormat utf8(ListingEncoding::Utf8);
    std::uint64_t extra = 0;
    for (std::uint64_t n = 0; n <= 3 * ListingFormat::Cycle + 7; ++n) {
        ASSERT_EQ(utf8.ExtraBytes(n), extra) << n;
        const auto b = static_cast<unsigned char>(ListingFormat::LetterByte(n));
        extra += utf8.Width(b) - 1;
        ASSERT_EQ(utf8.Width(b), utf8.Encode(std::string(1, static_cast<char>(b))).size());
    }
    EXPECT_EQ(utf8.ExtraBytes(31), 0u); // "a" to "~" and 127
    EXPECT_GT(utf8.ExtraBytes(32), 0u);
    EXPECT_EQ(utf8.ExtraBytes(256 * 1000 + 31), 1000 * utf8.ExtraBytes(256));
}

} // namespace
