#pragma once

#include "toolkit/memo/MemoLayout.h"
#include "toolkit/memo/TextPosition.h"

#include <QColor>
#include <QString>
#include <string_view>

class QPainter;

namespace combinations::detail {

// Draws the memo's rows one at a time: the text, the selected part on the highlight, the
// selected line break as a space's width of highlight, and the caret.
class MemoPainter {
public:
    struct Colors {
        QColor text;
        QColor highlight;
        QColor highlightedText;
    };

    MemoPainter(QPainter& painter, const MemoLayout& layout, Colors colors);

    // What is selected (start == end: nothing) and where the caret is (shown or not).
    void SetSelection(TextPosition start, TextPosition end) noexcept;
    void SetCaret(TextPosition caret, bool shown) noexcept;

    // Row `row` of `lineText`, its top at `top` pixels.
    void PaintRow(const MemoRow& row, std::string_view lineText, qreal top);

private:
    void DrawPart(std::string_view bytes, qreal& x, qreal top, bool selected);

    QPainter& m_painter;
    const MemoLayout& m_layout;
    Colors m_colors;
    TextPosition m_selStart;
    TextPosition m_selEnd;
    TextPosition m_caret;
    bool m_caretShown = false;
    QString m_glyphs; // reused from row to row
};

} // namespace combinations::detail
