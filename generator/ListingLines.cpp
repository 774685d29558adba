/*
 * Presents a run's lines and the lines added after them as one listing: indices and offsets below
 * the run's totals go to m_run, the others to m_added with those totals subtracted.
 */
#include "ListingLines.h"

#include <algorithm>
#include <cstring>

void ListingLines::Clear() noexcept
{
    m_run.SetReached(0);
    m_added.Clear();
}

void ListingLines::StartRun(std::int32_t count)
{
    m_run.Reset(count);
    m_added.Clear();
}

// Once a line has been added the run's reach stays fixed, since a larger Reached() would shift the
// index and offset of every added line.
void ListingLines::AddReached(std::uint64_t lines) noexcept
{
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

void ListingLines::Read(std::uint64_t offset, char* out, std::size_t length) const
{
    const std::uint64_t runBytes = RunBytes();
    if (offset < runBytes) {
        // With 100 run bytes, a read of 30 from offset 90 takes 10 here and the other 20 from the
        // start of the added text.
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(length, runBytes - offset));
        m_run.Read(offset, out, n);
        out += n;
        offset += n;
        length -= n;
    }
    if (length != 0)
        std::memcpy(out, m_added.Text().data() + (offset - runBytes), length);
}
