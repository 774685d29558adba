#pragma once

// Answers the program's message boxes as a user would, and keeps what each one showed: the
// tests read the real box (its title, text and icon), not a stand-in put in its place.
#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <functional>
#include <utility>

namespace combinations {

struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// While it lives, every message box shown is kept in `Boxes()` and then closed with its
// default button (Enter), or with the button Escape presses where it has no default.
class MessageBoxAnswerer : public QObject {
public:
    // `shown` hears each box as it appears, before it is answered.
    explicit MessageBoxAnswerer(std::function<void(const ShownBox&)> shown = {})
        : m_shown(std::move(shown))
    {
        qApp->installEventFilter(this);
    }
    ~MessageBoxAnswerer() override { qApp->removeEventFilter(this); }

    const QList<ShownBox>& Boxes() const { return m_boxes; }
    void Clear() { m_boxes.clear(); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* box = event->type() == QEvent::Show ? qobject_cast<QMessageBox*>(object) : nullptr;
        if (box == nullptr)
            return false;
        const ShownBox shown{box->windowTitle(), box->text(), box->icon()};
        m_boxes.append(shown);
        if (m_shown)
            m_shown(shown);
        // Answered from the box's own event loop, once it runs; gone with the box.
        QTimer::singleShot(0, box, [box] {
            if (QAbstractButton* button = box->defaultButton())
                button->click();
            else if (QAbstractButton* escape = box->escapeButton())
                escape->click();
            else
                box->close();
        });
        return false;
    }

private:
    std::function<void(const ShownBox&)> m_shown;
    QList<ShownBox> m_boxes;
};

} // namespace combinations
