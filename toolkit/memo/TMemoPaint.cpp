// The memo's painting and the geometry of what it draws.
#include "toolkit/memo/TMemo.h"

#include "toolkit/memo/MemoPainter.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace combinations {

// Takes the rows from m_top down and hands each to MemoPainter, which is given the selection and
// the caret first. The highlight colours follow the focus, and the caret needs both the focus and
// at least one line.
void TMemo::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QPalette& pal = palette();
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    detail::MemoPainter rows(painter, m_layout,
                             {pal.color(QPalette::Text), pal.color(group, QPalette::Highlight),
                              pal.color(group, QPalette::HighlightedText)});
    rows.SetSelection(m_selection.Start(), m_selection.End());
    rows.SetCaret(m_selection.Caret(), hasFocus() && m_source.Count() > LineCount(0));
    // The partly visible row at the bottom is drawn too.
    const auto capacity =
        static_cast<std::size_t>(std::ceil(viewport()->height() / m_layout.RowHeight()));
    qreal top = 0;
    m_layout.ForEachVisibleRow(m_source, m_top, capacity, m_paintScratch,
                               [&](const detail::MemoRow& row, std::string_view text) {
                                   rows.PaintRow(row, text, top);
                                   top += m_layout.RowHeight();
                               });
}

// Turns `y` into a row by dividing by the row height, and `x` into a byte by HitTest within that
// row's text. A point above the view takes the first row, so a drag can run past the edge.
TextPosition TMemo::PositionAt(QPointF point) const
{
    const std::vector<detail::MemoRow> rows = VisibleRows();
    if (rows.empty())
        return {};
    const qreal rowHeight = m_layout.RowHeight();
    const qreal y = std::max<qreal>(0, point.y());
    const auto r = std::min(rows.size() - 1, static_cast<std::size_t>(y / rowHeight));
    const detail::MemoRow& row = rows[r];
    // Below the listing's last row the answer is the end of the text, whatever `x` is; when the
    // listing goes on below the view, the last visible row is used instead.
    if (point.y() >= static_cast<qreal>(rows.size()) * rowHeight &&
        row.line + 1 == m_source.Count().get() && row.lastOfLine)
        return EndPosition(m_source);
    const std::string_view line = LineText(row.line);
    const std::string_view text = line.substr(row.start, row.end - row.start);
    std::size_t offset = m_layout.HitTest(text, point.x() - TextMargin);
    // Past the end of a wrapped row the caret stays on it rather than the next row's start.
    if (!row.lastOfLine && offset == text.size() && offset > 0 &&
        (m_layout.WordWrap() || row.end == line.size()))
        --offset;
    // The offset so far counts from the row's start: in a wrapped row of bytes 80 to 160, a hit at
    // its end gives 80, lowered to 79, so the caret lands at 159.
    return {row.line, row.start + offset};
}

QRectF TMemo::CharacterRect(TextPosition p) const
{
    const std::vector<detail::MemoRow> rows = VisibleRows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const detail::MemoRow& row = rows[r];
        // The byte where a wrapped row ends belongs to the next row; only a line's last row also
        // holds its end, which is how an empty line is found at all.
        if (row.line != p.line || p.offset < row.start ||
            (p.offset >= row.end && !(row.lastOfLine && p.offset == row.end)))
            continue;
        const std::string_view text = LineText(row.line).substr(row.start, row.end - row.start);
        const auto before = static_cast<std::size_t>(p.offset - row.start);
        const qreal x = TextMargin + m_layout.Width(text.substr(0, before));
        // The end of a line is as wide as a space, where the line break would be drawn.
        const qreal w = before < text.size() ? m_layout.Width(text.substr(before, 1))
                                             : m_layout.Advances()[' '];
        return {x, static_cast<qreal>(r) * m_layout.RowHeight(), w, m_layout.RowHeight()};
    }
    return {};
}

QRectF TMemo::CharacterPlace(TextPosition p) const
{
    const QRectF shown = CharacterRect(p);
    if (!shown.isEmpty() || LineIndex(p.line) >= m_source.Count())
        return shown;
    const std::string_view line = LineText(p.line);
    const auto offset = static_cast<std::size_t>(std::min<std::uint64_t>(p.offset, line.size()));
    const std::size_t rowStart = m_layout.RowStartAt(line, offset);
    const qreal x = TextMargin + m_layout.Width(line.substr(rowStart, offset - rowStart));
    const qreal w =
        offset < line.size() ? m_layout.Width(line.substr(offset, 1)) : m_layout.Advances()[' '];
    // A line far from the view is one row: all of it lies there.
    const TextPosition row{p.line, NearView(p.line) ? rowStart : 0};
    // RowsBetween counts downwards in an unsigned number, so for a place above m_top the ends are
    // swapped and the sign is put on after: 3 rows of 16 above give -48.
    const qreal rows = row < m_top ? -static_cast<qreal>(RowsBetween(row, m_top))
                                   : static_cast<qreal>(RowsBetween(m_top, row));
    return {x, rows * m_layout.RowHeight(), w, m_layout.RowHeight()};
}

// How far from m_top, in lines either way, rows are counted by real wrapping; RowsBetween takes
// lines beyond that as one row each, so a distant caret does not cost a layout of every line
// between.
std::uint64_t TMemo::NearLines() const
{
    return 2 * detail::MemoTextWindow::MarginLines + static_cast<std::uint64_t>(VisibleRowCount());
}

bool TMemo::NearView(std::uint64_t line) const
{
    return (line > m_top.line ? line - m_top.line : m_top.line - line) <= NearLines();
}

// Counts the rows from `from` up to, but not including, the one that starts at `to`; `from` must
// not come after `to`.
std::uint64_t TMemo::RowsBetween(TextPosition from, TextPosition to) const
{
    std::uint64_t rows = 0;
    for (std::uint64_t line = from.line; line <= to.line; ++line) {
        const std::size_t start = line == from.line ? static_cast<std::size_t>(from.offset) : 0;
        const std::size_t end = line == to.line ? static_cast<std::size_t>(to.offset) : SIZE_MAX;
        if (start >= end)
            continue;
        if (!NearView(line)) {
            // Far lines are a row each, up to the first near one or `to`, whose row (at its
            // start, for a far `to`) is not counted.
            const std::uint64_t runEnd =
                line < m_top.line ? std::min(to.line, m_top.line - NearLines()) : to.line;
            rows += std::max<std::uint64_t>(runEnd - line, 1);
            line = std::max(runEnd, line + 1) - 1;
            continue;
        }
        m_layout.ForEachRow(LineText(line), start, SIZE_MAX,
                            [&](std::size_t, std::size_t rowEnd, bool) {
                                // With rows ending at 80, 160 and 200 and `end` at 160, the count
                                // stops after the second.
                                ++rows;
                                return rowEnd < end;
                            });
    }
    return rows;
}

} // namespace combinations
