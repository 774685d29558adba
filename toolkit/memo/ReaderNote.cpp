#include "toolkit/memo/ReaderNote.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QToolTip>

namespace combinations {

namespace {

// A ReaderNote: a notification named with its text, shown to readers once told.
class NoteAccessible : public QAccessibleWidget {
public:
    explicit NoteAccessible(ReaderNote* note) : QAccessibleWidget(note, QAccessible::Notification)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? Note()->Text() : QString();
    }
    QAccessible::State state() const override
    {
        // Hidden from the eye, but not from a reader once it has something to say.
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = Note()->Text().isEmpty();
        s.offscreen = false;
        s.focusable = false;
        return s;
    }

private:
    ReaderNote* Note() const { return static_cast<ReaderNote*>(widget()); }
};

QAccessibleInterface* NoteFactory(const QString& key, QObject* object)
{
    if (key == QLatin1String("combinations::ReaderNote"))
        if (auto* note = qobject_cast<ReaderNote*>(object))
            return new NoteAccessible(note);
    return nullptr;
}

} // namespace

ReaderNote::ReaderNote(QWidget& window) : QWidget(&window)
{
    static const bool installed = [] {
        QAccessible::installFactory(NoteFactory);
        return true;
    }();
    (void)installed;
    setObjectName(QStringLiteral("readerNote"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(0, 0);
    hide();
}

ReaderNote* ReaderNote::Of(const QWidget& window)
{
    return window.findChild<ReaderNote*>(QStringLiteral("readerNote"), Qt::FindDirectChildrenOnly);
}

ReaderNote& ReaderNote::In(QWidget& window)
{
    ReaderNote* note = Of(window);
    return note ? *note : *new ReaderNote(window);
}

void ReaderNote::Tell(QWidget& near, const QString& text)
{
    ReaderNote* note = &In(*near.window());
    note->m_text = text;
    // A reader speaks a notification when it comes to show: each note hides the one before
    // and shows anew, so that the same note told twice is said twice.
    QAccessibleEvent hidden(note, QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&hidden);
    QAccessibleEvent named(note, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent shown(note, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    emit note->told(text);
}

void ShowNote(QWidget& over, const QString& text)
{
    QToolTip::showText(over.mapToGlobal(over.rect().center()), text, &over);
    ReaderNote::Tell(over, text);
}

} // namespace combinations
