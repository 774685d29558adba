#pragma once

#include "lines/LineSource.h"
#include "toolkit/memo/MemoTextWindow.h"
#include "toolkit/memo/TextPosition.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <string>

class QAccessibleEvent;

namespace combinations::detail {

// What the view shows, as it tells the notifier: the caret, the selection and the lines in
// sight.
struct MemoView {
    TextPosition caret;
    TextPosition selectionStart;
    TextPosition selectionEnd;
    std::uint64_t firstShown = 0;
    std::uint64_t lastShown = 0;
};

// What the memo last told screen readers, and the telling: the window, its text, the caret
// and the selection in it. The view tells it what changed (its lines, its caret, selection
// and lines in sight, its focus); the notifier tells the readers: the user's own moves at
// once, lines that pour in once they stop (QuietMs), and what changed while the view did not
// have the focus once it has it. The accessible interface reads this state,
// so its offsets always agree with the events sent.
//
// Nothing is told, and the view need not say what it shows, while no screen reader listens
// (Listening(): Qt says that accessibility is active); the state then goes stale and is brought
// up to the view on CatchUp.
class MemoAccessNotifier : public QObject, private QAccessible::ActivationObserver {
    Q_OBJECT
public:
    // Lines that pour in are told once none came for this long: each telling costs a reader
    // dozens of calls back, which would slow its answers to the user's keys during a run.
    static constexpr int QuietMs = 1000;

    // Events name `view` as their object; `source` is the listing it shows.
    MemoAccessNotifier(QObject& view, const LineSource& source);
    ~MemoAccessNotifier() override;

    // Whether a screen reader listens: what the view shows matters only then.
    bool Listening() const noexcept { return m_listening; }
    // The view shows `view` now (told before each of the calls below while Listening()).
    void Show(const MemoView& view) noexcept { m_view = view; }

    // Lines came or went. While the view does not have the focus, readers hear of it only
    // when it takes the focus: nobody follows a text that changes many times a second in the
    // background, and its events would crowd the bus. A reader that asks meanwhile gets the
    // text as it is.
    void ListingChanged(bool focused);
    // The view takes the focus: what changed unheard is told just after the focus event,
    // which itself tells the reader where the caret is. Told before it, a reader that has not
    // yet heard of the focus (a window coming back from a dialog) would take the view's
    // events as its focus and so say nothing of it.
    void FocusIn();
    // The caret, the selection or the lines in sight moved: by the user, or by a command of a
    // dialog while the view does not have the focus, which is told as FocusIn says.
    void Moved(bool focused);

    // A reader asked for the selection (see Announce).
    void SelectionAsked();

    // Whether something went unheard, so that the state must be brought up to the view
    // before a reader reads it.
    bool Stale() const noexcept { return m_stale; }
    // Brings the state up to `view` without events.
    void CatchUp(const MemoView& view);

    const MemoTextWindow& Window() const noexcept { return m_window; }
    const QString& Text() const noexcept { return m_text; }
    int CaretOffset() const noexcept { return m_caret; }
    // The selection within the window; start == end when none shows in it.
    int SelectionStart() const noexcept { return m_selStart; }
    int SelectionEnd() const noexcept { return m_selEnd; }

signals:
    // An event was sent to screen readers, whether or not the platform delivers it.
    void told(const QAccessibleEvent& event);

private:
    void accessibilityActiveChanged(bool active) override;
    // Whether the window will move for what the view shows, so that offsets change meaning.
    bool WindowMoves() const;
    // Tells what changed since the last time.
    void Announce();
    // Readers will hear of a change when the view takes the focus; a reader that asks
    // meanwhile gets the view as it is.
    void Defer();
    // Brings the state up to what the view last showed, without events. The window stays
    // where it is while it holds the caret and the lines in sight, so that the offsets a
    // reader has keep their meaning.
    void Refresh();
    // Tells how the text went from `oldText` over `oldWindow` to the current one: what left and
    // came at either end when the windows overlap over `sameLines`, else the whole text.
    void TellTextChange(const MemoTextWindow& oldWindow, const QString& oldText, bool sameLines);
    void Send(QAccessibleEvent& event);

    QObject& m_object;
    const LineSource& m_source;
    bool m_listening;
    MemoView m_view;
    MemoTextWindow m_window;
    QString m_text;
    int m_caret = 0;
    int m_selStart = 0;
    int m_selEnd = 0;
    std::uint64_t m_count = 0;
    bool m_stale = false;
    // Lines went, or one took another's place, since the text was last made.
    bool m_linesChanged = true;
    // Lines came or went unheard while the view did not have the focus.
    bool m_deferred = false;
    // The text is to be told anew, not as a change: a reader came, or lines went unheard.
    bool m_retell = false;
    std::string m_scratch;
    // Since the listing last changed, and the telling of lines that poured in once they stop.
    QElapsedTimer m_sinceChange;
    QTimer m_trailing;
    // A selection was told gone before the window moves; the rest waits for the reader.
    static constexpr int UnselectWaitMs = 300;
    bool m_unselectTold = false;
    QTimer m_unselectWait;
};

} // namespace combinations::detail
