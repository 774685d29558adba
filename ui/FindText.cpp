#include "ui/FindText.h"

#include "text/CodePage1251.h"
#include "ui/FieldRefusal.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace combinations {

namespace {

// Each character of Windows-1251 and its byte; 0x98 (no character) and NUL have none.
const QHash<char16_t, char>& ByteOfChar()
{
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> bytes;
        const std::array<char16_t, 256>& chars = Cp1251Chars();
        for (std::size_t b = 1; b < chars.size(); ++b) {
            if (chars[b] != ReplacementChar)
                bytes.insert(chars[b], static_cast<char>(b));
        }
        return bytes;
    }();
    return table;
}

} // namespace

std::optional<std::string> ListingBytes(const QString& text, QString* unencodable)
{
    const QHash<char16_t, char>& table = ByteOfChar();
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto found = table.constFind(text[i].unicode());
        if (found == table.constEnd()) {
            // A character outside the Basic Multilingual Plane is named whole.
            const bool pair =
                text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
            if (unencodable != nullptr)
                *unencodable = text.mid(i, pair ? 2 : 1);
            return std::nullopt;
        }
        bytes.push_back(*found);
    }
    return bytes;
}

FindTextDialog::FindTextDialog(const FindQuery& last, QWidget* parent)
    : QDialog(parent), m_query(last), m_field(new QLineEdit(this)),
      m_wrap(new QCheckBox(QStringLiteral("Искать по кругу"), this)), m_refusal(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Найти"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* prompt = new QLabel(QStringLiteral("Что искать:"), this);
    prompt->setBuddy(m_field);
    m_field->setAccessibleName(QStringLiteral("Что искать"));
    m_field->setText(last.text);
    m_field->selectAll();
    m_field->setMinimumWidth(m_field->fontMetrics().averageCharWidth() * 40);
    m_wrap->setChecked(last.wrap);
    m_wrap->setToolTip(QStringLiteral("Дойдя до конца листинга, продолжать с начала"));
    m_refusal->setWordWrap(true);
    m_refusal->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_find = buttons->button(QDialogButtonBox::Ok);
    m_find->setText(QStringLiteral("Найти далее"));
    m_find->setEnabled(!last.text.isEmpty());
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &FindTextDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FindTextDialog::reject);
    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_find->setEnabled(!text.isEmpty()); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_field);
    layout->addWidget(m_wrap);
    layout->addWidget(m_refusal);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString FindTextDialog::Refusal() const
{
    return m_refusal->isHidden() ? QString() : m_refusal->text();
}

void FindTextDialog::accept()
{
    const QString text = m_field->text();
    if (text.isEmpty())
        return;
    QString missing;
    if (std::optional<std::string> bytes = ListingBytes(text, &missing)) {
        m_query = {text, std::move(*bytes), m_wrap->isChecked()};
        QDialog::accept();
        return;
    }
    RefuseField(*m_field, *m_refusal,
                QStringLiteral("Такой текст в листинге быть не может: знака «%1» нет в его "
                               "кодировке (Windows-1251).")
                    .arg(missing));
}

} // namespace combinations
