// The companion's listing in UTF-8: the default output as iconv converts it, the sizes exact
// in that encoding, and --index-of reading UTF-8.
#include "enumeration/Combinations.h"
#include "tests/cli/CliFixture.h"
#include "text/CodePage1251.h"

#include <iconv.h>

using namespace combinations;

namespace {

// Windows-1251 as the C library converts it to UTF-8. It has no character for 0x98, which
// the companion writes as U+0098; the pieces between are converted by iconv.
std::string Iconv(std::string_view bytes)
{
    std::string out;
    iconv_t cd = ::iconv_open("UTF-8", "CP1251");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "no conversion from CP1251";
        return out;
    }
    for (std::size_t from = 0; from <= bytes.size();) {
        const std::size_t at = std::min(bytes.find('\x98', from), bytes.size());
        std::string piece(bytes.substr(from, at - from));
        std::string converted(3 * piece.size(), '\0');
        char* in = piece.data();
        std::size_t inLeft = piece.size();
        char* to = converted.data();
        std::size_t toLeft = converted.size();
        if (::iconv(cd, &in, &inLeft, &to, &toLeft) == static_cast<std::size_t>(-1))
            ADD_FAILURE() << "iconv refused a byte at " << (from + piece.size() - inLeft);
        out.append(converted.data(), converted.size() - toLeft);
        if (at < bytes.size())
            out += "\xC2\x98";
        from = at + 1;
    }
    ::iconv_close(cd);
    return out;
}

class CliEncodingTest : public CliTest {
protected:
    // The output of the arguments in Windows-1251 and in UTF-8.
    std::pair<std::string, std::string> Both(std::vector<std::string> args)
    {
        EXPECT_EQ(Run(args), ExitOk) << m_err;
        std::string cp1251 = m_out;
        args.insert(args.begin(), {"--encoding", "utf-8"});
        EXPECT_EQ(Run(args), ExitOk) << m_err;
        return {std::move(cp1251), m_out};
    }

    std::pair<std::uint64_t, std::string> Stat(int n, const char* encoding)
    {
        EXPECT_EQ(Run({"--stat", "--encoding", encoding, std::to_string(n)}), ExitOk) << m_err;
        const std::size_t lines = m_out.find('\n');
        const std::size_t bytes = m_out.find("bytes: ");
        return {std::stoull(m_out.substr(7, lines - 7)), m_out.substr(bytes + 7)};
    }
};

// A whole run: its lines as iconv converts them, and its report line in UTF-8.
class WholeRun : public CliEncodingTest, public testing::WithParamInterface<int> {};

TEST_P(WholeRun, IsTheDefaultOutputAsIconvConvertsIt)
{
    const int n = GetParam();
    const auto [cp1251, utf8] = Both({std::to_string(n)});
    ASSERT_TRUE(IsRunOutput(cp1251, n));
    const std::size_t report = utf8.rfind("Время работы: ");
    ASSERT_NE(report, std::string::npos) << utf8.substr(utf8.size() - 40);
    EXPECT_EQ(utf8.substr(0, report), Iconv(ListingText(n)));
    EXPECT_TRUE(std::regex_match(utf8.substr(report),
                                 std::regex("Время работы: \\d+:\\d+:\\d+\\.\\d+\r\n")))
        << utf8.substr(report);
    if (n >= 2) { // what --stat says is what the lines take
        EXPECT_EQ(Stat(n, "utf-8").second, std::to_string(report) + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, WholeRun, testing::Values(1, 2, 5, 12));

// Parts of listings too large to write whole: each as iconv converts the default's.
struct Window {
    const char* name;
    std::vector<std::string> args;
};

void PrintTo(const Window& row, std::ostream* out)
{
    *out << row.name;
}

class Windows : public CliEncodingTest, public testing::WithParamInterface<Window> {};

TEST_P(Windows, AreTheDefaultOnesAsIconvConvertsThem)
{
    const auto [cp1251, utf8] = Both(GetParam().args);
    ASSERT_FALSE(cp1251.empty());
    EXPECT_EQ(utf8, Iconv(cp1251));
    // With -o the file gets the same bytes, in the space reserved for them.
    const std::string file = (m_dir / "window.txt").string();
    std::vector<std::string> args{"--encoding", "utf-8", "-o", file};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    ASSERT_EQ(Run(args), ExitOk) << m_err;
    EXPECT_EQ(ReadAll(file), utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, Windows,
    testing::Values(
        Window{"first_lines_of_33", {"--count", "3000", "33"}},
        Window{"last_lines_of_33", {"--from", "617673396282947", "33"}},
        Window{"far_line_of_33", {"--line", "123456789012", "33"}},
        Window{"first_lines_of_60", {"--count", "2000", "60"}},
        Window{"middle_of_60", {"--from", "98765432109876543", "--count", "500", "60"}},
        Window{"line_past_64_bit_offsets_of_60", {"--line", "18446744073709551615", "60"}},
        Window{"zero_byte_letters_of_161", {"--from", "1000000", "--count", "50", "161"}},
        Window{"bracket_letters_of_201", {"--count", "30", "201"}}),
    [](const auto& row) { return std::string(row.param.name); });

// Every line holds each letter once: UTF-8 takes, a line, as many bytes more as its letters
// take beyond one each in iconv's conversion.
class Sizes : public CliEncodingTest, public testing::WithParamInterface<int> {};

TEST_P(Sizes, StatCountsEachLetterAtItsWidth)
{
    const int n = GetParam();
    const auto [lines, cp1251] = Stat(n, "cp1251");
    const auto [utf8Lines, utf8] = Stat(n, "utf-8");
    EXPECT_EQ(utf8Lines, lines);
    const std::uint64_t extra = Iconv(LetterSequence(n)).size() - static_cast<std::size_t>(n);
    EXPECT_EQ(utf8, std::to_string(std::stoull(cp1251) + lines * extra) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Counts, Sizes, testing::Values(5, 31, 32, 33, 34, 38));

TEST_F(CliEncodingTest, StatSaysWhereUtf8BytesPass64Bits)
{
    EXPECT_EQ(Stat(39, "utf-8").second, "more than 18446744073709551615\n");
}

// A line in UTF-8 comes back as its number: U+0098 stands for 0x98, brackets as letters too.
class IndexOf : public CliEncodingTest,
                public testing::WithParamInterface<std::pair<int, std::uint64_t>> {};

TEST_P(IndexOf, TakesTheLineAsTheListingWritesIt)
{
    const auto [n, k] = GetParam();
    ::setenv("LC_ALL", "C", 1); // the locale plays no part
    const std::string count = std::to_string(n);
    ASSERT_EQ(Run({"--encoding", "utf-8", "--line", std::to_string(k), count}), ExitOk);
    const std::string line = m_out.substr(0, m_out.size() - 2);
    EXPECT_EQ(Run({"--encoding", "utf-8", "--index-of", line, count}), ExitOk) << m_err;
    EXPECT_EQ(m_out, std::to_string(k) + "\n");
    ::unsetenv("LC_ALL");
}

INSTANTIATE_TEST_SUITE_P(Lines, IndexOf,
                         testing::Values(std::pair{5, 27}, std::pair{33, 1000},
                                         std::pair{60, 123456789}, std::pair{150, 77}));

struct NoText {
    const char* name;
    std::string text;
    int status;
    const char* says;
};

void PrintTo(const NoText& row, std::ostream* out)
{
    *out << row.name;
}

class IndexOfRefuses : public CliEncodingTest, public testing::WithParamInterface<NoText> {};

TEST_P(IndexOfRefuses, TextThatIsNoUtf8LineOfTheListing)
{
    ::setenv("LC_ALL", "C", 1);
    EXPECT_EQ(Run({"--encoding", "utf-8", "--index-of", GetParam().text, "60"}), GetParam().status);
    ::unsetenv("LC_ALL");
    EXPECT_EQ(m_out, "");
    EXPECT_NE(m_err.find(GetParam().says), std::string::npos) << m_err;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, IndexOfRefuses,
    testing::Values(
        NoText{"windows_1251_bytes", "(\xC0\xC1)", ExitUsage, "not valid UTF-8"},
        NoText{"overlong", "(\xC0\xA8)", ExitUsage, "not valid UTF-8"},
        NoText{"surrogate", "(\xED\xA0\x80)", ExitUsage, "not valid UTF-8"},
        NoText{"cut_short", "(\xD0", ExitUsage, "the encoding of the listing"},
        NoText{"replacement_char", "(ab\xEF\xBF\xBD)", ExitNotALine, "U+FFFD has no byte"},
        NoText{"no_line", "(ab)", ExitNotALine, "is no line of the listing for N = 60"}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
