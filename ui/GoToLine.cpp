/*
 * Reads a line number typed by the user and holds it to the range of the listing. GoToLineDialog
 * shows the range through GroupedNumber, and its accept() checks the field with ParseLineNumber
 * against the count given at construction. A good number is stored in m_line before the dialog
 * closes; anything else goes to RefuseField, and Line() stays 0.
 */
#include "ui/GoToLine.h"

#include "toolkit/FieldAccessibility.h"
#include "toolkit/memo/ReaderNote.h"
#include "ui/FieldRefusal.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace combinations {

std::optional<std::uint64_t> ParseLineNumber(const QString& text, std::uint64_t count)
{
    QString digits;
    for (const QChar c : text) {
        // The no-break spaces of GroupedNumber count as spaces too, so a number copied from the
        // prompt reads back: "12 345" gives 12345.
        if (c.isSpace())
            continue;
        if (c < u'0' || c > u'9')
            return std::nullopt;
        digits.append(c);
    }
    bool ok = false;
    const std::uint64_t line = digits.toULongLong(&ok);
    // `ok` is false for a field with no digits and for a number beyond 64 bits; a `count` of 0
    // refuses every number.
    if (!ok || line < 1 || line > count)
        return std::nullopt;
    return line;
}

QString GroupedNumber(std::uint64_t number)
{
    QString digits = QString::number(number);
    // From the right, so that an insertion does not shift the places still to come: 1234567 is
    // split at 4, then at 1, giving "1 234 567". The index is signed and ends the loop at 0 or
    // below, so 123 stays whole.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QChar(0x00A0));
    return digits;
}

GoToLineDialog::GoToLineDialog(std::uint64_t count, std::uint64_t current, QWidget* parent)
    : QDialog(parent), m_count(count), m_field(NewLineEdit(this)), m_refusal(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Перейти к строке"));
    ReaderNote::In(*this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* prompt =
        new QLabel(QStringLiteral("Номер строки (от 1 до %1):").arg(GroupedNumber(count)), this);
    prompt->setBuddy(m_field);
    m_field->setAccessibleName(prompt->text());
    m_field->setText(QString::number(current));
    m_field->selectAll();
    m_refusal->setWordWrap(true);
    m_refusal->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Перейти"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &GoToLineDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &GoToLineDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_field);
    layout->addWidget(m_refusal);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_field->setMinimumWidth(m_field->fontMetrics().horizontalAdvance(QString(24, u'0')));
}

QString GoToLineDialog::Refusal() const
{
    return m_refusal->isHidden() ? QString() : m_refusal->text();
}

void GoToLineDialog::accept()
{
    if (const std::optional<std::uint64_t> line = ParseLineNumber(m_field->text(), m_count)) {
        m_line = *line;
        QDialog::accept();
        return;
    }
    // Both values go in with one arg() call, so a "%2" typed by the user is shown as typed and not
    // filled in.
    RefuseField(*m_field, *m_refusal,
                QStringLiteral("Нет строки «%1»: введите номер от 1 до %2.")
                    .arg(m_field->text().trimmed(), GroupedNumber(m_count)));
}

} // namespace combinations
