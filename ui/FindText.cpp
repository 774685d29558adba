/*
 * Asks for the text to find and turns it into the bytes of the listing, so that a search compares
 * bytes with bytes. FindTextDialog::accept() passes the typed text through ListingBytes: bytes
 * that come back go into m_query and close the dialog, while a refusal goes to RefuseField and
 * leaves it open. The caller reads Query() once exec() reports acceptance, and calls ListingBytes
 * again itself when a kept query meets a listing of another letter count.
 */
#include "ui/FindText.h"

#include "text/CodePage1251.h"
#include "text/ListingFormat.h"
#include "toolkit/FieldAccessibility.h"
#include "toolkit/memo/ReaderNote.h"
#include "ui/FieldRefusal.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <variant>

namespace combinations {

std::optional<std::string> ListingBytes(const QString& text, std::uint32_t letters,
                                        QString* refusal)
{
    // From this count on byte 0 is a letter too.
    constexpr std::uint32_t NulLetter = ListingFormat::CountWith(0);
    QString units = text;
    if (units.contains(QChar(ReplacementChar))) {
        if (letters >= NulLetter) {
            if (refusal != nullptr)
                *refusal = QStringLiteral("Знак «%1» в этом листинге стоит и за байт 0x98, и за "
                                          "байт 0x00: какой из них искать, неизвестно.")
                               .arg(QChar(ReplacementChar));
            return std::nullopt;
        }
        // Done before encoding, and one UTF-16 unit for one, so an index the encoder reports still
        // points at the same character the user typed.
        units.replace(QChar(ReplacementChar), QChar(Cp1251UnassignedChar));
    }
    // The view borrows the buffer of `units`, which must not change until the encoding is done.
    const std::u16string_view view(reinterpret_cast<const char16_t*>(units.utf16()),
                                   static_cast<std::size_t>(units.size()));
    std::variant<std::string, Unencodable> bytes = EncodeCp1251(view);
    if (auto* encoded = std::get_if<std::string>(&bytes))
        return std::move(*encoded);
    // `at` counts UTF-16 units: «é» (U+00E9) is cut out as one unit, U+1F600 as the two of its
    // surrogate pair, since half a pair would show as no character.
    const Unencodable& missing = std::get<Unencodable>(bytes);
    if (refusal != nullptr) {
        // A character beyond the Basic Multilingual Plane is named whole.
        const qsizetype at = static_cast<qsizetype>(missing.at);
        *refusal = QStringLiteral("Такой текст в листинге быть не может: знака «%1» нет в его "
                                  "кодировке (Windows-1251).")
                       .arg(units.mid(at, missing.character > 0xFFFF ? 2 : 1));
    }
    return std::nullopt;
}

QString ShownQuery(const QString& text, const QFontMetrics& metrics)
{
    // By its width, not its length: the letters of a large count are as wide as «Щ». The
    // shown text is one word, which a message box does not break, and the box gives its text
    // more than 30 average characters even on a small screen.
    return metrics.elidedText(text, Qt::ElideMiddle, metrics.averageCharWidth() * 30);
}

FindTextDialog::FindTextDialog(const FindQuery& last, std::uint32_t letters, QWidget* parent)
    : QDialog(parent), m_query(last), m_letters(letters), m_field(NewLineEdit(this)),
      m_wrap(new QCheckBox(QStringLiteral("Искать по кругу"), this)), m_refusal(new QLabel(this))
{
    ReaderNote::In(*this);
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
    // The field was filled before textChanged is connected below, so the button's first state has
    // to be set here.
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
    // The dialog keeps to its layout's size, so it grows by itself when the hidden refusal label
    // is shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString FindTextDialog::Refusal() const
{
    // isHidden() tells of the label's own state, not of the dialog's, so the reason can be read
    // even while the dialog is off the screen.
    return m_refusal->isHidden() ? QString() : m_refusal->text();
}

void FindTextDialog::accept()
{
    const QString text = m_field->text();
    // The button is disabled for an empty field, but accept() is public and can be called without
    // it.
    if (text.isEmpty())
        return;
    QString refusal;
    if (std::optional<std::string> bytes = ListingBytes(text, m_letters, &refusal)) {
        // The letter count is kept with the bytes, as they hold only for listings that read byte 0
        // the same way; a refused text leaves m_query as it was.
        m_query = {text, std::move(*bytes), m_letters, m_wrap->isChecked()};
        QDialog::accept();
        return;
    }
    RefuseField(*m_field, *m_refusal, refusal);
}

} // namespace combinations
