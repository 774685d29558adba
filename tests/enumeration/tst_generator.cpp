/*
 * Checks the line-by-line generator, from building the letters to the closing report line.
 * RunCombinations clears the list, enumerates the bracketings and adds the elapsed time, while
 * EnumerateBrackets does the middle step alone on any stretch of a string. A RecordingSink stands
 * in for both the list and the event pump, so its events show the order of lines, clears and
 * passes. Expected lines are written out for small counts and come from the plain recursion for
 * larger ones. The last tests pin down the tick arithmetic and the time format.
 */
#include "enumeration/Combinations.h"
#include "reference/Reference.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace combinations;

namespace {

// Both clock readings are 1000, so the elapsed time is zero and the report line at the end of the
// result is the same in each run. Callers that want only the listing have to drop that last line.
std::vector<std::string> RunLines(std::int32_t n, RecordingSink& sink)
{
    FixedCount count(n);
    ScriptedTicks ticks(1000, 1000);
    RunCombinations(sink, count, ticks, sink);
    return sink.lines;
}

} // namespace

TEST(LetterSequence, BuildsEightBitLetters)
{
    EXPECT_EQ(LetterSequence(0), "");
    EXPECT_EQ(LetterSequence(-5), "");
    EXPECT_EQ(LetterSequence(INT32_MIN), "");
    EXPECT_EQ(LetterSequence(3), "abc");
    // Letters go on by character code, so after z (index 25) come { and |.
    EXPECT_EQ(LetterSequence(28).substr(25), "z{|");

    const std::string long_ = LetterSequence(257);
    ASSERT_EQ(long_.size(), 257u);
    // The code at index i is (97 + i) modulo 256: 97 + 31 = 128, 97 + 158 = 255, 97 + 159 wraps to
    // 0, and 97 + 256 wraps back to 97, the letter a.
    EXPECT_EQ(static_cast<unsigned char>(long_[31]), 128); // past 127 the bytes go on unsigned
    EXPECT_EQ(static_cast<unsigned char>(long_[158]), 255);
    EXPECT_EQ(long_[159], '\0'); // the addition wraps in 8 bits
    EXPECT_EQ(long_[256], 'a');
}

struct ListingCase {
    std::int32_t n;
    std::vector<std::string> lines; // the report line excluded
};

class ExactListing : public testing::TestWithParam<ListingCase> {};

TEST_P(ExactListing, MatchesLineForLineAndEndsWithTheReport)
{
    RecordingSink sink;
    std::vector<std::string> expected = GetParam().lines;
    // Added for counts without lines too: for 1, 0 or a negative count the report is the whole
    // output.
    expected.push_back(ReportPrefix + "0:0:0.0");
    EXPECT_EQ(RunLines(GetParam().n, sink), expected);
}

INSTANTIATE_TEST_SUITE_P(
    SmallCounts, ExactListing,
    testing::Values(ListingCase{INT32_MIN, {}}, ListingCase{-5, {}}, ListingCase{0, {}},
                    ListingCase{1, {}}, ListingCase{2, {"(ab)"}},
                    ListingCase{3, {"(abc)", "((ab)c)", "(a(bc))"}},
                    ListingCase{4,
                                {"(abcd)", "((ab)cd)", "(a(bcd))", "(a((bc)d))", "(a(b(cd)))",
                                 "((abc)d)", "(((ab)c)d)", "((a(bc))d)", "(ab(cd))"}}),
    [](const auto& row) {
        // A minus sign is not allowed in a test name. The value is widened before it is negated
        // because -INT32_MIN does not fit in 32 bits.
        return row.param.n < 0 ? "minus" + std::to_string(-static_cast<long long>(row.param.n))
                               : "n" + std::to_string(row.param.n);
    });

TEST(ExactListing, FiveLettersBeginAndEndAsExpected)
{
    RecordingSink sink;
    const auto lines = RunLines(5, sink);
    // 3^3 = 27 bracketings and the report line.
    ASSERT_EQ(lines.size(), 28u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
              (std::vector<std::string>{"(abcde)", "((ab)cde)", "(a(bcde))", "(a((bc)de))"}));
    // Ends one short of the end to leave the report line out.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end() - 1),
              (std::vector<std::string>{"(((a(bc))d)e)", "((ab(cd))e)", "(abc(de))"}));
}

// The generator against the recursion written out plainly, byte for byte.
TEST(Differential, MatchesThePlainRecursionUpToElevenLetters)
{
    for (std::int32_t n = 0; n <= 11; ++n) {
        RecordingSink sink;
        std::vector<std::string> lines = RunLines(n, sink);
        lines.pop_back();
        ASSERT_EQ(lines, ReferenceLines(n)) << "n = " << n;
        if (n >= 2) {
            // From two letters on the count triples with each letter: 1, 3, 9, up to 3^9 = 19683
            // for eleven. With 0 or 1 letters there are no lines and the formula does not apply.
            EXPECT_EQ(static_cast<double>(lines.size()), std::pow(3.0, n - 2));
        }
    }
}

// Inner stretches exercise the position arithmetic that a run from 1 to N never shifts.
TEST(Differential, MatchesThePlainRecursionOnInnerStretches)
{
    // Eleven characters, with brackets of its own at the ends, so that text outside the stretch
    // must be carried through unchanged. Positions count from 1 and include both ends; i = j is
    // tried as well and gives no lines.
    const std::string s = "(x" + LetterSequence(7) + "y)";
    for (int i = 1; i <= static_cast<int>(s.size()); ++i) {
        for (int j = i; j <= static_cast<int>(s.size()); ++j) {
            RecordingSink sink;
            EnumerateBrackets(s, i, j, sink);
            std::vector<std::string> expected;
            ReferenceEnumerate(s, i, j, expected);
            ASSERT_EQ(sink.lines, expected) << "i = " << i << ", j = " << j;
        }
    }
}

TEST(EnumerateBrackets, OneEventPassFollowsEveryLine)
{
    RecordingSink sink;
    EnumerateBrackets("abcde", 1, 5, sink);
    ASSERT_EQ(sink.lines.size(), 27u);
    ASSERT_EQ(sink.events.size(), 54u);
    // Events come in pairs, a line and then its pass "P", so even indexes hold lines and odd ones
    // passes.
    for (std::size_t e = 0; e < sink.events.size(); e += 2) {
        EXPECT_NE(sink.events[e], "P") << e;
        EXPECT_EQ(sink.events[e + 1], "P") << e;
    }
}

TEST(EnumerateBrackets, EmitsNothingForAStretchOfOneOrNone)
{
    RecordingSink sink;
    EnumerateBrackets("abc", 2, 2, sink);
    EnumerateBrackets("abc", 3, 1, sink);
    EnumerateBrackets("", 1, 0, sink);
    // Both ends lie far outside the string, yet nothing is thrown: an empty stretch is recognised
    // before the bounds are checked. It must be found by comparing the ends, since INT32_MIN -
    // INT32_MAX overflows.
    EnumerateBrackets("abc", INT32_MAX, INT32_MIN, sink);
    EXPECT_TRUE(sink.events.empty());
}

TEST(EnumerateBrackets, RefusesAStretchOutsideTheString)
{
    // One case starts below 1, one ends past the third letter, and one does both with the extreme
    // values. The check comes before the first line, so the sink sees no event.
    RecordingSink sink;
    EXPECT_THROW(EnumerateBrackets("abc", 0, 2, sink), std::out_of_range);
    EXPECT_THROW(EnumerateBrackets("abc", 2, 4, sink), std::out_of_range);
    EXPECT_THROW(EnumerateBrackets("abc", INT32_MIN, INT32_MAX, sink), std::out_of_range);
    EXPECT_TRUE(sink.events.empty());
}

TEST(EnumerateBrackets, StopsRightAfterTheEventPassThatAskedForIt)
{
    RecordingSink sink;
    sink.stopAfterLines = 5;
    EnumerateBrackets("abcdef", 1, 6, sink);
    EXPECT_EQ(sink.lines.size(), 5u);
    // The pass of the fifth line still takes place before the run ends; a stop does not cut a line
    // off from its pass.
    EXPECT_EQ(sink.events.back(), "P");
    const std::vector<std::string> all = ReferenceLines(6);
    EXPECT_EQ(sink.lines, std::vector<std::string>(all.begin(), all.begin() + 5));
}

TEST(EnumerateBrackets, KeepsZeroAndHighBytesInLongLetterSequences)
{
    RecordingSink sink;
    sink.stopAfterLines = 3;
    // 161 letters reach just past the zero byte at index 159. In the output it sits at 160, after
    // the opening bracket, and a line treated as a zero-terminated string would be cut off there.
    const std::string letters = LetterSequence(161);
    EnumerateBrackets(letters, 1, 161, sink);
    ASSERT_EQ(sink.lines.size(), 3u);
    EXPECT_EQ(sink.lines[0], "(" + letters + ")");
    EXPECT_EQ(sink.lines[0].size(), 163u);
    EXPECT_EQ(sink.lines[0][160], '\0');
    EXPECT_EQ(sink.lines[1], "((ab)" + letters.substr(2) + ")");
}

TEST(EnumerateBrackets, RunsTheLargestCountWithoutRecursingDeeply)
{
    RecordingSink sink;
    sink.stopAfterLines = 2000; // the path down the second calls deepens by one every two lines
    const std::string letters = LetterSequence(MaxCount / 100);
    EnumerateBrackets(letters, 1, static_cast<std::int32_t>(letters.size()), sink);
    EXPECT_EQ(sink.lines.size(), 2000u);
    for (std::size_t l = 0; l < sink.lines.size(); ++l)
        ASSERT_EQ(sink.lines[l].size() % 2, letters.size() % 2) << l; // brackets come in pairs
}

TEST(RunCombinations, ClearsWhatAnEarlierRunLeft)
{
    RecordingSink sink;
    sink.Add("old line");
    RunLines(1, sink);
    EXPECT_EQ(sink.lines, std::vector<std::string>{ReportPrefix + "0:0:0.0"});
    // The earlier line is recorded first and the clear straight after it, so the list is emptied
    // before anything new is added.
    EXPECT_EQ(sink.events.front(), "old line");
    EXPECT_EQ(sink.events[1], "clear");
}

TEST(RunCombinations, TimesOnlyTheEnumerationAcrossATickCounterWrap)
{
    RecordingSink sink;
    FixedCount count(3);
    ScriptedTicks ticks(0xFFFFFF00u, 0x00000100u);
    RunCombinations(sink, count, ticks, sink);
    // 0x100 - 0xFFFFFF00 modulo 2^32 is 512, shown as milliseconds.
    EXPECT_EQ(sink.lines.back(), ReportPrefix + "0:0:0.512");
}

TEST(RunCombinations, RefusesACountAboveTheLargestBeforeBuildingAnything)
{
    RecordingSink sink;
    sink.Add("old line");
    FixedCount count(MaxCount + 1);
    ScriptedTicks ticks(0, 0);
    EXPECT_THROW(RunCombinations(sink, count, ticks, sink), CountTooLarge);
    // The old line is gone although the run was refused: the list is cleared before the count is
    // checked. A caller that catches CountTooLarge is left with an empty list and no report line.
    EXPECT_TRUE(sink.lines.empty());

    count.value = INT32_MAX;
    EXPECT_THROW(RunCombinations(sink, count, ticks, sink), CountTooLarge);
}

TEST(RunCombinations, AStoppedRunStillEndsWithTheReportLine)
{
    RecordingSink sink;
    sink.stopAfterLines = 4;
    FixedCount count(12);
    // 1015 - 10 = 1005 ms, which is 1 second and 5 milliseconds, written 1.5 because the fields
    // are not padded.
    ScriptedTicks ticks(10, 1015);
    RunCombinations(sink, count, ticks, sink);
    ASSERT_EQ(sink.lines.size(), 5u);
    EXPECT_EQ(sink.lines.back(), ReportPrefix + "0:0:1.5");
}

struct ElapsedCase {
    const char* name;
    std::int32_t ms;
    const char* text;
};

class FormatElapsedTable : public testing::TestWithParam<ElapsedCase> {};

// Fields come from division that truncates toward zero, so 3723004 splits into 1 h, 2 min, 3 s and
// 4 ms. For negative times each field that is not zero carries its own minus sign, and hours never
// roll over into days.
TEST_P(FormatElapsedTable, WritesPlainDecimalFields)
{
    EXPECT_EQ(FormatElapsed(GetParam().ms), ReportPrefix + GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, FormatElapsedTable,
                         testing::Values(ElapsedCase{"zero", 0, "0:0:0.0"},
                                         ElapsedCase{"milliseconds_not_zero_filled", 1005,
                                                     "0:0:1.5"},
                                         ElapsedCase{"trailing_zero_kept", 1050, "0:0:1.50"},
                                         ElapsedCase{"a_minute", 61000, "0:1:1.0"},
                                         ElapsedCase{"every_field", 3723004, "1:2:3.4"},
                                         ElapsedCase{"hours_past_a_day", 90061250, "25:1:1.250"},
                                         ElapsedCase{"largest", INT32_MAX, "596:31:23.647"},
                                         ElapsedCase{"minus_one", -1, "0:0:0.-1"},
                                         ElapsedCase{"negative_seconds", -1005, "0:0:-1.-5"},
                                         ElapsedCase{"negative_hours", -3723004, "-1:-2:-3.-4"},
                                         ElapsedCase{"smallest", INT32_MIN, "-596:-31:-23.-648"}),
                         [](const auto& row) { return std::string(row.param.name); });

// The second reading minus the first, taken as a signed 32-bit number: 0 - 0xFFFFFFFF gives 1
// across a wrap. A distance of 2^31 ticks or more therefore comes out negative, as the third case
// shows.
TEST(ElapsedTicks, TakesTheDifferenceModuloTwoToTheThirtyTwo)
{
    EXPECT_EQ(ElapsedTicks(5, 5), 0);
    EXPECT_EQ(ElapsedTicks(0xFFFFFFFFu, 0), 1);
    EXPECT_EQ(ElapsedTicks(0, 0x80000000u), INT32_MIN);
    EXPECT_EQ(ElapsedTicks(10, 5), -5);
}
