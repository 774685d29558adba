/*
 * Joins a computed run and a store of added lines into one listing. Line numbers and byte offsets
 * below the run's end go to the run; the rest are rebased by Reached() or RunBytes() and go to the
 * store. A copy keeps the same two parts, so both read through ReadAcross.
 */
#include "lines/ListingLines.h"

#include <algorithm>
#include <cstring>

namespace combinations {

void ListingLines::Clear() noexcept
{
    // Keeps the run's index, unlike StartRun, which replaces it.
    m_run.SetReached(0);
    m_added.Clear();
}

void ListingLines::StartRun(std::int32_t count)
{
    m_run.Reset(count);
    m_added.Clear();
}

void ListingLines::AddReached(std::uint64_t lines) noexcept
{
    // Once a line is added the boundary stays put, since moving it would renumber the added lines.
    if (m_added.Count() == 0)
        m_run.AddReached(lines);
}

std::string_view ListingLines::Line(std::uint64_t index, std::string& scratch) const
{
    if (index < Reached())
        return m_run.Line(index, scratch);
    return m_added.Line(index - Reached());
}

std::uint64_t ListingLines::Offset(std::uint64_t index) const
{
    if (index <= Reached())
        return m_run.Offset(index);
    return RunBytes() + m_added.Offset(index - Reached());
}

std::uint64_t ListingLines::LineAt(std::uint64_t offset) const
{
    const std::uint64_t runBytes = RunBytes();
    if (offset < runBytes)
        return m_run.LineAt(offset);
    return Reached() + m_added.LineAt(offset - runBytes);
}

namespace {

// The text of the run's `runBytes` bytes followed by the `added` lines.
void ReadAcross(const ComputedListing& run, std::uint64_t runBytes, std::string_view added,
                std::uint64_t offset, char* out, std::size_t length)
{
    // A range across the boundary is split, and the second part then starts at byte 0 of the added
    // text.
    if (offset < runBytes) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(length, runBytes - offset));
        run.Read(offset, out, n);
        out += n;
        offset += n;
        length -= n;
    }
    if (length != 0)
        std::memcpy(out, added.data() + (offset - runBytes), length);
}

} // namespace

void ListingLines::Read(std::uint64_t offset, char* out, std::size_t length) const
{
    ReadAcross(m_run, RunBytes(), m_added.Text(), offset, out, length);
}

ListingCopy::ListingCopy(const ListingLines& lines)
    : m_run(static_cast<std::int32_t>(lines.m_run.Index().LetterCount())),
      m_runBytes(lines.RunBytes()), m_added(lines.m_added.Text())
{
    // Must match the prefix that m_runBytes measures; with fewer lines, run.Read would throw.
    m_run.SetReached(lines.Reached());
}

void ListingCopy::Read(std::uint64_t offset, char* out, std::size_t length) const
{
    ReadAcross(m_run, m_runBytes, m_added, offset, out, length);
}

} // namespace combinations
