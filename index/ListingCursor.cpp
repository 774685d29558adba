/*
 * Produces a listing's lines in order, or any byte range of its text, computing both on demand.
 * The cursor seeks its kernel once, then refills a buffer batch by batch and hands out views into
 * it. ReadText finds the line holding the first byte, seeks a kernel of its own there and writes
 * forward from it.
 */
#include "index/ListingCursor.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace combinations {

// The buffer holds at least the longest line, so a refill that makes no line means the end of the
// listing, which is how Next() reads it.
ListingCursor::ListingCursor(const ListingIndex& index, std::uint64_t first, KernelPath path)
    : m_templates(index.LetterCount()), m_kernel(index, m_templates, path),
      m_capacity(std::max(BatchBytes, m_kernel.LongestLine())), m_buffer(new char[m_capacity]),
      m_ends(new std::size_t[BatchLines])
{
    m_kernel.Seek(first);
}

std::string_view ListingCursor::Next()
{
    if (m_taken == m_batch) {
        std::uint64_t lines = 0;
        m_kernel.Fill(m_buffer.get(), m_capacity, BatchLines, lines, m_ends.get());
        if (lines == 0)
            throw std::out_of_range("ListingCursor::Next: past the last line");
        m_batch = static_cast<std::size_t>(lines);
        m_taken = 0;
    }
    // Ends count the CR LF: with ends 7 and 16, the second line starts at 7 and has 16 - 7 - 2 = 7
    // characters.
    const std::size_t start = m_taken == 0 ? 0 : m_ends[m_taken - 1];
    const std::size_t end = m_ends[m_taken++];
    return {m_buffer.get() + start, end - start - 2};
}

void ReadText(const ListingIndex& index, std::uint64_t offset, char* out, std::size_t length,
              KernelPath path)
{
    if (length != 0)
        ReadText(index, SubtreeTemplates(index.LetterCount()), offset, out, length, path);
}

void ReadText(const ListingIndex& index, const SubtreeTemplates& templates, std::uint64_t offset,
              char* out, std::size_t length, KernelPath path)
{
    if (length == 0)
        return;
    if (!index.Format().SingleByte())
        throw std::invalid_argument("ReadText: the index's format is not the listing's own bytes");
    // Compared by subtraction because offset + length could wrap past 64 bits.
    if (offset >= index.TextBytes() || length > index.TextBytes() - offset)
        throw std::out_of_range("ReadText: bytes beyond the listing");
    detail::LineKernel kernel(index, templates, path);
    const CallNode at = index.PathAt(offset).back();
    kernel.Seek(at.line);

    // Whole lines go straight to `out`; a line cut by either end of the range goes through
    // a buffer of one line.
    std::unique_ptr<char[]> one;
    std::uint64_t lines = 0;
    auto partial = [&](std::size_t skip) {
        if (!one)
            one.reset(new char[kernel.LongestLine()]);
        const std::size_t n = kernel.Fill(one.get(), kernel.LongestLine(), 1, lines);
        const std::size_t take = std::min(length, n - skip);
        std::memcpy(out, one.get() + skip, take);
        out += take;
        length -= take;
    };
    // For 3 letters the lines take 7, 9 and 9 bytes. Reading 10 bytes from offset 9 skips 2 bytes
    // of the second line, takes its other 7, then cuts 3 from the third.
    if (offset != at.offset)
        partial(static_cast<std::size_t>(offset - at.offset));
    while (length != 0) {
        const std::size_t n = kernel.Fill(out, length, UINT64_MAX, lines);
        out += n;
        length -= n;
        if (length != 0)
            partial(0);
    }
}

} // namespace combinations
