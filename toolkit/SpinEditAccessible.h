#pragma once

#include <QAccessibleWidget>

namespace combinations {
class TCSpinEdit;
}

namespace combinations::detail {

// What screen readers see of the count field: a spin button with its value, range and step,
// as Qt's accessible spin box shows one, and the text of its edit box as that edit box's own
// accessible (LineEditAccessible) tells it. Qt's spin box would make a line edit's accessible
// of Qt's for that, with Qt 6.4's text search that can loop for good.
class SpinEditAccessible : public QAccessibleWidget,
                           public QAccessibleValueInterface,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit SpinEditAccessible(TCSpinEdit* spin);

    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    TCSpinEdit* Spin() const;
    // The edit box's accessible, as the factory makes it.
    QAccessibleInterface* Edit() const;
    QAccessibleTextInterface* EditText() const { return Edit()->textInterface(); }
    QAccessibleEditableTextInterface* EditEditable() const
    {
        return Edit()->editableTextInterface();
    }
};

} // namespace combinations::detail
