#include "toolkit/memo/MemoPainter.h"

#include "toolkit/memo/TMemo.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>

namespace combinations {

MemoPainter::MemoPainter(QPainter& painter, const MemoLayout& layout, Colors colors)
    : m_painter(painter), m_layout(layout), m_colors(std::move(colors))
{
    m_painter.setFont(layout.DrawFont());
}

void MemoPainter::SetSelection(TextPosition start, TextPosition end) noexcept
{
    m_selStart = start;
    m_selEnd = end;
}

void MemoPainter::SetCaret(TextPosition caret, bool shown) noexcept
{
    m_caret = caret;
    m_caretShown = shown;
}

void MemoPainter::DrawPart(std::string_view bytes, qreal& x, qreal top, bool selected)
{
    if (bytes.empty())
        return;
    const qreal w = m_layout.Width(bytes);
    if (selected)
        m_painter.fillRect(QRectF(x, top, w, m_layout.RowHeight()), m_colors.highlight);
    m_painter.setPen(selected ? m_colors.highlightedText : m_colors.text);
    MemoLayout::Glyphs(bytes, m_glyphs);
    m_painter.drawText(QPointF(x, top + m_layout.Ascent()), m_glyphs);
    x += w;
}

void MemoPainter::PaintRow(const MemoRow& row, std::string_view lineText, qreal top)
{
    const std::string_view text = lineText.substr(row.start, row.end - row.start);
    // The selected part of this row, in offsets of the row's line.
    std::uint64_t lo = row.end;
    std::uint64_t hi = row.end;
    bool breakSelected = false;
    if (m_selStart != m_selEnd && row.line >= m_selStart.line && row.line <= m_selEnd.line) {
        lo = row.line == m_selStart.line ? m_selStart.offset : 0;
        hi = row.line == m_selEnd.line ? m_selEnd.offset : UINT64_MAX;
        breakSelected = row.lastOfLine && row.line < m_selEnd.line;
        lo = std::clamp<std::uint64_t>(lo, row.start, row.end);
        hi = std::clamp<std::uint64_t>(hi, row.start, row.end);
    }
    const auto a = static_cast<std::size_t>(lo - row.start);
    const auto b = static_cast<std::size_t>(std::max(hi, lo) - row.start);
    qreal x = MemoLayout::TextMargin;
    DrawPart(text.substr(0, a), x, top, false);
    DrawPart(text.substr(a, b - a), x, top, true);
    DrawPart(text.substr(b), x, top, false);
    if (breakSelected) // the line break is selected: a space's width of it shows that
        m_painter.fillRect(QRectF(x, top, m_layout.Advances()[' '], m_layout.RowHeight()),
                           m_colors.highlight);
    if (m_caretShown && row.line == m_caret.line && m_caret.offset >= row.start &&
        (m_caret.offset < row.end || (row.lastOfLine && m_caret.offset == row.end))) {
        const qreal cx =
            MemoLayout::TextMargin +
            m_layout.Width(text.substr(0, static_cast<std::size_t>(m_caret.offset - row.start)));
        m_painter.fillRect(QRectF(std::floor(cx), top, 1, m_layout.RowHeight()), m_colors.text);
    }
}

// The view's painting and the geometry of what it draws.

void TMemo::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QPalette& pal = palette();
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    MemoPainter rows(painter, m_layout,
                     {pal.color(QPalette::Text), pal.color(group, QPalette::Highlight),
                      pal.color(group, QPalette::HighlightedText)});
    rows.SetSelection(m_selection.Start(), m_selection.End());
    rows.SetCaret(m_selection.Caret(), hasFocus() && m_lines.Count() > 0);
    // The partly visible row at the bottom is drawn too.
    const auto capacity =
        static_cast<std::size_t>(std::ceil(viewport()->height() / m_layout.RowHeight()));
    qreal top = 0;
    m_layout.ForEachVisibleRow(m_lines.Source(), m_top, capacity, m_paintScratch,
                               [&](const MemoRow& row, std::string_view text) {
                                   rows.PaintRow(row, text, top);
                                   top += m_layout.RowHeight();
                               });
}

TextPosition TMemo::PositionAt(QPointF point) const
{
    const std::vector<MemoRow> rows = VisibleRows();
    if (rows.empty())
        return {};
    const qreal rowHeight = m_layout.RowHeight();
    const qreal y = std::max<qreal>(0, point.y());
    const auto r = std::min(rows.size() - 1, static_cast<std::size_t>(y / rowHeight));
    const MemoRow& row = rows[r];
    if (point.y() >= static_cast<qreal>(rows.size()) * rowHeight &&
        row.line + 1 == m_lines.Count() && row.lastOfLine)
        return EndPosition(m_lines.Source());
    const std::string_view line = LineText(row.line);
    const std::string_view text = line.substr(row.start, row.end - row.start);
    std::size_t offset = m_layout.HitTest(text, point.x() - TextMargin);
    // Past the end of a wrapped row the caret stays on it rather than the next row's start.
    if (!row.lastOfLine && offset == text.size() && offset > 0 &&
        (m_layout.WordWrap() || row.end == line.size()))
        --offset;
    return {row.line, row.start + offset};
}

QRectF TMemo::CharacterRect(TextPosition p) const
{
    const std::vector<MemoRow> rows = VisibleRows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const MemoRow& row = rows[r];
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

} // namespace combinations
