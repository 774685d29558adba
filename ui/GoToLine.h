#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>

class QLabel;
class QLineEdit;

namespace combinations {

// The line number a user typed, 1-based, when it is a whole number from 1 to `count`; spaces
// between the digits (as the dialog shows large numbers) are allowed.
std::optional<std::uint64_t> ParseLineNumber(const QString& text, std::uint64_t count);

// A number as the dialogs show it: digits in groups of three, split by no-break spaces.
QString GroupedNumber(std::uint64_t number);

// "Перейти к строке": asks for a line number from 1 up to the listing's count. Enter accepts
// only a number in that range; anything else is refused in the dialog, with the range shown,
// and the dialog stays open.
class GoToLineDialog : public QDialog {
public:
    // `current` (1-based) is offered at first.
    GoToLineDialog(std::uint64_t count, std::uint64_t current, QWidget* parent);

    // The line chosen (1-based), once accepted.
    std::uint64_t Line() const noexcept { return m_line; }
    QLineEdit* Field() const noexcept { return m_field; }
    // Why the last Enter was refused; empty until then.
    QString Refusal() const;

    void accept() override;

private:
    std::uint64_t m_count;
    std::uint64_t m_line = 0;
    QLineEdit* m_field;
    QLabel* m_refusal;
};

} // namespace combinations
