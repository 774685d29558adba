// The memo's keyboard and mouse input.
#include "toolkit/memo/TMemo.h"

#include "toolkit/memo/WordMoves.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimerEvent>
#include <algorithm>
#include <cmath>

namespace combinations {

bool TMemo::event(QEvent* event)
{
    // Qt hands a shortcut's press to no screen reader, and Orca tells a copy ("Copied
    // selection to clipboard") or a select-all ("entire document selected") by the key that
    // did it: so these keys come as presses, to keyPressEvent, and their actions do the same.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// Most keys work on `c`, a copy of the caret: the switch sets its new place and MoveCaret at the
// end applies it, extending the selection when Shift is held.
void TMemo::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        m_copyAction->trigger();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        m_selectAllAction->trigger();
        return;
    }
    // Shift+F10 opens the context menu as the Menu key does: Qt sends the same event for it.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        // The rectangle comes in the memo's own coordinates, so its centre serves as the event's
        // position and, mapped, as the global point where contextMenuEvent opens the menu.
        const QPoint at = inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, mapToGlobal(at),
                               event->modifiers());
        QCoreApplication::sendEvent(this, &menu);
        return;
    }
    const LineSource& source = m_source;
    const std::uint64_t count = source.Count().get();
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Below, `count - 1` is taken as the last line; with no lines it would wrap around to a huge
    // number.
    if (count == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // A page moves the view and the caret: readers hear of it once.
    const ReaderBatch batch(*this);
    TextPosition c = Caret();
    const auto lineSize = [&source](std::uint64_t line) { return LineLength(source, line); };
    const auto page = static_cast<std::uint64_t>(LinesPerPage());
    switch (event->key()) {
    case Qt::Key_Left:
        if (c.offset > 0)
            c.offset = ctrl ? detail::PreviousWordStop(LineText(c.line), c.offset) : c.offset - 1;
        else if (c.line > 0)
            c = {c.line - 1, lineSize(c.line - 1)};
        break;
    case Qt::Key_Right:
        if (c.offset < lineSize(c.line))
            c.offset = ctrl ? detail::NextWordStop(LineText(c.line), c.offset) : c.offset + 1;
        else if (c.line + 1 < count)
            c = {c.line + 1, 0};
        break;
    case Qt::Key_Up:
        if (ctrl) { // scrolls the view only
            // The test comes before the subtraction because line numbers are unsigned. Returning
            // here skips MoveCaret, whose EnsureCaretVisible could scroll the view back to the
            // caret.
            SetTopLine(m_top.line > 0 ? m_top.line - 1 : 0);
            return;
        }
        if (c.line > 0)
            c = {c.line - 1, c.offset};
        break;
    case Qt::Key_Down:
        if (ctrl) {
            SetTopLine(m_top.line + 1);
            return;
        }
        if (c.line + 1 < count)
            c = {c.line + 1, c.offset};
        break;
    case Qt::Key_PageUp:
        c.line = c.line > page ? c.line - page : 0;
        SetTopLine(m_top.line > page ? m_top.line - page : 0);
        break;
    case Qt::Key_PageDown:
        c.line = std::min(c.line + page, count - 1);
        SetTopLine(m_top.line + page);
        break;
    case Qt::Key_Home:
        c = ctrl ? TextPosition{} : TextPosition{c.line, 0};
        break;
    case Qt::Key_End:
        c = ctrl ? EndPosition(source) : TextPosition{c.line, lineSize(c.line)};
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    MoveCaret(c, extend);
}

QVariant TMemo::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query != Qt::ImCursorRectangle)
        return QAbstractScrollArea::inputMethodQuery(query);
    // The caret's row, one pixel wide; a caret out of sight is taken to the nearest edge of
    // the viewport, so that the menu stays over the listing.
    const QRect view = viewport()->rect();
    const QRectF at = CharacterPlace(Caret());
    const int height = static_cast<int>(std::ceil(m_layout.RowHeight()));
    QRect caret(at.toAlignedRect().topLeft(), QSize(1, height));
    // In a viewport 300 high with rows of 17, bottom() is 299, so a caret below the view is taken
    // to 282 and one above it to 0. The inner max keeps the bounds in order when the viewport is
    // lower than a row, as std::clamp needs. An empty rectangle, which an empty listing gives, is
    // moved the same way.
    if (at.isEmpty() || !view.intersects(caret))
        caret.moveTo(
            std::clamp(caret.x(), view.left(), view.right()),
            std::clamp(caret.y(), view.top(), std::max(view.top(), view.bottom() - height)));
    return QRect(viewport()->mapTo(this, caret.topLeft()), caret.size());
}

void TMemo::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    // The selection is moved directly rather than through TMemo::MoveCaret, so a click does not
    // scroll the view under the pointer.
    m_selection.MoveCaret(m_source, PositionAt(event->position()), extend);
    m_dragging = true;
    SelectionChanged();
}

void TMemo::DragTo(QPointF point)
{
    m_selection.MoveCaret(m_source, PositionAt(point), true);
    SelectionChanged();
}

void TMemo::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    // Kept for timerEvent, which goes on extending the selection to this point while the pointer
    // rests outside and sends no moves.
    m_dragPoint = event->position();
    const bool outside = m_dragPoint.y() < 0 || m_dragPoint.y() >= viewport()->height();
    // Starting a running timer begins its interval again, so without the isActive test a pointer
    // moving steadily outside would keep putting off the scroll.
    if (outside && !m_dragTimer.isActive())
        m_dragTimer.start(50, this);
    else if (!outside)
        m_dragTimer.stop();
    DragTo(m_dragPoint);
}

void TMemo::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_paintTimer.timerId()) {
        m_paintTimer.stop();
        viewport()->update();
        return;
    }
    if (event->timerId() == m_barTimer.timerId()) {
        m_barShown.start();
        ShowScrollBar();
        return;
    }
    if (event->timerId() != m_dragTimer.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    const ReaderBatch batch(*this);
    // mouseMoveEvent stops the timer once the pointer is back inside, so a `y` that is not
    // negative means below the view. DragTo comes after the scroll so that the point is read
    // against the rows now in view.
    if (m_dragPoint.y() < 0)
        SetTopLine(m_top.line > 0 ? m_top.line - 1 : 0);
    else
        SetTopLine(m_top.line + 1);
    DragTo(m_dragPoint);
}

void TMemo::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        m_dragTimer.stop();
        // A plain click selects nothing and leaves the primary selection as it was. A drag offers
        // its text only here, at its end, since each offer builds the selected text anew.
        if (HasSelection())
            OfferPrimarySelection();
        event->accept();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void TMemo::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_source.Count() == LineCount(0))
        return;
    const TextPosition p = PositionAt(event->position());
    // The whole line is taken, without its CR LF, even where it wraps over several rows.
    SetSelection({p.line, 0}, {p.line, LineLength(m_source, p.line)});
    OfferPrimarySelection();
}

} // namespace combinations
