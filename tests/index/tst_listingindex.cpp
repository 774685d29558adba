/*
 * Checks ListingIndex, which maps line numbers to text and byte offsets and bytes back to lines,
 * against slower ways to get the same answers. Small counts are compared with ReferenceLines,
 * counts from 13 to 16 with an enumeration recorded by PositionSink, and larger ones with closed
 * formulas or by stepping from one line to the next. A line takes its text plus CR LF, hence the +
 * 2 throughout. Results too big for 64 bits saturate at UINT64_MAX, while the Exact calls go on in
 * 128 bits up to WideMax. The last tests repeat the position checks for UTF-8.
 */
#include "enumeration/Combinations.h"
#include "index/ListingIndex.h"
#include "reference/Reference.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <random>

using namespace combinations;

namespace {

WideCount PowerOfThree(int e)
{
    WideCount p = 1;
    for (int i = 0; i < e; ++i)
        p *= 3;
    return p;
}

// Builds the decimal form from the last digit forward, so a failed comparison shows readable
// numbers. The do loop runs once even for zero, which gives "0" and not an empty string.
std::string Text(WideCount v)
{
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
        v /= 10;
    } while (v != 0);
    return digits;
}

// Records the lines of an enumeration with the number and offset of each.
class PositionSink : public LineSink {
public:
    void Add(std::string_view line) override
    {
        lines.emplace_back(line);
        // The offset is stored before next moves on, so it is the start of this line; after the
        // last line next holds the size of the whole text.
        offsets.push_back(next);
        next += line.size() + 2;
    }
    void ProcessMessages() override {}

    std::vector<std::string> lines;
    std::vector<std::uint64_t> offsets;
    std::uint64_t next = 0;
};

} // namespace

class SmallCounts : public testing::TestWithParam<int> {};

// Every line, every line start and every byte against the recursion written out plainly.
TEST_P(SmallCounts, EveryLineOffsetAndByteMatchesThePlainRecursion)
{
    const int n = GetParam();
    const ListingIndex index(n);
    const std::vector<std::string> lines = ReferenceLines(n);
    // Stops here on a wrong count, since the loop below takes its bounds from the reference lines
    // alone.
    ASSERT_EQ(index.Lines(), lines.size());
    std::uint64_t offset = 0;
    std::string scratch;
    for (std::uint64_t k = 0; k < lines.size(); ++k) {
        index.Line(k, scratch);
        ASSERT_EQ(scratch, lines[k]) << "line " << k;
        ASSERT_EQ(index.Offset(k), offset) << "line " << k;
        ASSERT_EQ(index.ExactOffset(k), offset) << "line " << k;
        // The first byte, the last letter or bracket, the CR and the LF of the line.
        const std::uint64_t end = offset + lines[k].size() + 2;
        // For "(ab)" at offset 0, end is 6 and the bytes tried are 0, 3, 4 and 5.
        for (std::uint64_t b : {offset, end - 3, end - 2, end - 1})
            ASSERT_EQ(index.LineAt(b), k) << "byte " << b;
        // Up to 9 letters (2187 lines) each byte is tried; above that the four bytes per line keep
        // the test short.
        if (n <= 9) {
            for (std::uint64_t b = offset; b < end; ++b)
                ASSERT_EQ(index.LineAt(b), k) << "byte " << b;
        }
        offset = end;
    }
    EXPECT_EQ(index.TextBytes(), offset);
    // One past the last line is a valid argument for an offset and gives the size of the text. The
    // number after it throws, and Line and LineAt already throw at the end itself.
    EXPECT_EQ(index.Offset(index.Lines()), offset);
    EXPECT_EQ(index.ExactOffset(index.Lines()), offset);
    EXPECT_THROW((void)index.Offset(index.Lines() + 1), std::out_of_range);
    EXPECT_THROW((void)index.ExactOffset(index.Lines() + 1), std::out_of_range);
    EXPECT_THROW((void)index.LineAt(offset), std::out_of_range);
    EXPECT_THROW((void)index.Line(index.Lines()), std::out_of_range);
}

// Range leaves out its upper bound, so the counts are 0 to 12.
INSTANTIATE_TEST_SUITE_P(UpToTwelve, SmallCounts, testing::Range(0, 13));

// a * b, or WideMax where it does not fit in 128 bits.
WideCount Saturated(WideCount a, WideCount b)
{
    // On overflow the builtin returns true and r holds the wrapped product, which is dropped for
    // WideMax.
    WideCount r;
    return __builtin_mul_overflow(a, b, &r) ? WideMax : r;
}

TEST(ClosedForms, LinesBytesAndPairsFollowTheirFormulas)
{
    // Starts at 3 because the formulas use 3^(n-3). For n = 3 the lines (abc), ((ab)c) and (a(bc))
    // give 3^1 = 3 lines, 1 * 25 bytes (19 characters and three CR LF) and 1 * 5 pairs.
    for (int n = 3; n <= 82; ++n) {
        const ListingIndex index(n);
        EXPECT_EQ(Text(index.ExactLines()), Text(PowerOfThree(n - 2))) << n;
        EXPECT_EQ(Text(index.ExactTextBytes()),
                  Text(Saturated(PowerOfThree(n - 3), static_cast<WideCount>(7 * n + 4))))
            << n;
        EXPECT_EQ(Text(SubtreePairs(static_cast<std::uint32_t>(n))),
                  Text(Saturated(PowerOfThree(n - 3), static_cast<WideCount>(2 * n - 1))))
            << n;
    }
    // Two letters would need 3^-1 in the formula, so this count is checked by itself.
    EXPECT_EQ(SubtreePairs(2), 1u);
    // The bytes fit in 128 bits up to 78 letters, the lines up to 82.
    EXPECT_TRUE(ListingIndex(78).ExactTextBytes() != WideMax);
    EXPECT_TRUE(ListingIndex(79).ExactTextBytes() == WideMax);
    EXPECT_TRUE(ListingIndex(83).ExactLines() == WideMax);
    EXPECT_TRUE(ListingIndex(MaxCount).ExactTextBytes() == WideMax);
}

TEST(ClosedForms, PairsCountTheBracketsOfEveryLine)
{
    for (int n = 2; n <= 9; ++n) {
        std::uint64_t brackets = 0;
        for (const std::string& line : ReferenceLines(n))
            brackets += line.size() - static_cast<std::size_t>(n);
        // What is left of a line without its n letters is brackets, two to a pair. For n = 3 that
        // is 19 - 9 = 10 brackets against 5 pairs.
        EXPECT_EQ(Text(SubtreePairs(static_cast<std::uint32_t>(n)) * 2), Text(brackets)) << n;
    }
}

struct WidthCase {
    int n;
    bool linesFit;
    bool bytesFit;
};

class SixtyFourBits : public testing::TestWithParam<WidthCase> {};

TEST_P(SixtyFourBits, TotalsAreExactWhereTheyFitAndSaturateAbove)
{
    const ListingIndex index(GetParam().n);
    // Comparing the two truths catches both errors: a total that saturates too early and one that
    // wraps instead of saturating. 3^40 lines at n = 42 still fit in 64 bits, 3^41 at n = 43 do
    // not.
    EXPECT_EQ(index.Lines() == UINT64_MAX, !GetParam().linesFit);
    EXPECT_EQ(index.TextBytes() == UINT64_MAX, !GetParam().bytesFit);
    if (GetParam().linesFit) {
        EXPECT_TRUE(WideCount{index.Lines()} == index.ExactLines());
    }
    if (GetParam().bytesFit) {
        EXPECT_TRUE(WideCount{index.TextBytes()} == index.ExactTextBytes());
    }
}

INSTANTIATE_TEST_SUITE_P(Boundaries, SixtyFourBits,
                         testing::Values(WidthCase{38, true, true}, WidthCase{39, true, false},
                                         WidthCase{42, true, false}, WidthCase{43, false, false},
                                         WidthCase{MaxCount, false, false}),
                         [](const auto& row) { return "n" + std::to_string(row.param.n); });

class RandomPositions : public testing::TestWithParam<int> {};

TEST_P(RandomPositions, LinesAndOffsetsMatchTheEnumeration)
{
    const int n = GetParam();
    PositionSink sink;
    const std::string letters = LetterSequence(n);
    EnumerateBrackets(letters, 1, n, sink);
    const ListingIndex index(n);
    ASSERT_EQ(index.Lines(), sink.lines.size());
    ASSERT_EQ(index.TextBytes(), sink.next);
    // A seed fixed by n makes a failing pick come up again on the next run.
    std::mt19937_64 random(static_cast<std::uint64_t>(n));
    std::uniform_int_distribution<std::size_t> pick(0, sink.lines.size() - 1);
    // The first and last lines are always tried, as 2000 random picks among up to 4,782,969 lines
    // would rarely meet them.
    std::vector<std::size_t> picks{0, sink.lines.size() - 1};
    for (int r = 0; r < 2000; ++r)
        picks.push_back(pick(random));
    for (const std::size_t k : picks) {
        ASSERT_EQ(index.Line(k), sink.lines[k]) << "line " << k;
        ASSERT_EQ(index.Offset(k), sink.offsets[k]) << "line " << k;
        const std::uint64_t last = sink.offsets[k] + sink.lines[k].size() + 1; // the LF
        ASSERT_EQ(index.LineAt(last), k) << "line " << k;
        ASSERT_EQ(index.LineAt(last - 1), k) << "line " << k; // the CR
        // The byte after an LF starts the next line; after the last line there is no such byte and
        // LineAt would throw.
        if (k + 1 < sink.lines.size()) {
            ASSERT_EQ(index.LineAt(last + 1), k + 1) << "line " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ThirteenToSixteen, RandomPositions, testing::Range(13, 17));

TEST(LargestCount, FirstLinesAndTheirOffsetsMatchTheEnumeration)
{
    RecordingSink sink;
    // A full listing at this count could never be finished, so the sink ends the enumeration early
    // and only the recorded lines are compared.
    sink.stopAfterLines = 12;
    const std::string letters = LetterSequence(MaxCount);
    EnumerateBrackets(letters, 1, MaxCount, sink);
    const ListingIndex index(MaxCount);
    std::uint64_t offset = 0;
    for (std::uint64_t k = 0; k < sink.lines.size(); ++k) {
        ASSERT_EQ(index.Line(k), sink.lines[k]) << "line " << k;
        ASSERT_EQ(index.Offset(k), offset) << "line " << k;
        ASSERT_EQ(index.LineAt(offset), k) << "line " << k;
        offset += sink.lines[k].size() + 2;
        // The offset has already moved to the next line, so one byte back is the LF of line k.
        ASSERT_EQ(index.LineAt(offset - 1), k) << "line " << k;
    }
}

// Where 64 bits no longer hold the offsets, the exact ones still step by each line and its
// CR LF: across the 2^64th byte, at the last lines, at the largest count.
TEST(SixtyFourBits, ExactOffsetsStepByEachLine)
{
    for (const int n : {38, 39, 40, 42, 43, 60, 100, MaxCount}) {
        const ListingIndex index(n);
        std::vector<WideCount> firsts{0, 1000};
        // Between 39 and 42 letters the line count fits in 64 bits but the bytes do not. Starting
        // three lines before the one that holds byte UINT64_MAX - 1 lets the six steps cross that
        // limit.
        if (index.TextBytes() == UINT64_MAX && n <= 42)
            firsts.push_back(index.LineAt(UINT64_MAX - 1) - 3);
        // From 43 letters on Lines() is itself saturated, so this start lies near the largest
        // 64-bit line number and not near the true end of the listing.
        firsts.push_back(WideCount{index.Lines()} - 3);
        for (const WideCount first : firsts) {
            WideCount offset = index.ExactOffset(first);
            for (std::uint64_t k = static_cast<std::uint64_t>(first); k < first + 6; ++k) {
                // Ends the window after three lines when it starts at Lines() - 3. With a
                // saturated count it also keeps k from wrapping to 0, since first + 6 is a 128-bit
                // bound that k could never reach.
                if (k >= index.Lines())
                    break;
                if (offset < UINT64_MAX) {
                    ASSERT_EQ(index.Offset(k), offset) << n << " line " << k;
                }
                offset += index.Line(k).size() + 2;
                // k is widened before the 1 is added, so the sum cannot wrap in 64 bits.
                ASSERT_EQ(index.ExactOffset(WideCount{k} + 1), offset) << n << " line " << k;
            }
        }
    }
    // The whole text, where 128 bits hold it.
    for (const int n : {39, 42, 43, 78})
        EXPECT_EQ(ListingIndex(n).ExactOffset(ListingIndex(n).ExactLines()),
                  ListingIndex(n).ExactTextBytes());
}

TEST(LargestCount, OffsetsPastSixtyFourBitsSaturate)
{
    const ListingIndex index(MaxCount);
    // Far into a listing that no run finishes: the descent still ends, on a valid line.
    const std::uint64_t k = UINT64_MAX / 3;
    // The line number is valid because it is below the saturated line count; only its offset is
    // too large, and that gives the maximum instead of an exception.
    EXPECT_EQ(index.Offset(k), UINT64_MAX);
    EXPECT_EQ(index.Line(k).size() % 2, 0u); // an even count of letters, pairs of brackets
}

TEST(SixtyFourBits, TheLastLineOfTheLargestExactListingEndsTheText)
{
    const ListingIndex index(38);
    const std::uint64_t last = index.Lines() - 1;
    const std::uint64_t start = index.Offset(last);
    EXPECT_EQ(start + index.Line(last).size() + 2, index.TextBytes());
    EXPECT_EQ(index.LineAt(index.TextBytes() - 1), last);
    EXPECT_EQ(index.LineAt(start), last);
    EXPECT_EQ(index.LineAt(start - 1), last - 1);
    // The last line keeps all but two letters flat and brackets the final pair, as (ab(cd)) does
    // for four letters.
    EXPECT_EQ(index.Line(last),
              "(" + LetterSequence(36) + "(" + LetterSequence(38).substr(36) + "))");
}

namespace {

// In UTF-8 each line takes the bytes of its encoded text: offsets, the line at a byte and the
// totals agree with the lines encoded one by one, from the first line and around a far one.
class Utf8Positions : public testing::TestWithParam<int> {};

TEST_P(Utf8Positions, OffsetsCountEachLineEncoded)
{
    const int n = GetParam();
    const ListingFormat utf8(ListingEncoding::Utf8);
    const ListingIndex cp1251(n);
    const ListingIndex index(n, utf8);
    EXPECT_EQ(index.ExactLines(), cp1251.ExactLines());
    const std::uint64_t lines = index.Lines();
    // A far line whose offset holds in 64 bits.
    const std::uint64_t span = lines > 40 ? std::min<std::uint64_t>(lines - 40, 1ull << 48) : 1;
    std::mt19937_64 random(static_cast<std::uint64_t>(n));
    for (const std::uint64_t from : {std::uint64_t{0}, random() % span}) {
        std::uint64_t offset = index.Offset(from);
        for (std::uint64_t k = from; k < from + 40 && k < lines; ++k) {
            ASSERT_EQ(index.Offset(k), offset) << n << " line " << k;
            ASSERT_EQ(index.ExactOffset(k), offset);
            const std::uint64_t bytes = utf8.Encode(index.Line(k)).size() + 2;
            ASSERT_EQ(index.LineAt(offset), k);
            ASSERT_EQ(index.LineAt(offset + bytes - 1), k);
            ASSERT_EQ(index.PathTo(k).back().offset, offset);
            offset += bytes;
        }
    }
    // A saturated total says nothing about where the last line ends, so the check is made only
    // where the size is exact.
    if (index.ExactTextBytes() <= UINT64_MAX) {
        const std::uint64_t lastLine = index.Offset(lines - 1);
        EXPECT_EQ(index.TextBytes(), lastLine + utf8.Encode(index.Line(lines - 1)).size() + 2);
    }
}

INSTANTIATE_TEST_SUITE_P(AsciiAndBeyond, Utf8Positions, testing::Values(5, 12, 33, 38, 60, 161));

TEST(Utf8Positions, ASCIILettersTakeTheSameBytes)
{
    for (const int n : {5, 31}) {
        const ListingIndex cp1251(n);
        const ListingIndex utf8(n, ListingFormat(ListingEncoding::Utf8));
        EXPECT_EQ(utf8.ExactTextBytes(), cp1251.ExactTextBytes()) << n;
        // Equal totals could hide differences inside the text, so the start of the middle line is
        // compared too.
        EXPECT_EQ(utf8.Offset(utf8.Lines() / 2), cp1251.Offset(cp1251.Lines() / 2));
    }
}

} // namespace
