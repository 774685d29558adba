#pragma once

#include "toolkit/memo/ReaderNote.h"

#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace combinations {

// Drives the dialogs a command opens as a user would, from a timer: the commands open theirs
// with exec() (or show one while they wait) and return only once it is closed.

// The shown top-level dialog of type Dialog, if any.
template <class Dialog> Dialog* ShownDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = dynamic_cast<Dialog*>(widget);
        if (dialog != nullptr && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Acts on the first dialog of type `Dialog` that comes up, once it is shown: the commands open
// theirs with exec(), or (the search's progress) show it while they wait.
// It waits as long as `owner` lives, when given.
template <class Dialog>
void WhenShown(std::function<void(Dialog&)> act, bool* seen = nullptr, QObject* owner = nullptr)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act), seen] {
        Dialog* dialog = ShownDialog<Dialog>();
        if (dialog == nullptr)
            return;
        timer->stop();
        timer->deleteLater();
        if (seen != nullptr)
            *seen = true;
        act(*dialog);
    });
    timer->start();
}

// Types `text` into a dialog's field and presses Enter.
inline void Enter(QLineEdit& field, const QString& text)
{
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Delete);
    // QtTest types ASCII only; the rest is pasted, as it mostly is into a find field.
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        QTest::keyClicks(&field, text);
    else
        field.insert(text);
    QTest::keyClick(&field, Qt::Key_Return);
}

// What a dialog of type `Dialog`, opened by `open`, did with `typed` entered into its field:
// whether it stayed open, and the refusal it showed (none before). Left open, it is closed.
struct Refused {
    bool stayedOpen = false;
    QString refusal;
    QString toldReaders; // the reader note of the dialog after the refusal
};
template <class Dialog>
Refused EnterRefused(const QString& typed, const std::function<void()>& open)
{
    Refused refused;
    WhenShown<Dialog>([&](Dialog& dialog) {
        QVERIFY(dialog.Refusal().isEmpty());
        Enter(*dialog.Field(), typed);
        const ReaderNote* note = ReaderNote::Of(dialog);
        refused = {dialog.isVisible(), dialog.Refusal(), note ? note->Text() : QString()};
        if (refused.stayedOpen)
            dialog.reject();
    });
    open();
    return refused;
}

} // namespace combinations
