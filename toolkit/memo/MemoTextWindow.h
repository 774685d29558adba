#pragma once

#include "lines/LineSource.h"
#include "toolkit/memo/TextPosition.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>

class QAccessibleEvent;

namespace combinations {

class TMemo;

// The part of the listing a screen reader sees: a listing may hold gigabytes, so it reads a
// window of whole lines around the caret and the lines in sight, as terminals offer theirs.
// Offsets count the window's characters, lines joined with "\n".
struct MemoTextWindow {
    // Lines before and after the lines in sight (or the caret, when it is out of sight).
    static constexpr std::uint64_t MarginLines = 50;
    // At most this many bytes; a longer window is cut around the caret.
    static constexpr std::uint64_t MaxBytes = 64 * 1024;
    // A window stays while the caret and the lines in sight keep this many lines (this many
    // bytes, where it was cut) from its edges, so that offsets stay put while someone reads.
    static constexpr std::uint64_t KeepLines = MarginLines / 5;
    static constexpr std::uint64_t KeepBytes = MaxBytes / 8;

    TextPosition start;
    TextPosition end;

    // The window for `caret` with lines firstShown .. lastShown in sight.
    static MemoTextWindow Around(const LineSource& source, TextPosition caret,
                                 std::uint64_t firstShown, std::uint64_t lastShown);
    // Whether this window still serves for `caret` with lines firstShown .. lastShown in
    // sight: both are inside it, clear of its edges by KeepLines or KeepBytes (an edge that is
    // the listing's own needs no room).
    bool Holds(const LineSource& source, TextPosition caret, std::uint64_t firstShown,
               std::uint64_t lastShown) const;

    std::uint64_t Length(const LineSource& source) const;
    // The offset of `p` in the window, `p` moved into it first.
    std::uint64_t OffsetOf(const LineSource& source, TextPosition p) const;
    // The position of window offset `offset` (clamped to the window).
    TextPosition PositionOf(const LineSource& source, std::uint64_t offset) const;

    friend bool operator==(const MemoTextWindow&, const MemoTextWindow&) = default;
};

// What the memo last told screen readers, and the telling: the window, its text, the caret
// and the selection in it. Text events follow the listing at most every MinIntervalMs during a
// run; the user's own moves are told at once. The accessible interface reads this state, so
// its offsets always agree with the events sent.
class MemoAccessNotifier : public QObject {
public:
    static constexpr int MinIntervalMs = 250;

    explicit MemoAccessNotifier(TMemo& memo);

    // Lines came or went. While the memo does not have the focus, readers hear of it only
    // when it takes the focus (or the user moves in it): nobody follows a text that changes
    // many times a second in the background, and its events would crowd the bus. A reader
    // that asks meanwhile gets the text as it is.
    void ListingChanged();
    // The memo takes the focus: what changed unheard is told now, before the focus event,
    // which tells where the caret is.
    void FocusIn();
    // The caret, the selection or the view moved by the user.
    void Moved();

    // The moves made while a batch lasts are told once, as one, when the outermost ends: one
    // change of the text at most, and the caret last, where it ended.
    class Batch {
    public:
        explicit Batch(MemoAccessNotifier& notifier) : m_notifier(notifier)
        {
            ++m_notifier.m_batchDepth;
        }
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        MemoAccessNotifier& m_notifier;
    };

    const MemoTextWindow& Window() const { return Current().m_window; }
    const QString& Text() const { return Current().m_text; }
    int CaretOffset() const { return Current().m_caret; }
    // The selection within the window; start == end when none shows in it.
    int SelectionStart() const { return Current().m_selStart; }
    int SelectionEnd() const { return Current().m_selEnd; }

    // Events sent so far.
    std::uint64_t EventCount() const noexcept { return m_events; }
    // Events go to `sink` instead of the accessibility bus, and are sent whether or not a
    // screen reader listens (for tests and benches; an empty sink restores the bus).
    void SetEventSink(std::function<void(QAccessibleEvent&)> sink);

private:
    // Tells what changed since the last time; the caret's move too unless `withoutCaret`.
    void Announce(bool withoutCaret = false);
    // This, brought up to the memo first if no screen reader was listening.
    const MemoAccessNotifier& Current() const;
    // Brings the state up to the memo without events. The window stays where it is if it
    // still holds the caret and the lines in sight, unless `recentre`.
    void Refresh(bool recentre) const;
    // Tells how the text went from `oldText` over `oldWindow` to the current one: what left and
    // came at either end when the windows overlap over `sameLines`, else the whole text.
    void TellTextChange(const MemoTextWindow& oldWindow, const QString& oldText, bool sameLines);
    void Send(QAccessibleEvent& event);
    bool Listening() const;

    TMemo& m_memo;
    mutable MemoTextWindow m_window;
    mutable QString m_text;
    mutable int m_caret = 0;
    mutable int m_selStart = 0;
    mutable int m_selEnd = 0;
    mutable std::uint64_t m_count = 0;
    mutable bool m_stale = false;
    // Lines came or went unheard while the memo did not have the focus.
    bool m_deferred = false;
    mutable std::string m_scratch;
    QElapsedTimer m_sinceAnnounce;
    QTimer m_trailing;
    std::uint64_t m_events = 0;
    std::function<void(QAccessibleEvent&)> m_sink;
    int m_batchDepth = 0;
    bool m_movedInBatch = false;
};

} // namespace combinations
