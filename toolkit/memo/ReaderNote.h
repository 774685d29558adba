#pragma once

#include <QString>
#include <QWidget>

namespace combinations {

// A note for screen readers alone: what a tooltip or a label under a field shows the eye is
// said to a reader as a notification of the window (Orca speaks a notification as it shows;
// tooltips it speaks only on request). Nothing on the screen changes: the note is a hidden
// child of the window, one a window, told anew for each note.
class ReaderNote : public QWidget {
    Q_OBJECT
public:
    // Tells `text` to screen readers as a notification of the window that holds `near`.
    static void Tell(QWidget& near, const QString& text);
    // The note of `window`, made when first asked for. A window that tells notes makes it
    // with itself, so that readers do not see its children change when the first note comes.
    static ReaderNote& In(QWidget& window);
    // The note of `window`, or none while none was made.
    static ReaderNote* Of(const QWidget& window);

    const QString& Text() const noexcept { return m_text; }

signals:
    // Each note as it is told (whether or not a reader listens).
    void told(const QString& text);

private:
    explicit ReaderNote(QWidget& window);

    QString m_text;
};

// Shows `text` as a tooltip over the middle of `over` and tells it to screen readers.
void ShowNote(QWidget& over, const QString& text);

} // namespace combinations
