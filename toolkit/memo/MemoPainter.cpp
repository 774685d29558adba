/*
 * Paints the memo a row at a time: the text before, inside and after the selection, then a strip
 * for a selected line break, then the caret. SetSelection and SetCaret store what PaintRow reads,
 * so they come before the rows they should affect. Widths and glyphs come from MemoLayout, which
 * keeps the drawing in step with its wrapping and hit testing.
 */
#include "toolkit/memo/MemoPainter.h"

#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>

namespace combinations::detail {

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

// Moves `x` past what it drew, so successive calls join up.
void MemoPainter::DrawPart(std::string_view bytes, qreal& x, qreal top, bool selected)
{
    if (bytes.empty())
        return;
    const qreal w = m_layout.Width(bytes);
    // The background goes first, or it would cover the glyphs.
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
    // Starting both at row.end makes an unselected row come out as one plain part and two empty
    // ones.
    std::uint64_t hi = row.end;
    bool breakSelected = false;
    if (m_selStart != m_selEnd && row.line >= m_selStart.line && row.line <= m_selEnd.line) {
        lo = row.line == m_selStart.line ? m_selStart.offset : 0;
        hi = row.line == m_selEnd.line ? m_selEnd.offset : UINT64_MAX;
        breakSelected = row.lastOfLine && row.line < m_selEnd.line;
        lo = std::clamp<std::uint64_t>(lo, row.start, row.end);
        hi = std::clamp<std::uint64_t>(hi, row.start, row.end);
    }
    // For a row 10 .. 20 with the selection running from offset 14 into a later line, a = 4 and b
    // = 10.
    const auto a = static_cast<std::size_t>(lo - row.start);
    // Keeps b from falling below a, so that b - a cannot wrap around.
    const auto b = static_cast<std::size_t>(std::max(hi, lo) - row.start);
    qreal x = MemoLayout::TextMargin;
    DrawPart(text.substr(0, a), x, top, false);
    DrawPart(text.substr(a, b - a), x, top, true);
    DrawPart(text.substr(b), x, top, false);
    if (breakSelected) // the line break is selected: a space's width of it shows that
        m_painter.fillRect(QRectF(x, top, m_layout.Advances()[' '], m_layout.RowHeight()),
                           m_colors.highlight);
    // An offset where a wrapped row ends belongs to the next row, so the caret is drawn once; only
    // a line's last row also takes its end.
    if (m_caretShown && row.line == m_caret.line && m_caret.offset >= row.start &&
        (m_caret.offset < row.end || (row.lastOfLine && m_caret.offset == row.end))) {
        const qreal cx =
            MemoLayout::TextMargin +
            m_layout.Width(text.substr(0, static_cast<std::size_t>(m_caret.offset - row.start)));
        m_painter.fillRect(QRectF(std::floor(cx), top, 1, m_layout.RowHeight()), m_colors.text);
    }
}

} // namespace combinations::detail
