#pragma once

#include "lines/LineSource.h"
#include "toolkit/memo/TextPosition.h"

#include <QFont>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace combinations {

// Width in pixels of each byte as the memo draws it.
using AdvanceTable = std::array<qreal, 256>;

// One row as the memo shows it: bytes start .. end of a line.
struct MemoRow {
    std::uint64_t line = 0;
    std::size_t start = 0;
    std::size_t end = 0;
    bool lastOfLine = true;
};

} // namespace combinations

namespace combinations::detail {

using combinations::AdvanceTable;
using combinations::MemoRow;

// Where the row that starts at byte `start` of `line` ends (exclusive) when rows are at most
// `width` wide: after the last space that fits, else after the last byte that fits; a space
// that does not fit hangs at the end of the row rather than starting the next one. A row
// always takes at least one byte, so a width narrower than one character gives one byte a row.
std::size_t NextRowEnd(std::string_view line, std::size_t start, const AdvanceTable& advance,
                       qreal width);

// The ends of the first rows of `line` (at most maxRows of them; an empty line is one empty
// row). The work is proportional to the rows returned, never to the whole line.
std::vector<std::size_t> WrapRows(std::string_view line, const AdvanceTable& advance, qreal width,
                                  std::size_t maxRows);

// The byte offset in `row` nearest to x (0 .. row.size()): a click on the right half of a
// character lands after it.
std::size_t HitTestRow(std::string_view row, const AdvanceTable& advance, qreal x);

// How the memo lays lines out in rows: the width of each byte, the row height, wrapping and
// hit testing. It knows no widget; the view gives it the font and the width.
class MemoLayout {
public:
    // Pixels between the viewport's left edge and the text.
    static constexpr int TextMargin = 3;

    // Takes the metrics of `font` without kerning or shaping, as the text is drawn.
    void SetFont(const QFont& font);
    // Metrics given outright, for tests.
    void SetMetrics(const AdvanceTable& advance, qreal rowHeight, qreal ascent);
    void SetViewportWidth(int width);
    // The width rows wrap at, given outright, for tests.
    void SetWrapWidth(qreal width) noexcept { m_wrapWidth = m_clipWidth = width; }
    void SetWordWrap(bool on) noexcept { m_wordWrap = on; }

    const QFont& DrawFont() const noexcept { return m_drawFont; }
    const AdvanceTable& Advances() const noexcept { return m_advance; }
    qreal RowHeight() const noexcept { return m_rowHeight; }
    qreal Ascent() const noexcept { return m_ascent; }
    bool WordWrap() const noexcept { return m_wordWrap; }
    qreal WrapWidth() const noexcept { return m_wrapWidth; }

    // The rows of `line` from the row that starts at byte `from` on, at most maxRows of them;
    // visit(start, end, last) is called for each and may return false to stop. Returns how
    // many rows were visited. This is the one loop that wraps rows.
    template <class Visit>
    std::size_t ForEachRow(std::string_view line, std::size_t from, std::size_t maxRows,
                           Visit&& visit) const;

    std::size_t RowsOfLine(std::string_view line, std::size_t maxRows) const;
    // The start of the row of `line` that holds byte `offset`; an offset at the end of a
    // wrapped row belongs to the next row.
    std::size_t RowStartAt(std::string_view line, std::size_t offset) const;

    // The rows in sight from `top` (a line and the start of its first row shown) on, at most
    // maxRows; visit(row, lineText) gets each row with its line's bytes.
    template <class Visit>
    void ForEachVisibleRow(const LineSource& source, TextPosition top, std::size_t maxRows,
                           std::string& scratch, Visit&& visit) const;
    std::vector<MemoRow> VisibleRows(const LineSource& source, TextPosition top,
                                     std::size_t maxRows, std::string& scratch) const;

    // The top that shows the end of `line` in the last of `capacity` rows, with as many rows
    // above it as fit; the top row may be a later row of a line taller than the rest.
    TextPosition TopShowingEnd(const LineSource& source, std::uint64_t line, std::size_t capacity,
                               std::string& scratch) const;

    std::size_t HitTest(std::string_view row, qreal x) const
    {
        return HitTestRow(row, m_advance, x);
    }
    qreal Width(std::string_view bytes) const;
    // `bytes` as the glyphs they are drawn with, into `out`.
    static void Glyphs(std::string_view bytes, QString& out);

private:
    QFont m_drawFont;
    AdvanceTable m_advance{};
    qreal m_rowHeight = 1;
    qreal m_ascent = 0;
    qreal m_wrapWidth = 1;
    qreal m_clipWidth = 1;
    bool m_wordWrap = true;
};

namespace MemoLayoutDetail {
// The bytes of `line` that show at least in part in `width`, for a line that is not wrapped.
std::size_t ShownBytes(std::string_view line, const AdvanceTable& advance, qreal width);
} // namespace MemoLayoutDetail

template <class Visit>
std::size_t MemoLayout::ForEachRow(std::string_view line, std::size_t from, std::size_t maxRows,
                                   Visit&& visit) const
{
    if (maxRows == 0)
        return 0;
    if (!m_wordWrap) {
        const std::size_t end = MemoLayoutDetail::ShownBytes(line, m_advance, m_clipWidth);
        visit(std::size_t{0}, end, end >= line.size());
        return 1;
    }
    std::size_t rows = 0;
    std::size_t start = from;
    do {
        const std::size_t end = NextRowEnd(line, start, m_advance, m_wrapWidth);
        ++rows;
        if (!visit(start, end, end >= line.size()))
            break;
        start = end;
    } while (start < line.size() && rows < maxRows);
    return rows;
}

template <class Visit>
void MemoLayout::ForEachVisibleRow(const LineSource& source, TextPosition top, std::size_t maxRows,
                                   std::string& scratch, Visit&& visit) const
{
    const std::uint64_t count = source.Count().get();
    std::size_t rows = 0;
    std::size_t from = static_cast<std::size_t>(top.offset);
    for (std::uint64_t line = top.line; line < count && rows < maxRows; ++line, from = 0) {
        const std::string_view text = source.Line(LineIndex(line), scratch);
        rows += ForEachRow(text, from, maxRows - rows,
                           [&](std::size_t start, std::size_t end, bool last) {
                               visit(MemoRow{line, start, end, last}, text);
                               return true;
                           });
    }
}

} // namespace combinations::detail
