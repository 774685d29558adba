/*
 * Checks the text a line kernel writes, on the portable path and on the vector path where the
 * machine has one, against the plain recursion's text and the index's own lines. KernelText drives
 * the kernel directly through Seek and repeated Fill calls, while the random and largest-count
 * tests go through ListingCursor, one line at a time. The last two tests are not run per path: one
 * reads byte ranges with ReadText, the other uses an index that counts in UTF-8.
 */
#include "index/LineKernel.h"
#include "index/ListingCursor.h"
#include "lines/ComputedListing.h"
#include "reference/Reference.h"
#include "text/ListingFormat.h"

#include <gtest/gtest.h>

#include <random>

using namespace combinations;
using detail::LineKernel;

namespace {

// The portable path is always in the list, so the suite has at least one parameter on every
// machine.
std::vector<KernelPath> Paths()
{
    std::vector<KernelPath> paths{KernelPath::Portable};
    if (VectorPathAvailable())
        paths.push_back(KernelPath::Vector);
    return paths;
}

// The names become test name suffixes, which must differ within a suite; a further path would also
// read "portable" here and clash.
const char* Name(KernelPath path)
{
    return path == KernelPath::Vector ? "vector" : "portable";
}

// The kernel's text from line `first` on, in fills of at most `capacity` bytes.
std::string KernelText(const ListingIndex& index, KernelPath path, std::uint64_t first,
                       std::size_t capacity, std::uint64_t maxLines = UINT64_MAX)
{
    const SubtreeTemplates templates(index.LetterCount());
    LineKernel kernel(index, templates, path);
    kernel.Seek(first);
    std::string text;
    std::vector<char> buffer(capacity);
    std::uint64_t lines = 0;
    // Fill advances `lines` through its last argument, so each pass asks only for the lines still
    // owed: with maxLines 5 and 3 already written, the next call may write 2. The default of
    // UINT64_MAX leaves AtEnd to stop the loop.
    while (!kernel.AtEnd() && lines < maxLines) {
        const std::size_t n = kernel.Fill(buffer.data(), capacity, maxLines - lines, lines);
        // A fill that writes nothing would otherwise repeat forever; the caller's text comparison
        // then reports what is absent.
        if (n == 0)
            break;
        text.append(buffer.data(), n);
    }
    // The kernel's own position must agree with the count it reported, even when the fills split
    // the lines unevenly.
    EXPECT_EQ(kernel.NextLine(), first + lines);
    return text;
}

} // namespace

class KernelPaths : public testing::TestWithParam<KernelPath> {};

// Full buffers, buffers of one line and buffers that cut blocks at odd places.
TEST_P(KernelPaths, WritesThePlainRecursionsTextWhateverTheBufferSize)
{
    for (int n = 0; n <= 12; ++n) {
        const ListingIndex index(n);
        const std::string expected = ReferenceText(n);
        // Room for any one line: n letters, at most n - 1 pairs of brackets and the two-byte line
        // ending come to 3n bytes. For n = 12 that is 36, and the buffer has 38.
        const std::size_t longest = 3 * static_cast<std::size_t>(n) + 2;
        for (std::size_t capacity : {std::size_t{1} << 20, longest, longest + 7, std::size_t{999}})
            ASSERT_EQ(KernelText(index, GetParam(), 0, capacity), expected)
                << "n = " << n << ", capacity " << capacity;
    }
}

TEST_P(KernelPaths, StartsAtAnyLineAndStopsAfterTheLinesAskedFor)
{
    for (int n = 2; n <= 10; ++n) {
        const ListingIndex index(n);
        const std::string text = ReferenceText(n);
        for (std::uint64_t first = 0; first < index.Lines(); ++first) {
            const std::uint64_t count =
                std::min<std::uint64_t>(first % 5 + 1, index.Lines() - first);
            const std::uint64_t from = index.Offset(first);
            ASSERT_EQ(KernelText(index, GetParam(), first, 4096, count),
                      text.substr(from, index.Offset(first + count) - from))
                << "n = " << n << ", line " << first;
        }
    }
}

TEST_P(KernelPaths, RandomStartsAgreeWithTheIndex)
{
    // Up to 16 letters against every line; 100 letters has lines long enough for the vector
    // path to be the best, and more lines than 64 bits count.
    for (int n : {13, 14, 15, 16, 100}) {
        const ListingIndex index(n);
        std::mt19937_64 random(static_cast<std::uint64_t>(n));
        // Both bounds of this distribution are inclusive, hence the - 1.
        std::uniform_int_distribution<std::uint64_t> pick(0, index.Lines() - 1);
        for (int r = 0; r < 50; ++r) {
            const std::uint64_t first = pick(random);
            ListingCursor cursor(index, first, GetParam());
            // The bound is at most Lines() and is formed without first + 300, which could wrap at
            // 100 letters. With 1000 lines and first = 900 it is min(900, 700) + 300 = 1000, so
            // 100 lines are compared. It needs a listing of at least 300 lines.
            for (std::uint64_t k = first; k < std::min(first, index.Lines() - 300) + 300; ++k)
                ASSERT_EQ(cursor.Next(), index.Line(k)) << "n = " << n << ", line " << k;
        }
    }
}

TEST_P(KernelPaths, TheLargestCountStartsWithTheIndexsLines)
{
    const ListingIndex index(MaxCount);
    ListingCursor cursor(index, 0, GetParam());
    for (std::uint64_t k = 0; k < 6; ++k)
        ASSERT_EQ(cursor.Next(), index.Line(k)) << k;
}

INSTANTIATE_TEST_SUITE_P(Paths, KernelPaths, testing::ValuesIn(Paths()),
                         [](const auto& row) { return std::string(Name(row.param)); });

TEST(ReadText, AnyRangeEqualsThatOfTheText)
{
    for (int n : {2, 5, 9}) {
        const ListingIndex index(n);
        const std::string text = ReferenceText(n);
        // A step of 7 lets the ranges start at varied places within lines and line endings.
        for (std::size_t from = 0; from < text.size(); from += 7) {
            for (std::size_t length :
                 {std::size_t{1}, std::size_t{5}, std::size_t{64}, text.size()}) {
                // `length` is a copy of the list's element, so shortening it near the end of the
                // text leaves the later ranges as they were.
                length = std::min(length, text.size() - from);
                std::string out(length, '?');
                ReadText(index, from, out.data(), length);
                ASSERT_EQ(out, text.substr(from, length)) << n << " " << from << " " << length;
            }
        }
    }
}

// An index in UTF-8 counts the text's bytes in UTF-8, and the kernel's lines, the listing's own
// bytes, stay those of the same numbers; the text cannot be read there byte by byte.
TEST(Utf8Index, LinesComeFromTheirNumbersAndBytesFindTheirLines)
{
    for (const int n : {33, 60, 201}) {
        const ListingIndex index(n, ListingFormat(ListingEncoding::Utf8));
        const ListingIndex cp1251(n);
        const SubtreeTemplates templates(index.LetterCount());
        detail::LineKernel kernel(index, templates);
        std::mt19937_64 random(static_cast<std::uint64_t>(n));
        for (int i = 0; i < 20; ++i) {
            // Even the smallest count here, 33, has 3^31 lines, more than 2^40, so k and k + 1 are
            // lines at all three counts.
            const std::uint64_t k = random() % (std::uint64_t{1} << 40);
            const std::uint64_t offset = index.Offset(k);
            // An offset at the very start of a line finds that line; one byte further on, the line
            // has already begun and the next one is the answer.
            EXPECT_EQ(kernel.FirstLineFrom(offset), k) << n << " " << k;
            EXPECT_EQ(kernel.FirstLineFrom(offset + 1), k + 1);
            ListingCursor cursor(index, k);
            EXPECT_EQ(cursor.Next(), cp1251.Line(k));
        }
        char byte = 0;
        EXPECT_THROW(ReadText(index, 0, &byte, 1), std::invalid_argument);
    }
}
