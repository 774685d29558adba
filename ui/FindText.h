#pragma once

#include <QDialog>
#include <QFontMetrics>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace combinations {

// `text` as the bytes of a listing of `letters` letters (Windows-1251), one byte a character;
// empty when a character has no byte there, `refusal` then saying why. The listing shows 0x98,
// the code page's one byte with no character, as U+FFFD, and from 160 letters on byte 0 as
// well: a U+FFFD copied from it stands for 0x98 until then, and is refused from there on.
std::optional<std::string> ListingBytes(const QString& text, std::uint32_t letters,
                                        QString* refusal = nullptr);

// `text` as the messages and the progress name it, in a font of `metrics`: a long text (a line
// of a large count is hundreds of characters) with its middle left out, so that they stay on
// the screen and show it whole.
QString ShownQuery(const QString& text, const QFontMetrics& metrics);

// What to find, as the find dialog asks for it.
struct FindQuery {
    QString text;
    std::string bytes;         // the text in the listing's encoding
    std::uint32_t letters = 0; // of the listing `bytes` were made for
    // Past the end of the listing (or its start, finding backwards) the search goes on from
    // the other end, up to where it began.
    bool wrap = true;
};

// "Найти": asks for the text to find and whether to go on past the end. A text that the
// listing's encoding cannot hold is refused in the dialog, with the character named.
class FindTextDialog : public QDialog {
public:
    // `letters`: of the listing to search.
    FindTextDialog(const FindQuery& last, std::uint32_t letters, QWidget* parent);

    // The query, once accepted.
    const FindQuery& Query() const noexcept { return m_query; }
    QLineEdit* Field() const noexcept { return m_field; }
    QCheckBox* WrapBox() const noexcept { return m_wrap; }
    // Why the last Enter was refused; empty until then.
    QString Refusal() const;

    void accept() override;

private:
    FindQuery m_query;
    std::uint32_t m_letters;
    QLineEdit* m_field;
    QCheckBox* m_wrap;
    QLabel* m_refusal;
    QPushButton* m_find;
};

} // namespace combinations
