/*
 * Presents a TCSpinEdit to screen readers as one spin button by joining two sources. Value, range
 * and step come from the field's Qt properties, while everything about text, caret and selection
 * is passed on to the accessible of the inner edit box. Nothing is cached: each call fetches the
 * field or the edit box's accessible again. The text methods therefore follow the rules of
 * LineEditAccessible once the field factory is installed.
 */
#include "toolkit/SpinEditAccessible.h"

#include "toolkit/TCSpinEdit.h"

#include <QLineEdit>

namespace combinations::detail {

SpinEditAccessible::SpinEditAccessible(TCSpinEdit* spin)
    : QAccessibleWidget(spin, QAccessible::SpinBox)
{
}

TCSpinEdit* SpinEditAccessible::Spin() const
{
    return static_cast<TCSpinEdit*>(widget());
}

QAccessibleInterface* SpinEditAccessible::Edit() const
{
    // Qt owns the returned interface and keeps it for later queries, so it must not be deleted
    // here. EditText and EditEditable use it unchecked, so it has to offer both the text and the
    // editable text interface.
    return QAccessible::queryAccessibleInterface(Spin()->Edit());
}

QString SpinEditAccessible::text(QAccessible::Text t) const
{
    // The Value text is what the field shows as a string, whereas currentValue() gives the "value"
    // property.
    if (t == QAccessible::Value)
        return Spin()->text();
    return QAccessibleWidget::text(t);
}

void* SpinEditAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Each case casts to the exact interface first, since the three interfaces lie at different
    // addresses in this object and a void* carries no type to correct that.
    switch (type) {
    case QAccessible::ValueInterface:
        return static_cast<QAccessibleValueInterface*>(this);
    case QAccessible::TextInterface:
        return static_cast<QAccessibleTextInterface*>(this);
    case QAccessible::EditableTextInterface:
        return static_cast<QAccessibleEditableTextInterface*>(this);
    default:
        return QAccessibleWidget::interface_cast(type);
    }
}

// The value, range and step are read from the field's properties, as Qt reads a spin box's.
QVariant SpinEditAccessible::currentValue() const
{
    // The property is found by name at run time. Renaming it in the field would still compile, and
    // this would then return an invalid QVariant.
    return Spin()->property("value");
}

void SpinEditAccessible::setCurrentValue(const QVariant& value)
{
    // Qt converts the given value to the property's type. If it cannot, the property keeps its
    // value, and the false that setProperty returns is not looked at.
    Spin()->setProperty("value", value);
}

QVariant SpinEditAccessible::maximumValue() const
{
    return Spin()->property("maximum");
}

QVariant SpinEditAccessible::minimumValue() const
{
    return Spin()->property("minimum");
}

QVariant SpinEditAccessible::minimumStepSize() const
{
    return Spin()->property("stepSize");
}

void SpinEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    // Offsets count from the start of the edit box's text, so here and in the methods below they
    // pass through unchanged.
    EditText()->selection(selectionIndex, startOffset, endOffset);
}

int SpinEditAccessible::selectionCount() const
{
    return EditText()->selectionCount();
}

void SpinEditAccessible::addSelection(int startOffset, int endOffset)
{
    EditText()->addSelection(startOffset, endOffset);
}

void SpinEditAccessible::removeSelection(int selectionIndex)
{
    EditText()->removeSelection(selectionIndex);
}

void SpinEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    EditText()->setSelection(selectionIndex, startOffset, endOffset);
}

int SpinEditAccessible::cursorPosition() const
{
    return EditText()->cursorPosition();
}

void SpinEditAccessible::setCursorPosition(int position)
{
    EditText()->setCursorPosition(position);
}

QString SpinEditAccessible::text(int startOffset, int endOffset) const
{
    return EditText()->text(startOffset, endOffset);
}

QString SpinEditAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const
{
    return EditText()->textBeforeOffset(offset, boundaryType, startOffset, endOffset);
}

QString SpinEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int* startOffset, int* endOffset) const
{
    return EditText()->textAfterOffset(offset, boundaryType, startOffset, endOffset);
}

QString SpinEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int* startOffset, int* endOffset) const
{
    // The special offsets -2 and -1 go on as they are, because the edit box resolves them against
    // its own caret and length.
    return EditText()->textAtOffset(offset, boundaryType, startOffset, endOffset);
}

int SpinEditAccessible::characterCount() const
{
    return EditText()->characterCount();
}

QRect SpinEditAccessible::characterRect(int offset) const
{
    // The edit box has already mapped the rectangle to screen coordinates, so the field's own
    // position must not be added.
    return EditText()->characterRect(offset);
}

int SpinEditAccessible::offsetAtPoint(const QPoint& point) const
{
    // The point is in screen coordinates too, and the edit box maps it to its own.
    return EditText()->offsetAtPoint(point);
}

void SpinEditAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    EditText()->scrollToSubstring(startIndex, endIndex);
}

QString SpinEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    return EditText()->attributes(offset, startOffset, endOffset);
}

void SpinEditAccessible::deleteText(int startOffset, int endOffset)
{
    // The three edits change the edit box's text, not the "value" property that setCurrentValue()
    // sets.
    EditEditable()->deleteText(startOffset, endOffset);
}

void SpinEditAccessible::insertText(int offset, const QString& text)
{
    EditEditable()->insertText(offset, text);
}

void SpinEditAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    EditEditable()->replaceText(startOffset, endOffset, text);
}

} // namespace combinations::detail
