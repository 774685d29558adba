/*
 * Checks that ComputedListing behaves like a stored text made of the lines a run has reached,
 * followed by a report line once the run has ended. The expected text is built from ReferenceLines
 * with CR LF after each line, and compared through line lookups, offsets, byte lookups and Read.
 * The letter count is set first, then the reached count grows, and the report comes last; Reset
 * starts over.
 */
#include "lines/ComputedListing.h"
#include "reference/Reference.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <thread>

using namespace combinations;

namespace {

const std::string Report = ReportPrefix + "0:0:1.5";

// The text a listing of `n` letters gives when the run reached `reached` lines and ended.
std::string ExpectedText(int n, std::size_t reached)
{
    std::string text;
    const std::vector<std::string> lines = ReferenceLines(n);
    // Requires that reached is no more than the number of reference lines; callers pass a count
    // already cut down to it.
    for (std::size_t k = 0; k < reached; ++k) {
        text.append(lines[k]);
        text.append("\r\n");
    }
    text.append(Report);
    text.append("\r\n");
    return text;
}

// Every line, line start and byte of `source` against `text`, and its lines against `lines`.
void ExpectSourceEqualsText(const ComputedListing& source, const std::string& text,
                            const std::vector<std::string>& lines)
{
    // The expected lines include the report as the last one, and text must be these same lines
    // each with CR LF. A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_EQ(source.Count().get(), lines.size());
    ASSERT_EQ(source.TextBytes().get(), text.size());
    std::string scratch;
    std::uint64_t offset = 0;
    for (std::uint64_t k = 0; k < lines.size(); ++k) {
        ASSERT_EQ(source.Line(LineIndex(k), scratch), lines[k]) << k;
        ASSERT_EQ(source.Offset(LineIndex(k)).get(), offset) << k;
        for (std::uint64_t b = offset; b < offset + lines[k].size() + 2; ++b)
            ASSERT_EQ(source.LineAt(ByteOffset(b)).get(), k) << "byte " << b;
        offset += lines[k].size() + 2;
    }
    // The filler makes a byte that Read fails to write show up as a mismatch.
    std::string read(text.size(), '?');
    source.Read(ByteOffset(0), read.data(), read.size());
    EXPECT_EQ(read, text);
}

} // namespace

struct PrefixCase {
    const char* name;
    int n;
    std::uint64_t reached;
};

class ReachedPrefix : public testing::TestWithParam<PrefixCase> {};

TEST_P(ReachedPrefix, GivesTheLinesTheRunReachedThenTheReport)
{
    const PrefixCase& c = GetParam();
    ComputedListing source;
    // Reset has to come before the other two calls, because it sets the reached count to zero and
    // drops the report.
    source.Reset(c.n);
    source.SetReached(LineCount(c.reached));
    source.SetReport(Report);
    std::vector<std::string> lines = ReferenceLines(c.n);
    lines.resize(std::min<std::size_t>(lines.size(), c.reached));
    // Built before the report joins the lines, since ExpectedText appends the report itself.
    const std::string text = ExpectedText(c.n, lines.size());
    lines.push_back(Report);
    ExpectSourceEqualsText(source, text, lines);
}

INSTANTIATE_TEST_SUITE_P(
    Prefixes, ReachedPrefix,
    testing::Values(PrefixCase{"no_letters", 0, 0}, PrefixCase{"one_letter", 1, 5},
                    PrefixCase{"two_letters", 2, 1}, PrefixCase{"stopped_at_once", 6, 0},
                    PrefixCase{"stopped_after_one", 6, 1}, PrefixCase{"stopped_midway", 7, 100},
                    PrefixCase{"complete", 7, 243}, PrefixCase{"reached_clamped", 5, 1000}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ComputedListing, GrowsAsTheRunGoesAndHasNoReportUntilItEnds)
{
    ComputedListing source(5);
    // Five letters alone show nothing; the count follows the lines reached, not the 27 lines of
    // the full listing.
    EXPECT_EQ(source.Count().get(), 0u);
    EXPECT_EQ(source.TextBytes().get(), 0u);
    source.AddReached(LineCount(2));
    source.AddReached(LineCount(3));
    EXPECT_EQ(source.Count().get(), 5u);
    EXPECT_FALSE(source.HasReport());
    std::string scratch;
    EXPECT_EQ(source.Line(LineIndex(4), scratch), "(a(b(cde)))");
    EXPECT_THROW((void)source.Line(LineIndex(5), scratch), std::out_of_range);
    EXPECT_EQ(source.TextBytes().get(), ListingIndex(5).Offset(5));

    source.SetReport(Report);
    EXPECT_EQ(source.Count().get(), 6u);
    EXPECT_EQ(source.Line(LineIndex(5), scratch), Report);
    // The report's CR and LF belong to it; nothing follows.
    EXPECT_EQ(source.LineAt(source.TextBytes() - 1).get(), 5u);
    EXPECT_EQ(source.LineAt(source.TextBytes() - 2).get(), 5u);
    EXPECT_THROW((void)source.LineAt(source.TextBytes()), std::out_of_range);
    EXPECT_THROW((void)source.Offset(LineIndex(7)), std::out_of_range);

    // Reset after a finished run drops both the lines and the report, so the object can serve the
    // next run.
    source.Reset(3);
    EXPECT_EQ(source.Count().get(), 0u);
    EXPECT_FALSE(source.HasReport());
}

TEST(ComputedListing, ReadsAnyRangeAndDisjointRangesFromSeveralThreads)
{
    const int n = 11;
    ComputedListing source(n);
    source.SetReached(LineCount(ListingIndex(n).Lines()));
    source.SetReport(Report);
    const std::string text = ExpectedText(n, static_cast<std::size_t>(source.Reached().get()));
    ASSERT_EQ(source.TextBytes().get(), text.size());

    // Ranges that start and end on a CR, an LF, a line start, and run into the report line.
    for (std::size_t from : {std::size_t{0}, std::size_t{5}, std::size_t{6}, std::size_t{7},
                             text.size() - Report.size() - 5, text.size() - 1}) {
        for (std::size_t length : {std::size_t{1}, std::size_t{2}, std::size_t{40}, text.size()}) {
            // Cuts the range to what is left of the text, so the longest length means "to the
            // end". The fifth start lies three bytes before the report line, and longer reads from
            // it cross into the report.
            length = std::min(length, text.size() - from);
            std::string out(length, '?');
            source.Read(ByteOffset(from), out.data(), length);
            ASSERT_EQ(out, text.substr(from, length)) << from << " " << length;
        }
    }
    // Only one byte is left at this offset. The null buffer shows that the range is refused before
    // anything is written.
    EXPECT_THROW(source.Read(ByteOffset(text.size() - 1), nullptr, 2), std::out_of_range);

    std::string out(text.size(), '?');
    std::vector<std::thread> readers;
    // Rounding up keeps it to seven threads at most: 100 bytes would give parts of 15, with the
    // last one holding 10.
    const std::size_t part = text.size() / 7 + 1;
    for (std::size_t from = 0; from < text.size(); from += part) {
        // The start is captured by value because the loop changes it while the thread runs. The
        // other variables are shared by reference and outlive the threads, which are joined below.
        readers.emplace_back([&, from] {
            source.Read(ByteOffset(from), out.data() + from, std::min(part, text.size() - from));
        });
    }
    // The result may be compared only after all threads have ended, as each fills its own part of
    // out.
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(out, text);
}
