#pragma once

#include "toolkit/memo/TextBoundaries.h"

#include <QAccessibleWidget>
#include <optional>

namespace combinations {
class TMemo;
}

namespace combinations::detail {

// What screen readers see of the memo: read-only multi-line text, as a read-only plain text
// widget shows itself, with the Text interface over the window of lines MemoAccessNotifier
// keeps (see MemoTextWindow). TMemo installs the factory that makes it.
class MemoAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit MemoAccessible(TMemo* memo);

    // The widget's text(QAccessible::Text) (name, description...) stays beside the Text
    // interface's text(start, end) below.
    using QAccessibleWidget::text;

    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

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

private:
    TMemo* Memo() const;
    // The text of `span`, its bounds in *startOffset and *endOffset; -1 and -1 with no span.
    QString SpanText(const std::optional<TextSpan>& span, int* startOffset, int* endOffset) const;
};

} // namespace combinations::detail
