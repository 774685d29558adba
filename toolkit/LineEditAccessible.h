#pragma once

#include <QAccessibleWidget>
#include <QLineEdit>
#include <optional>

namespace combinations::detail {

struct TextSpan;

// What screen readers see of a line edit: what Qt's own accessible line edit shows (editable
// text with its value, caret, selection and state), with the character, word, sentence and
// line at, before and after an offset found by the listing's rules (TextBoundaries), in time
// bounded by the text's length. Qt 6.4's own search loops for good on the word or sentence at
// the end of the text (QTextBoundaryFinder gives -1 there, which its loop takes for an offset
// before the end). Offset -2 is the caret and -1 the end of the text, as Qt has it.
class LineEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit LineEditAccessible(QLineEdit* edit);

    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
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

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    QLineEdit* Edit() const;
    // Whether readers may see the text: not in a password field.
    bool Readable() const;
    // `offset` with -2 read as the caret and -1 as the end of the text.
    int Resolved(int offset) const;
    // The text of `span`, its bounds in *startOffset and *endOffset; -1 and -1 with no span.
    QString SpanText(const std::optional<TextSpan>& span, int* startOffset, int* endOffset) const;
};

} // namespace combinations::detail
