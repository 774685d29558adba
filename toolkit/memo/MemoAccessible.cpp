/*
 * Answers a screen reader's questions about the memo as one text and carries out its requests.
 * Offsets count characters from the start of the notifier's window of lines, not of the listing,
 * so an offset means something only together with that window. Questions about the text, caret and
 * selection are answered from the state the notifier keeps, those about places on the screen with
 * the TMemo's help. Requests to select, move or scroll turn offsets into TextPositions through the
 * window and then call the TMemo.
 */
#include "toolkit/memo/MemoAccessible.h"

#include "toolkit/memo/MemoAccessNotifier.h"
#include "toolkit/memo/TMemo.h"
#include "toolkit/memo/TextBoundaries.h"

#include <QScrollBar>
#include <algorithm>

namespace combinations::detail {

MemoAccessible::MemoAccessible(TMemo* memo) : QAccessibleWidget(memo, QAccessible::EditableText) {}

TMemo* MemoAccessible::Memo() const
{
    return static_cast<TMemo*>(widget());
}

QAccessible::State MemoAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    // Set over the base state because the role given at construction is EditableText: these flags
    // tell a reader that the text can be read and selected but not typed into.
    s.readOnly = true;
    s.editable = false;
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

void* MemoAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The Text interface is a second base, at another address than the widget base, so the pointer
    // must be adjusted before it becomes a void*; a plain `this` would lead the caller to the
    // wrong base.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void MemoAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    const detail::MemoAccessNotifier& access = Memo()->AccessNotifier();
    // There is one selection at most, index 0; another index or an empty selection gives the empty
    // range 0, 0.
    if (selectionIndex != 0 || access.SelectionStart() == access.SelectionEnd()) {
        *startOffset = *endOffset = 0;
        return;
    }
    *startOffset = access.SelectionStart();
    *endOffset = access.SelectionEnd();
}

int MemoAccessible::selectionCount() const
{
    const detail::MemoAccessNotifier& access = Memo()->AccessNotifier();
    return access.SelectionStart() == access.SelectionEnd() ? 0 : 1;
}

void MemoAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void MemoAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        Memo()->SetSelection(Memo()->Caret(), Memo()->Caret());
}

void MemoAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    const detail::MemoAccessNotifier& access = Memo()->AccessNotifier();
    const LineSource& source = Memo()->Source();
    // A negative offset counts as 0; cast as it is, -1 would become the largest 64-bit number.
    const auto at = [&](int offset) {
        return access.Window().PositionOf(source, static_cast<std::uint64_t>(std::max(0, offset)));
    };
    Memo()->SetSelection(at(startOffset), at(endOffset));
}

int MemoAccessible::cursorPosition() const
{
    return Memo()->AccessNotifier().CaretOffset();
}

void MemoAccessible::setCursorPosition(int position)
{
    const LineSource& source = Memo()->Source();
    Memo()->MoveCaret(Memo()->AccessNotifier().Window().PositionOf(
                          source, static_cast<std::uint64_t>(std::max(0, position))),
                      false);
}

QString MemoAccessible::text(int startOffset, int endOffset) const
{
    const QString& text = Memo()->AccessNotifier().Text();
    // `from` is clamped first, as it is the lower bound for `to`. With 10 characters, (-3, 4)
    // gives the first four, (7, -1) the last three and (8, 3) an empty string.
    const qsizetype from = std::clamp<qsizetype>(startOffset, 0, text.size());
    const qsizetype to =
        endOffset < 0 ? text.size() : std::clamp<qsizetype>(endOffset, from, text.size());
    return text.mid(from, to - from);
}

int MemoAccessible::characterCount() const
{
    return static_cast<int>(Memo()->AccessNotifier().Text().size());
}

QString MemoAccessible::SpanText(const std::optional<TextSpan>& span, int* startOffset,
                                 int* endOffset) const
{
    if (!span) {
        *startOffset = *endOffset = -1;
        return {};
    }
    *startOffset = span->start;
    *endOffset = span->end;
    return text(span->start, span->end);
}

QString MemoAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                     int* startOffset, int* endOffset) const
{
    return SpanText(SpanAt(Memo()->AccessNotifier().Text(), offset, boundaryType), startOffset,
                    endOffset);
}

QString MemoAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int* startOffset, int* endOffset) const
{
    return SpanText(SpanBefore(Memo()->AccessNotifier().Text(), offset, boundaryType), startOffset,
                    endOffset);
}

QString MemoAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                        int* startOffset, int* endOffset) const
{
    return SpanText(SpanAfter(Memo()->AccessNotifier().Text(), offset, boundaryType), startOffset,
                    endOffset);
}

QRect MemoAccessible::characterRect(int offset) const
{
    TMemo* memo = Memo();
    const TextPosition p = memo->AccessNotifier().Window().PositionOf(
        memo->Source(), static_cast<std::uint64_t>(std::max(0, offset)));
    // Out of sight a character is where it would be, off the view: readers look for the first
    // and last characters in view by their places.
    const QRectF rect = memo->CharacterPlace(p);
    if (rect.isEmpty())
        return {};
    // Rounded outwards to whole pixels, so that the rectangle covers the whole character, then
    // moved from viewport to screen coordinates.
    const QRect inViewport = rect.toAlignedRect();
    return {memo->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size()};
}

int MemoAccessible::offsetAtPoint(const QPoint& point) const
{
    TMemo* memo = Memo();
    const QPoint inViewport = memo->viewport()->mapFromGlobal(point);
    if (!memo->viewport()->rect().contains(inViewport))
        return -1;
    const detail::MemoAccessNotifier& access = memo->AccessNotifier();
    const TextPosition p = memo->PositionAt(inViewport);
    // A position outside the window has no offset to give; one exactly at the window's end is
    // still accepted.
    if (p < access.Window().start || access.Window().end < p)
        return -1;
    return static_cast<int>(access.Window().OffsetOf(memo->Source(), p));
}

void MemoAccessible::scrollToSubstring(int startIndex, int /*endIndex*/)
{
    TMemo* memo = Memo();
    const TextPosition p = memo->AccessNotifier().Window().PositionOf(
        memo->Source(), static_cast<std::uint64_t>(std::max(0, startIndex)));
    // Only the start of the substring decides what is shown; its end is ignored.
    memo->ShowPosition(p);
}

QString MemoAccessible::attributes(int /*offset*/, int* startOffset, int* endOffset) const
{
    // One font and colour throughout.
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

} // namespace combinations::detail
