#pragma once

#include <QAbstractSpinBox>
#include <cstdint>
#include <optional>

namespace combinations {

// The count field: an edit box with up and down buttons. The text is free while the user
// types; it is read as a count (see ParseCount) only when the value is asked for, when a
// button or arrow key steps it, and when the field loses the focus.
class TCSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
    // What screen readers read as the field's value and range (SpinEditAccessible reads these
    // properties, as Qt's accessible spin box does); reading them leaves the text as it is.
    Q_PROPERTY(int value READ ShownValue WRITE SetValue)
    Q_PROPERTY(int minimum READ LowestValue)
    Q_PROPERTY(int maximum READ HighestValue)
    // Whole numbers: readers then say "0", not "0.0".
    Q_PROPERTY(int stepSize READ StepSize)
public:
    explicit TCSpinEdit(QWidget* parent = nullptr);

    // The count in the text. Text that is no count becomes MinValue(), and so does its text;
    // with bounds set, a count outside them is clamped and its text rewritten.
    std::int32_t Value();
    // Shows `value` in plain decimal.
    void SetValue(std::int32_t value);
    // The count the text shows, MinValue() when it is none, without rewriting the text.
    std::int32_t ShownValue() const;
    // The bounds that apply: with none, the whole 32-bit range.
    std::int32_t LowestValue() const { return Limited(INT32_MIN); }
    std::int32_t HighestValue() const { return Limited(INT32_MAX); }
    // A button or an arrow key steps by one.
    static constexpr std::int32_t StepSize() { return 1; }

    // Both 0 by default; when they are equal no bound applies.
    std::int32_t MinValue() const { return m_minValue; }
    std::int32_t MaxValue() const { return m_maxValue; }
    void SetMinValue(std::int32_t value);
    void SetMaxValue(std::int32_t value);

    // The edit box, which screen readers read the field's text from.
    QLineEdit* Edit() const { return lineEdit(); }

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

protected:
    StepEnabled stepEnabled() const override;
    // The text is read as a count only when the focus goes to another control: not when the
    // field's own context menu opens, nor when the window is deactivated.
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::optional<std::int32_t> ParsedText() const;
    bool Bounded() const { return m_minValue != m_maxValue; }
    // `value` saturated to 32 bits and, with bounds set, clamped into them.
    std::int32_t Limited(std::int64_t value) const;
    void ValueShown();

    std::int32_t m_minValue = 0;
    std::int32_t m_maxValue = 0;
};

} // namespace combinations
