#include "enumeration/Combinations.h"
#include "index/Count.h"
#include "index/LineRank.h"
#include "index/ListingIndex.h"
#include "reference/Reference.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

using namespace combinations;

namespace {

// Lines worth ranking at any count: the first and last, those around the start of each of
// the root's children (where a descent changes its course), and some drawn at random.
std::vector<std::uint64_t> LinesToRank(const ListingIndex& index)
{
    const std::uint64_t lines = index.Lines();
    std::vector<std::uint64_t> picks{0, 1, 2, lines - 1, lines - 2};
    const std::uint32_t m = index.LetterCount();
    WideCount start = 1;
    for (std::uint32_t a = 2; a + 1 <= m; ++a) {
        for (const std::uint32_t letters : {a, m - a + 1}) {
            for (const WideCount k : {start - 1, start, start + 1}) {
                if (k < lines)
                    picks.push_back(static_cast<std::uint64_t>(k));
            }
            start += SubtreeLines(letters);
        }
    }
    std::mt19937_64 random(m);
    for (int i = 0; i < 200; ++i)
        picks.push_back(random() % lines);
    return picks;
}

} // namespace

class EveryLine : public testing::TestWithParam<int> {};

// Each line of a small listing ranks to its number, and every other bracketing of its letters
// with up to two brackets at each letter ranks to nothing.
TEST_P(EveryLine, RanksToItsNumberAndNoOtherBracketingRanks)
{
    const int n = GetParam();
    const ListingIndex index(n);
    const std::vector<std::string> lines = ReferenceLines(n);
    std::map<std::string, std::uint64_t> numbers;
    for (std::uint64_t k = 0; k < lines.size(); ++k) {
        ASSERT_EQ(RankOfLine(index, lines[k]), LineIndex(k)) << lines[k];
        numbers.emplace(lines[k], k);
    }
    ASSERT_EQ(numbers.size(), lines.size()) << "a line stands twice";

    // Each letter with "", "(" or "((" before it and "", ")" or "))" after it.
    const std::string letters = LetterSequence(n);
    std::vector<int> digits(2 * letters.size(), 0);
    std::size_t tried = 0;
    for (;;) {
        std::string text;
        for (std::size_t i = 0; i < letters.size(); ++i) {
            text.append(static_cast<std::size_t>(digits[2 * i]), '(');
            text.push_back(letters[i]);
            text.append(static_cast<std::size_t>(digits[2 * i + 1]), ')');
        }
        const auto known = numbers.find(text);
        const std::optional<LineIndex> expected =
            known == numbers.end() ? std::nullopt : std::optional<LineIndex>(known->second);
        ASSERT_EQ(RankOfLine(index, text), expected) << text;
        ++tried;
        std::size_t d = 0;
        while (d < digits.size() && ++digits[d] == 3)
            digits[d++] = 0;
        if (d == digits.size())
            break;
    }
    EXPECT_GT(tried, lines.size());
}

INSTANTIATE_TEST_SUITE_P(SmallCounts, EveryLine, testing::Range(2, 7));

class PickedLines : public testing::TestWithParam<int> {};

// At larger counts the picked lines rank to their numbers, as the plain recursion numbers them
// where it is small enough to run, and as the index writes them elsewhere.
TEST_P(PickedLines, RankToTheirNumbers)
{
    const int n = GetParam();
    const ListingIndex index(n);
    const std::vector<std::string> lines = n <= 12 ? ReferenceLines(n) : std::vector<std::string>{};
    for (const std::uint64_t k : LinesToRank(index)) {
        const std::string line = index.Line(k);
        if (!lines.empty()) {
            ASSERT_EQ(line, lines[k]);
        }
        ASSERT_EQ(RankOfLine(index, line), LineIndex(k)) << "line " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, PickedLines, testing::Values(8, 12, 15, 20, 25, 30, 42));

// Far beyond 64-bit line numbers the lines that have one still rank, the others do not.
TEST(RankOfLine, AtCountsBeyondSixtyFourBitsRanksOnlyNumberedLines)
{
    for (const int n : {60, 150, 199, 200, 201, 300, 457, 1000}) {
        const ListingIndex index(n);
        for (const std::uint64_t k : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2},
                                      std::uint64_t{1} << 40, UINT64_MAX - 1}) {
            const std::string line = index.Line(k);
            const std::optional<LineIndex> rank = RankOfLine(index, line);
            ASSERT_TRUE(rank.has_value()) << n << " line " << k;
            // Above 199 letters a text can read as more than one line: the rank is one of them.
            EXPECT_EQ(index.Line(rank->get()), line);
            if (n <= static_cast<int>(UniqueLineLetters)) {
                EXPECT_EQ(rank->get(), k);
            }
        }
        // The root with its first letter's pair of the last two letters: its number is
        // beyond 64 bits at these counts.
        const std::string root = index.Line(0);
        const std::size_t cut = root.size() - 3;
        const std::string text = root.substr(0, cut) + "(" + root.substr(cut, 2) + "))";
        EXPECT_EQ(RankOfLine(index, text), std::nullopt) << n;
    }
}

// Where the letters themselves are brackets ("(" and ")" are letters 199 and 200), lines of a
// subtree that spans them: the reading tries the other way for such bytes where one fails.
TEST(RankOfLine, ReadsLettersThatAreBrackets)
{
    const ListingIndex index(230);
    // The chain [0, 229], [1, 229], ... [190, 229] is lines 0, 2, ... 380; the subtree of
    // the last, on 40 letters, is lines 380 ... 380 + 3^38 - 1.
    ASSERT_EQ(index.PathTo(380).back().first, 190u);
    std::mt19937_64 random(230);
    for (int i = 0; i < 2000; ++i) {
        const std::uint64_t k = 380 + random() % static_cast<std::uint64_t>(SubtreeLines(40));
        const std::string line = index.Line(k);
        const std::optional<LineIndex> rank = RankOfLine(index, line);
        ASSERT_TRUE(rank.has_value()) << "line " << k;
        // Such a text may be more than one line: the rank is one with that text.
        ASSERT_EQ(index.Line(rank->get()), line) << "line " << k;
    }
}

// At the largest count a line of two million characters, through thousands of letters that
// are brackets, ranks; copies of it with one byte changed in its middle, at its ends or in its
// brackets rank to nothing.
TEST(RankOfLine, AtTheLargestCountReadsLongLines)
{
    const ListingIndex index(MaxCount);
    // The chain [0, N-1], [1, N-1], ... [d, N-1] is line 2d.
    const std::uint64_t d = 600000;
    const std::string line = index.Line(2 * d);
    ASSERT_EQ(RankOfLine(index, line), LineIndex(2 * d));
    for (const std::size_t at : {std::size_t{0}, std::size_t{1}, 2 * d - 1, 2 * d + 1,
                                 line.size() / 2 + d / 2, line.size() - 2, line.size() - 1}) {
        std::string changed = line;
        changed[at] = changed[at] == 'x' ? 'y' : 'x';
        EXPECT_EQ(RankOfLine(index, changed), std::nullopt) << "byte " << at;
    }
}

struct NotALine {
    int count;
    std::string text;
};

class NotLines : public testing::TestWithParam<NotALine> {};

TEST_P(NotLines, RankToNothing)
{
    const ListingIndex index(GetParam().count);
    EXPECT_EQ(RankOfLine(index, GetParam().text), std::nullopt) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NotLines,
    testing::Values(NotALine{5, ""}, NotALine{5, "abcde"}, NotALine{5, "(abcd)"},
                    NotALine{5, "(abcdef)"}, NotALine{5, "(abcde) "}, NotALine{5, " (abcde)"},
                    NotALine{5, "(ab cde)"}, NotALine{5, "(abcde)\r\n"}, NotALine{5, "(abdce)"},
                    NotALine{5, "(Abcde)"}, NotALine{5, "((abcde))"}, NotALine{5, "((abcde)"},
                    NotALine{5, "(abcde))"}, NotALine{5, ")abcde("}, NotALine{5, "(a)(bcde)"},
                    NotALine{5, "(a(bcd)e)"}, NotALine{5, "((a)bcde)"}, NotALine{5, "(()abcde)"},
                    NotALine{5, "((ab)(cd)e)"}, NotALine{5, "(ab)cde"}, NotALine{5, "abc(de)"},
                    NotALine{5, std::string("(abc\0e)", 7)}, NotALine{5, "(((((((abcde"},
                    NotALine{1, "(a)"}, NotALine{0, ""}, NotALine{0, "()"}, NotALine{4, "(abcde)"},
                    NotALine{6, "(abcde)"}, NotALine{5, std::string(FormatElapsed(1234))}));
