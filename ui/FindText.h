#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace combinations {

// `text` as the listing's bytes (Windows-1251), one byte a character; empty when a character
// has no byte there, `unencodable` then holding the first such character.
std::optional<std::string> ListingBytes(const QString& text, QString* unencodable = nullptr);

// `text` as the messages and the progress name it: a long text (a line of a large count is
// hundreds of characters) with its middle left out, so that they stay on the screen.
QString ShownQuery(const QString& text);

// What to find, as the find dialog asks for it.
struct FindQuery {
    QString text;
    std::string bytes; // the text in the listing's encoding
    // Past the end of the listing (or its start, finding backwards) the search goes on from
    // the other end, up to where it began.
    bool wrap = true;
};

// "Найти": asks for the text to find and whether to go on past the end. A text that the
// listing's encoding cannot hold is refused in the dialog, with the character named.
class FindTextDialog : public QDialog {
public:
    FindTextDialog(const FindQuery& last, QWidget* parent);

    // The query, once accepted.
    const FindQuery& Query() const noexcept { return m_query; }
    QLineEdit* Field() const noexcept { return m_field; }
    QCheckBox* WrapBox() const noexcept { return m_wrap; }
    // Why the last Enter was refused; empty until then.
    QString Refusal() const;

    void accept() override;

private:
    FindQuery m_query;
    QLineEdit* m_field;
    QCheckBox* m_wrap;
    QLabel* m_refusal;
    QPushButton* m_find;
};

} // namespace combinations
