/*
 * Answers a screen reader's questions about a QLineEdit straight from the widget and keeps no copy
 * of its text, caret or selection. Questions about text by offset pass through Resolved, then a
 * TextBoundaries search, then SpanText, which fills in the bounds and fetches the words through
 * text(). Readable gates these paths, so a field that hides its input gives out neither its text
 * nor its word bounds. Edits build the new text and put it in with QLineEdit::setText.
 */
#include "toolkit/LineEditAccessible.h"

#include "toolkit/memo/TextBoundaries.h"

#include <QFontMetrics>
#include <QValidator>
#include <algorithm>

namespace combinations::detail {

LineEditAccessible::LineEditAccessible(QLineEdit* edit)
    : QAccessibleWidget(edit, QAccessible::EditableText)
{
}

QLineEdit* LineEditAccessible::Edit() const
{
    return static_cast<QLineEdit*>(widget());
}

bool LineEditAccessible::Readable() const
{
    // Normal is the only echo mode that counts as readable, so PasswordEchoOnEdit is treated as
    // hidden even while its text shows.
    return Edit()->echoMode() == QLineEdit::Normal;
}

QString LineEditAccessible::text(QAccessible::Text t) const
{
    QString str;
    // A masked field gives one asterisk for each character, so "abc" reads as "***". With NoEcho
    // str stays empty and the base class answers.
    if (t == QAccessible::Value) {
        if (Readable())
            str = Edit()->text();
        else if (Edit()->echoMode() != QLineEdit::NoEcho)
            str = QString(Edit()->text().size(), u'*');
    }
    if (str.isEmpty())
        str = QAccessibleWidget::text(t);
    if (str.isEmpty() && t == QAccessible::Description)
        str = Edit()->placeholderText();
    return str;
}

void LineEditAccessible::setText(QAccessible::Text t, const QString& text)
{
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    QString newText = text;
    // QLineEdit::setText does not consult the validator, so it is asked here. validate() may
    // change newText, and the changed form is what gets set. Intermediate input is refused as well
    // as Invalid, and the field then keeps its old text.
    if (const QValidator* validator = Edit()->validator()) {
        int pos = 0;
        if (validator->validate(newText, pos) != QValidator::Acceptable)
            return;
    }
    Edit()->setText(newText);
}

QAccessible::State LineEditAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    if (Edit()->isReadOnly())
        s.readOnly = true;
    else
        s.editable = true;
    if (!Readable())
        s.passwordEdit = true;
    s.selectableText = true;
    return s;
}

void* LineEditAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast to the interface has to come before the conversion to void*. With several base
    // classes each one sits at its own address in the object, and Qt casts the void* straight back
    // to the interface type.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void LineEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    // A line edit has at most one selection, with index 0. For another index, or with nothing
    // selected, both offsets stay 0.
    if (selectionIndex != 0 || !Edit()->hasSelectedText())
        return;
    *startOffset = Edit()->selectionStart();
    *endOffset = Edit()->selectionEnd();
}

int LineEditAccessible::selectionCount() const
{
    return Edit()->hasSelectedText() ? 1 : 0;
}

void LineEditAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void LineEditAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        Edit()->deselect();
}

void LineEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // QLineEdit takes a start and a length, so offsets 2 and 5 become start 2 and length 3.
    if (selectionIndex == 0)
        Edit()->setSelection(startOffset, endOffset - startOffset);
}

int LineEditAccessible::cursorPosition() const
{
    return Edit()->cursorPosition();
}

void LineEditAccessible::setCursorPosition(int position)
{
    Edit()->setCursorPosition(position);
}

QString LineEditAccessible::text(int startOffset, int endOffset) const
{
    // Reversed offsets must stop here because mid() reads a length of -1 as "up to the end":
    // offsets 4 and 3 would return everything from 4 on.
    if (!Readable() || startOffset > endOffset)
        return {};
    return Edit()->text().mid(startOffset, endOffset - startOffset);
}

int LineEditAccessible::characterCount() const
{
    return static_cast<int>(Edit()->text().size());
}

int LineEditAccessible::Resolved(int offset) const
{
    // With the caret at 3 in "combine", -2 gives 3 and -1 gives 7. Other offsets pass through
    // unchecked.
    if (offset == -2)
        return cursorPosition();
    if (offset == -1)
        return characterCount();
    return offset;
}

QString LineEditAccessible::SpanText(const std::optional<TextSpan>& span, int* startOffset,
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

QString LineEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int* startOffset, int* endOffset) const
{
    // A hidden field answers before the search runs, since the bounds of a word would tell where
    // the spaces in a password are.
    if (!Readable())
        return SpanText(std::nullopt, startOffset, endOffset);
    return SpanText(SpanAt(Edit()->text(), Resolved(offset), boundaryType), startOffset, endOffset);
}

QString LineEditAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const
{
    if (!Readable())
        return SpanText(std::nullopt, startOffset, endOffset);
    return SpanText(SpanBefore(Edit()->text(), Resolved(offset), boundaryType), startOffset,
                    endOffset);
}

QString LineEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int* startOffset, int* endOffset) const
{
    if (!Readable())
        return SpanText(std::nullopt, startOffset, endOffset);
    return SpanText(SpanAfter(Edit()->text(), Resolved(offset), boundaryType), startOffset,
                    endOffset);
}

QRect LineEditAccessible::characterRect(int offset) const
{
    const QString ch = text(offset, offset + 1);
    // An offset at the end of the text, or a hidden field, has no character to measure and gives a
    // null rectangle.
    if (ch.isEmpty())
        return {};
    // Where the caret is drawn gives where the text starts, scrolled as it is.
    QLineEdit* edit = Edit();
    const QString shown = edit->displayText();
    const QFontMetrics metrics(edit->font());
    const QRect caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int caretX = caret.center().x();
    // With the caret drawn at x 60 and 24 pixels of text before it, the text starts at 36, and a
    // character with 16 pixels before it is placed at 52. In a scrolled field the origin can lie
    // left of the widget.
    const int origin = caretX - metrics.horizontalAdvance(shown.left(edit->cursorPosition()));
    const QRect rect(origin + metrics.horizontalAdvance(shown.left(offset)), caret.top(),
                     metrics.horizontalAdvance(ch), metrics.height());
    return {edit->mapToGlobal(rect.topLeft()), rect.size()};
}

int LineEditAccessible::offsetAtPoint(const QPoint& point) const
{
    return Edit()->cursorPositionAt(Edit()->mapFromGlobal(point));
}

void LineEditAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The end is visited first and the start last, so if both do not fit, the start is what stays
    // in view. This moves the user's caret, which is left at startIndex, and drops the selection.
    Edit()->setCursorPosition(endIndex);
    Edit()->setCursorPosition(startIndex);
}

QString LineEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    // A line edit's text has no attributes.
    *startOffset = *endOffset = offset;
    return {};
}

void LineEditAccessible::deleteText(int startOffset, int endOffset)
{
    // text() returns a copy, so the field changes only through setText, which also clears the
    // selection and the undo history and moves the caret to the end. The same holds for insertText
    // and replaceText.
    Edit()->setText(Edit()->text().remove(startOffset, endOffset - startOffset));
}

void LineEditAccessible::insertText(int offset, const QString& text)
{
    Edit()->setText(Edit()->text().insert(offset, text));
}

void LineEditAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    Edit()->setText(Edit()->text().replace(startOffset, endOffset - startOffset, text));
}

} // namespace combinations::detail
