/*
 * Presents a run's reached lines, followed by an optional report line, as one continuous text.
 * Lines below the reached count are computed through the index, and the report is the one piece of
 * text stored. Each query therefore first decides on which side of that boundary its line or byte
 * falls.
 */
#include "lines/ComputedListing.h"

#include "index/ListingCursor.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace combinations {

void ComputedListing::Reset(std::int32_t count)
{
    // The index comes first: a count it rejects throws before any member changes, and the
    // templates take their letter count from it.
    m_index = ListingIndex(count);
    m_templates = SubtreeTemplates(m_index.LetterCount());
    m_reached = LineCount(0);
    m_hasReport = false;
    m_report.clear();
}

void ComputedListing::SetReached(LineCount lines) noexcept
{
    m_reached = std::min(lines, LineCount(m_index.Lines()));
}

void ComputedListing::SetReport(std::string_view line)
{
    m_report.assign(line);
    m_report.append("\r\n");
    m_hasReport = true;
}

std::string_view ComputedListing::Line(LineIndex index, std::string& scratch) const
{
    if (index < m_reached) {
        m_index.Line(index.get(), scratch);
        return scratch;
    }
    // The reached count doubles as the report's line number, since numbering starts at 0.
    if (index == m_reached && m_hasReport)
        return std::string_view(m_report).substr(0, m_report.size() - 2);
    throw std::out_of_range("ComputedListing::Line: line beyond the listing");
}

ByteOffset ComputedListing::Offset(LineIndex index) const
{
    if (index <= m_reached)
        return ByteOffset(m_index.Offset(index.get()));
    // One past the report is the end of the text: with 16 bytes reached and a 3-byte report, 19.
    if (index == m_reached + LineCount(1) && m_hasReport)
        return ByteOffset(m_index.Offset(m_reached.get()) + m_report.size());
    throw std::out_of_range("ComputedListing::Offset: line beyond the listing");
}

LineIndex ComputedListing::LineAt(ByteOffset offset) const
{
    const ByteOffset enumerated(m_index.Offset(m_reached.get()));
    if (offset < enumerated)
        return LineIndex(m_index.LineAt(offset.get()));
    // The subtraction cannot wrap, as smaller offsets have already returned.
    if (m_hasReport && offset - enumerated < m_report.size())
        return EndOf(m_reached);
    throw std::out_of_range("ComputedListing::LineAt: byte beyond the listing");
}

void ComputedListing::Read(ByteOffset offset, char* out, std::size_t length) const
{
    if (length == 0)
        return;
    const ByteOffset enumerated(m_index.Offset(m_reached.get()));
    if (offset > TextBytes() || length > TextBytes() - offset)
        throw std::out_of_range("ComputedListing::Read: bytes beyond the listing");
    // With 16 bytes reached, reading 4 from offset 14 computes 2 here, which moves the offset to
    // 16, so the other 2 come from the report's start.
    if (offset < enumerated) {
        const auto n =
            static_cast<std::size_t>(std::min<std::uint64_t>(length, enumerated - offset));
        ReadText(m_index, m_templates, offset.get(), out, n);
        out += n;
        offset += n;
        length -= n;
    }
    if (length != 0)
        std::memcpy(out, m_report.data() + (offset - enumerated), length);
}

} // namespace combinations
