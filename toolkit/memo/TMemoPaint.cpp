// The memo's painting and the geometry of what it draws.
#include "toolkit/memo/TMemo.h"

#include "toolkit/memo/MemoPainter.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace combinations {

void TMemo::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QPalette& pal = palette();
    // Without focus the selection takes the palette's inactive colours.
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    detail::MemoPainter rows(painter, m_layout,
                             {pal.color(QPalette::Text), pal.color(group, QPalette::Highlight),
                              pal.color(group, QPalette::HighlightedText)});
    rows.SetSelection(m_selection.Start(), m_selection.End());
    rows.SetCaret(m_selection.Caret(), hasFocus() && m_source.Count() > 0);
    // The partly visible row at the bottom is drawn too.
    const auto capacity =
        static_cast<std::size_t>(std::ceil(viewport()->height() / m_layout.RowHeight()));
    qreal top = 0;
    // The capacity is rounded up: a view 100 px high with rows of 16 px gives 6.25, so 7 rows are
    // asked for and the last is cut by the edge.
    m_layout.ForEachVisibleRow(m_source, m_top, capacity, m_paintScratch,
                               [&](const detail::MemoRow& row, std::string_view text) {
                                   rows.PaintRow(row, text, top);
                                   top += m_layout.RowHeight();
                               });
}

TextPosition TMemo::PositionAt(QPointF point) const
{
    const std::vector<detail::MemoRow> rows = VisibleRows();
    if (rows.empty())
        return {};
    const qreal rowHeight = m_layout.RowHeight();
    // A drag can go above the view; a negative y must become 0 before the cast to an unsigned row
    // number.
    const qreal y = std::max<qreal>(0, point.y());
    // With rows of 16 px, y = 40 falls in row 2; if only two rows are visible it is held to row 1,
    // the last.
    const auto r = std::min(rows.size() - 1, static_cast<std::size_t>(y / rowHeight));
    const detail::MemoRow& row = rows[r];
    // Below the rows the answer is the end of the text only when the last visible row also ends
    // the listing. Otherwise the point counts as being on that last row, at its own x.
    if (point.y() >= static_cast<qreal>(rows.size()) * rowHeight &&
        row.line + 1 == m_source.Count() && row.lastOfLine)
        return EndPosition(m_source);
    const std::string_view line = LineText(row.line);
    const std::string_view text = line.substr(row.start, row.end - row.start);
    std::size_t offset = m_layout.HitTest(text, point.x() - TextMargin);
    // Past the end of a wrapped row the caret stays on it rather than the next row's start.
    if (!row.lastOfLine && offset == text.size() && offset > 0 &&
        (m_layout.WordWrap() || row.end == line.size()))
        --offset;
    // HitTest counts within the row, so the row's start is added back. With word wrap, a hit past
    // the end of a row [80, 160) that its line continues gives 80, is stepped back to 79 and
    // returns 159, as 160 would belong to the next row.
    return {row.line, row.start + offset};
}

QRectF TMemo::CharacterRect(TextPosition p) const
{
    const std::vector<detail::MemoRow> rows = VisibleRows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const detail::MemoRow& row = rows[r];
        // A place where two rows meet belongs to the later one: offset 80 is refused by [0, 80)
        // and taken by [80, 160). Offset 160 is taken there only if the row ends its line.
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
    // A position outside the visible rows has an empty rectangle.
    return {};
}

} // namespace combinations
