// The companion's answers from the listing's index: lines from any number on, one line, the
// number of a line from its text, the listing's size; against the plain transcription.
#include "index/ListingIndex.h"
#include "tests/cli/CliFixture.h"
#include "text/CodePage1251.h"

#include <cstdlib>
#include <random>
#include <set>
#include <tuple>

using namespace combinations;

namespace {

__extension__ using Wide = unsigned __int128;

// The lines [first, first + count) of the reference listing, each with CR LF.
std::string Lines(const std::vector<std::string>& lines, std::size_t first, std::size_t count)
{
    std::string text;
    for (std::size_t k = first; k < std::min(lines.size(), first + count); ++k)
        text += lines[k] + "\r\n";
    return text;
}

// Line numbers (1-based) worth asking for at n letters: the first and last, both sides of
// every boundary between the root's subtrees (the blocks of each split's two children, of
// 3^(a-2) and 3^(n-a-1) lines), and some at random.
std::set<std::size_t> LinesToAsk(int n, std::size_t total)
{
    std::set<std::size_t> asked{1, total};
    std::size_t start = 1; // the root's own line comes first
    const auto around = [&](std::size_t boundary) {
        for (std::size_t k = boundary; k <= boundary + 2; ++k) {
            if (k >= 1 && k <= total)
                asked.insert(k);
        }
    };
    for (int a = 2; a < n; ++a) {
        for (const int letters : {a, n - a + 1}) {
            around(start);
            std::size_t lines = 1;
            for (int i = 2; i < letters; ++i)
                lines *= 3;
            start += lines;
        }
    }
    std::mt19937_64 random(static_cast<std::uint64_t>(n));
    for (int i = 0; i < 8; ++i)
        asked.insert(std::uniform_int_distribution<std::size_t>(1, total)(random));
    return asked;
}

class CliAccessTest : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        // The text of --index-of is read in the locale's encoding.
        ::setenv("LC_ALL", "C.UTF-8", 1);
    }
    void TearDown() override
    {
        ::unsetenv("LC_ALL");
        CliTest::TearDown();
    }
};

class CliRange : public CliAccessTest, public testing::WithParamInterface<int> {};

TEST_P(CliRange, FromCountAndLineAgreeWithThePlainTranscription)
{
    const int n = GetParam();
    const std::vector<std::string> lines = ReferenceLines(n);
    const std::string count = std::to_string(n);
    for (const std::size_t k : LinesToAsk(n, lines.size())) {
        const std::string from = std::to_string(k);
        SCOPED_TRACE("N = " + count + ", K = " + from);
        ASSERT_EQ(Run({"--line", from, count}), ExitOk) << m_err;
        EXPECT_EQ(m_out, Lines(lines, k - 1, 1));
        EXPECT_EQ(Run({"--from=" + from, count}), ExitOk) << m_err;
        EXPECT_EQ(m_out, Lines(lines, k - 1, lines.size()));
        for (const std::size_t m : {0u, 1u, 2u, 7u, 100u}) {
            EXPECT_EQ(Run({count, "--from", from, "--count", std::to_string(m)}), ExitOk);
            EXPECT_EQ(m_out, Lines(lines, k - 1, m)) << "M = " << m;
        }
        EXPECT_EQ(Run({"--count", from, count}), ExitOk);
        EXPECT_EQ(m_out, Lines(lines, 0, k));
        EXPECT_EQ(m_err, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, CliRange, testing::Values(2, 3, 4, 5, 9, 12));

// Far lines of large listings: each a bracketing of the letters, the first of a range the
// same as that line alone, and its number found again from its text.
TEST_F(CliAccessTest, FarLinesAreBracketingsWhoseNumbersComeBack)
{
    struct Far {
        int n;
        std::uint64_t k;
    };
    const std::uint64_t last22 = 3486784401; // 3^20
    for (const Far far : {Far{22, last22}, Far{22, last22 / 2}, Far{31, 12345678901234},
                          Far{42, 12157665459056928801u}, Far{60, UINT64_MAX}}) {
        const std::string count = std::to_string(far.n);
        const std::string k = std::to_string(far.k);
        SCOPED_TRACE("N = " + count + ", K = " + k);
        ASSERT_EQ(Run({"--line", k, count}), ExitOk) << m_err;
        const std::string line = m_out.substr(0, m_out.size() - 2);
        EXPECT_TRUE(m_out.ends_with("\r\n"));
        std::string letters;
        int depth = 0;
        for (const char c : line) {
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
            if (c != '(' && c != ')')
                letters += c;
        }
        EXPECT_EQ(letters, LetterSequence(far.n));
        EXPECT_EQ(depth, 0);
        EXPECT_TRUE(line.starts_with('(') && line.ends_with(')'));
        const std::string alone = m_out;
        ASSERT_EQ(Run({"--from", k, "--count", "3", count}), ExitOk);
        EXPECT_TRUE(m_out.starts_with(alone));
        if (far.n <= 31) { // letters a to z, "{|}~" and DEL: all ASCII
            ASSERT_EQ(Run({"--index-of", line, count}), ExitOk) << m_err;
            EXPECT_EQ(m_out, k + "\n");
        }
    }
    // The last line of 22 letters, its range ending there.
    ASSERT_EQ(Run({"--from", std::to_string(last22), "--count", "5", "22"}), ExitOk);
    EXPECT_EQ(m_out, "(abcdefghijklmnopqrst(uv))\r\n");
}

TEST_F(CliAccessTest, IndexOfNamesEveryLineAndRefusesWhatIsNone)
{
    for (const int n : {2, 3, 5, 8}) {
        const std::vector<std::string> lines = ReferenceLines(n);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            ASSERT_EQ(Run({"--index-of", lines[k], std::to_string(n)}), ExitOk) << m_err;
            EXPECT_EQ(m_out, std::to_string(k + 1) + "\n");
        }
    }
    struct None {
        std::string text;
        const char* says;
    };
    for (const None& none :
         {None{"(acb)", "'(acb)' is no line of the listing for N = 3\n"},
          None{"(abc", "is no line"}, None{"", "'' is no line"}, None{"(abc)\r\n", "is no line"},
          None{"((ab)cd)", "is no line"}, // a line of N = 4
          None{"(a\xC3\xBC)", "U+00FC has no byte in Windows-1251"}}) {
        const fs::path file = m_dir / "kept.txt";
        WriteAll(file, "old");
        EXPECT_EQ(Run({"--index-of", none.text, "3", "-o", file.string()}), ExitNotALine);
        EXPECT_EQ(m_out, "");
        EXPECT_TRUE(m_err.starts_with("combinations-cli: '")) << m_err;
        EXPECT_NE(m_err.find(none.says), std::string::npos) << m_err;
        EXPECT_EQ(ReadAll(file), "old");
    }
    // Past "z" the letters are the bytes that follow, given in the locale's encoding: at 40
    // letters "\x7F" and Windows-1251's "Ђ Ѓ ‚ ѓ „ … † ‡ €" (0x80 to 0x88). From 56 letters
    // on every line holds 0x98, which stands for no character: it is named as U+0098, what
    // WHATWG's decoders read it as, and U+FFFD, which stands for any byte lost, names none.
    auto withUnassigned = [](const std::string& bytes) {
        std::string text;
        for (const char c : bytes) {
            text += c == '\x98' ? std::string("\xC2\x98") : DecodeCp1251ToUtf8({&c, 1});
        }
        return text;
    };
    for (const auto& [n, k, found] :
         {std::tuple{40, "987654321987654321", true}, std::tuple{40, "1350851717672992089", true},
          std::tuple{60, "5", false}, std::tuple{60, "5", true}}) {
        const std::string count = std::to_string(n);
        ASSERT_EQ(Run({"--line", k, count}), ExitOk);
        const std::string bytes = m_out.substr(0, m_out.size() - 2);
        ASSERT_NE(bytes.find('\x80'), std::string::npos);
        const std::string text = found ? withUnassigned(bytes) : DecodeCp1251ToUtf8(bytes);
        ASSERT_NE(text, bytes);
        EXPECT_EQ(Run({"--index-of", text, count}), found ? ExitOk : ExitNotALine) << m_err;
        EXPECT_EQ(m_out, found ? std::string(k) + "\n" : "");
        if (!found) {
            EXPECT_NE(m_err.find("U+FFFD has no byte in Windows-1251"), std::string::npos);
        }
    }
    // The POSIX locale's C library knows ASCII alone; there a byte from 0x80 up is the
    // listing's own, so that a line the companion wrote is found from its bytes as they stand.
    ::setenv("LC_ALL", "POSIX", 1);
    for (const auto& [n, k] :
         {std::pair{3, "2"}, std::pair{40, "987654321987654321"}, std::pair{150, "123456789"}}) {
        const std::string count = std::to_string(n);
        ASSERT_EQ(Run({"--line", k, count}), ExitOk);
        const std::string bytes = m_out.substr(0, m_out.size() - 2);
        EXPECT_EQ(Run({"--index-of", bytes, count}), ExitOk) << m_err;
        EXPECT_EQ(m_out, std::string(k) + "\n");
    }
    EXPECT_EQ(Run({"--index-of", "(a\xC3\xBC)", "3"}), ExitNotALine); // "(aГј)"
}

// The listing's size from the index, exact where 64 bits hold it.
TEST_F(CliAccessTest, StatGivesTheLinesAndBytesOrSaysTheyPass64Bits)
{
    for (const int n : {0, 1, 2, 3, 7, 11}) {
        ASSERT_EQ(Run({"--stat", std::to_string(n)}), ExitOk);
        EXPECT_EQ(m_out, "lines: " + std::to_string(ReferenceLines(n).size()) +
                             "\nbytes: " + std::to_string(ReferenceText(n).size()) + "\n");
    }
    // 3^(N-2) lines and 3^(N-3) (7N + 4) bytes.
    const auto power = [](int e) {
        Wide p = 1;
        for (int i = 0; i < e; ++i)
            p *= 3;
        return p;
    };
    const auto text = [](Wide v) { return std::to_string(static_cast<std::uint64_t>(v)); };
    const std::string more = "more than 18446744073709551615";
    struct Size {
        int n;
        std::string lines;
        std::string bytes;
    };
    for (const Size& size : {Size{38, text(power(36)), text(power(35) * (7 * 38 + 4))},
                             Size{39, text(power(37)), more}, Size{42, text(power(40)), more},
                             Size{43, more, more}, Size{1000000, more, more}}) {
        ASSERT_EQ(Run({"--stat", std::to_string(size.n)}), ExitOk);
        EXPECT_EQ(m_out, "lines: " + size.lines + "\nbytes: " + size.bytes + "\n") << size.n;
    }
}

TEST_F(CliAccessTest, ARangeToAFileIsWhatStandardOutputGetsAndReplacesTheOldOne)
{
    const fs::path file = m_dir / "range.txt";
    WriteAll(file, std::string(3000, 'o'));
    ASSERT_EQ(Run({"--from", "100", "--count", "50", "12", "-o", file.string()}), ExitOk);
    EXPECT_EQ(m_out, "");
    EXPECT_EQ(ReadAll(file), Lines(ReferenceLines(12), 99, 50));
    // No lines: an empty file.
    ASSERT_EQ(Run({"--from", "100", "--count", "0", "12", "-o", file.string()}), ExitOk);
    EXPECT_EQ(ReadAll(file), "");
    ASSERT_EQ(Run({"--stat", "3", "-o", file.string()}), ExitOk);
    EXPECT_EQ(ReadAll(file), "lines: 3\nbytes: 25\n");
    // The last lines of 40 letters stand past 2^64 bytes, where the offsets saturate.
    const std::string last = std::to_string(1350851717672992089u); // 3^38
    ASSERT_EQ(Run({"--from", last, "--count", "3", "40"}), ExitOk);
    const std::string out = m_out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1); // the very last line
    ASSERT_EQ(Run({"--from", "1350851717672992087", "--count", "3", "40", "-o", file.string()}),
              ExitOk)
        << m_err;
    EXPECT_TRUE(ReadAll(file).ends_with(out));
    EXPECT_EQ(Entries(), std::vector<std::string>{"range.txt"});
    // Past 2^64 bytes the lines are made one by one into blocks of a megabyte: 20000 lines
    // there take two blocks, each line whole, and the same bytes as the lines one at a time.
    const std::uint64_t first = 1350851717672992089u - 20000;
    ASSERT_EQ(Run({"--from", std::to_string(first + 1), "40"}), ExitOk);
    const std::string range = m_out;
    EXPECT_GT(range.size(), std::size_t{1} << 20);
    ASSERT_EQ(Run({"--from", std::to_string(first + 1), "40", "-o", file.string()}), ExitOk);
    EXPECT_EQ(ReadAll(file), range);
    const ListingIndex index(40);
    std::size_t start = 0;
    for (std::uint64_t k = first; k < first + 20000; ++k) {
        const std::string line = index.Line(k) + "\r\n";
        ASSERT_EQ(range.compare(start, line.size(), line), 0) << "line " << k + 1;
        start += line.size();
    }
    EXPECT_EQ(start, range.size());
}

TEST_F(CliAccessTest, ARangeNoFileCouldHoldIsRefusedBeforeAnythingIsWritten)
{
    const fs::path file = m_dir / "range.txt";
    WriteAll(file, "old");
    // Past 2^64 bytes the ranges' sizes come from the index too, at once however many lines:
    // more than 64 bits hold, or more than a file may hold.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--from", "2", "40"},
          {"--count", "18446744073709551615", "50"},
          {"--from", "1", "--count", "300000000000000000", "39"},
          {"--from", "100000000000000000", "--count", "50000000000000000", "40"}}) {
        std::vector<std::string> to = args;
        to.insert(to.end(), {"-o", file.string()});
        EXPECT_EQ(Run(to), ExitWriteFailed);
        EXPECT_NE(m_err.find("cannot write " + file.string()), std::string::npos) << m_err;
        EXPECT_EQ(ReadAll(file), "old");
        EXPECT_EQ(Entries(), std::vector<std::string>{"range.txt"});
    }
}

TEST_F(CliAccessTest, AFailedWriteKeepsTheOldFileAndIsTold)
{
    const fs::path file = m_dir / "range.txt";
    WriteAll(file, "old");
    for (const char* fault : {"write", "fdatasync"}) {
        SetInjectedFaults(fault);
        EXPECT_EQ(Run({"--from", "7", "--count", "100000", "15", "-o", file.string()}),
                  ExitWriteFailed);
        SetInjectedFaults(nullptr);
        EXPECT_NE(m_err.find("cannot write " + file.string()), std::string::npos) << m_err;
        EXPECT_EQ(ReadAll(file), "old");
        EXPECT_EQ(Entries(), std::vector<std::string>{"range.txt"});
    }
    EXPECT_EQ(Run({"--line", "5", "9", "-o", "/dev/full"}), ExitWriteFailed);
    EXPECT_NE(m_err.find("cannot write /dev/full: No space left on device"), std::string::npos);
}

TEST_F(CliAccessTest, AReaderThatWentAwayEndsTheLinesAsAPipeWriter)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    std::ostringstream err;
    EXPECT_EQ(RunCli({"--from", "3", "20"}, fds[1], err), ExitPipeClosed);
    ::close(fds[1]);
    EXPECT_EQ(err.str(), "");
}

struct BadAccess {
    const char* name;
    std::vector<std::string> args;
    const char* says;
};

void PrintTo(const BadAccess& row, std::ostream* out)
{
    *out << row.name;
}

class CliAccessRefuses : public CliAccessTest, public testing::WithParamInterface<BadAccess> {};

TEST_P(CliAccessRefuses, WithAReasonStatusTwoAndNothingWritten)
{
    const fs::path file = m_dir / "kept.txt";
    WriteAll(file, "old");
    std::vector<std::string> args{"-o", file.string()};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    EXPECT_EQ(Run(args), ExitUsage);
    EXPECT_EQ(m_out, "");
    EXPECT_EQ(ReadAll(file), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"kept.txt"});
    EXPECT_TRUE(m_err.starts_with("combinations-cli: ")) << m_err;
    EXPECT_NE(m_err.find(GetParam().says), std::string::npos) << m_err;
    EXPECT_TRUE(m_err.ends_with("Try 'combinations-cli --help' for more information.\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CliAccessRefuses,
    testing::Values(
        BadAccess{"line_zero", {"--from", "0", "5"}, "line numbers start at 1"},
        BadAccess{"line_zero_alone", {"--line=0", "5"}, "line numbers start at 1"},
        BadAccess{"letters", {"--from", "x", "5"}, "'x' is not a line number"},
        BadAccess{"empty", {"--line=", "5"}, "'' is not a line number"},
        BadAccess{"signed", {"--from", "+5", "5"}, "'+5' is not a line number"},
        BadAccess{"negative", {"--from", "-1", "5"}, "'-1' is not a line number"},
        BadAccess{"spaced", {"--from", " 5", "5"}, "is not a line number"},
        BadAccess{"hexadecimal", {"--line", "0x5", "5"}, "is not a line number"},
        BadAccess{"above_64_bits", {"--from", "18446744073709551616", "50"}, "largest line"},
        BadAccess{"count_letters", {"--count", "1e3", "5"}, "'1e3' is not a number of lines"},
        BadAccess{"count_negative", {"--count", "-3", "5"}, "is not a number of lines"},
        BadAccess{"count_above_64_bits", {"--count", "99999999999999999999", "5"}, "largest"},
        BadAccess{"beyond",
                  {"--from", "4", "3"},
                  "line 4 is beyond the listing for N = 3, "
                  "which has 3 lines"},
        BadAccess{"beyond_one", {"--line", "2", "2"}, "which has 1 line\n"},
        BadAccess{
            "line_and_count", {"--line", "4", "5", "--count", "0"}, "cannot be used together"},
        BadAccess{"empty_listing", {"--count", "3", "1"}, "the listing for N = 1 has no lines"},
        BadAccess{"empty_listing_from", {"--from", "1", "--", "-4"}, "N = -4 has no lines"},
        BadAccess{"line_and_from", {"--line", "2", "--from", "1", "5"}, "cannot be used together"},
        BadAccess{"stat_and_count", {"--stat", "--count", "1", "5"}, "cannot be used together"},
        BadAccess{"index_and_stat", {"--index-of", "(ab)", "--stat", "2"}, "cannot be used"},
        BadAccess{"two_froms", {"--from", "1", "--from", "2", "5"}, "more than one --from"},
        BadAccess{"two_stats", {"--stat", "--stat", "5"}, "more than one --stat"},
        BadAccess{"from_without_value", {"5", "--from"}, "option '--from' requires an argument"},
        BadAccess{"stat_with_value", {"--stat=1", "5"}, "'--stat' doesn't allow an argument"},
        BadAccess{"not_utf8", {"--index-of", "\xFF", "5"}, "not valid UTF-8"},
        BadAccess{"past_unicode", {"--index-of", "(a\xF4\x90\x80\x80)", "5"}, "not valid UTF-8"},
        BadAccess{"past_unicode_long",
                  {"--index-of", "\xFC\x84\x80\x80\x80\x80", "5"},
                  "not valid UTF-8"},
        BadAccess{"bad_count_too", {"--line", "1", "abc"}, "'abc' is not a count"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(CliAccessTest, HelpDescribesTheAccessOptions)
{
    EXPECT_EQ(Run({"--help"}), ExitOk);
    for (const char* part :
         {"--from=K", "--count=M", "--line=K", "--index-of=TEXT", "--stat", "--encoding=ENC",
          "utf-8", "U+0098", "Windows-1251", "more than 18446744073709551615", "status 1"})
        EXPECT_NE(m_out.find(part), std::string::npos) << part;
}

} // namespace
