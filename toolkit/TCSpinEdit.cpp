#include "toolkit/TCSpinEdit.h"

#include "text/CountText.h"
#include "toolkit/FieldAccessibility.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QLineEdit>
#include <QProxyStyle>
#include <algorithm>

namespace combinations {

namespace {

// Holding a button steps once, then again after 400 ms and every 100 ms after that.
class SpinRepeatStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        switch (hint) {
        case SH_SpinBox_ClickAutoRepeatThreshold:
            return 400;
        case SH_SpinBox_ClickAutoRepeatRate:
            return 100;
        default:
            return QProxyStyle::styleHint(hint, option, widget, returnData);
        }
    }
};

} // namespace

TCSpinEdit::TCSpinEdit(QWidget* parent) : QAbstractSpinBox(parent)
{
    InstallFieldAccessibility();
    // setStyle() does not take ownership; the widget's children die with it.
    auto* style = new SpinRepeatStyle;
    style->setParent(this);
    setStyle(style);
    SetValue(0);
    connect(lineEdit(), &QLineEdit::textChanged, this, &TCSpinEdit::ValueShown);
}

std::int32_t TCSpinEdit::Value()
{
    const std::optional<std::int32_t> parsed = ParsedText();
    const std::int32_t value = parsed ? Limited(*parsed) : m_minValue;
    if (!parsed || value != *parsed)
        SetValue(value);
    return value;
}

void TCSpinEdit::SetValue(std::int32_t value)
{
    lineEdit()->setText(QString::number(value));
    update(); // the buttons' enabled look follows the value
}

std::int32_t TCSpinEdit::ShownValue() const
{
    const std::optional<std::int32_t> parsed = ParsedText();
    return parsed ? Limited(*parsed) : m_minValue;
}

void TCSpinEdit::ValueShown()
{
    QAccessibleValueChangeEvent event(this, ShownValue());
    QAccessible::updateAccessibility(&event);
}

void TCSpinEdit::SetMinValue(std::int32_t value)
{
    m_minValue = value;
    update();
}

void TCSpinEdit::SetMaxValue(std::int32_t value)
{
    m_maxValue = value;
    update();
}

void TCSpinEdit::stepBy(int steps)
{
    SetValue(Limited(std::int64_t{Value()} + steps));
}

QValidator::State TCSpinEdit::validate(QString& input, int&) const
{
    // Anything may be typed; only a count is a finished input.
    return ParseCount(input.toStdString()) ? QValidator::Acceptable : QValidator::Intermediate;
}

void TCSpinEdit::fixup(QString&) const {}

QAbstractSpinBox::StepEnabled TCSpinEdit::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    // Text that is no count reads as MinValue() once stepped.
    const std::int32_t value = ParsedText().value_or(m_minValue);
    StepEnabled enabled = StepNone;
    if (value < Limited(INT32_MAX))
        enabled |= StepUpEnabled;
    if (value > Limited(INT32_MIN))
        enabled |= StepDownEnabled;
    return enabled;
}

void TCSpinEdit::focusOutEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
        Value();
    QAbstractSpinBox::focusOutEvent(event);
}

std::optional<std::int32_t> TCSpinEdit::ParsedText() const
{
    // UTF-8: a character outside ASCII never reads as a digit.
    return ParseCount(lineEdit()->text().toStdString());
}

std::int32_t TCSpinEdit::Limited(std::int64_t value) const
{
    value = std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX);
    if (Bounded())
        value = std::clamp<std::int64_t>(value, std::min(m_minValue, m_maxValue),
                                         std::max(m_minValue, m_maxValue));
    return static_cast<std::int32_t>(value);
}

} // namespace combinations
