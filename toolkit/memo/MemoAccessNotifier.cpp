#include "toolkit/memo/MemoAccessNotifier.h"

#include "toolkit/memo/MemoSelection.h"

#include <algorithm>

namespace combinations::detail {

MemoAccessNotifier::MemoAccessNotifier(QObject& view, const LineSource& source)
    : m_object(view), m_source(source), m_listening(QAccessible::isActive())
{
    m_trailing.setSingleShot(true);
    connect(&m_trailing, &QTimer::timeout, this, [this] { Announce(); });
    m_unselectWait.setSingleShot(true);
    connect(&m_unselectWait, &QTimer::timeout, this, [this] { Announce(); });
    QAccessible::installActivationObserver(this);
}

MemoAccessNotifier::~MemoAccessNotifier()
{
    QAccessible::removeActivationObserver(this);
}

void MemoAccessNotifier::accessibilityActiveChanged(bool active)
{
    // A reader that comes hears the text anew; one that goes leaves the state to go stale.
    m_listening = active;
    m_stale = true;
    m_retell = true;
    if (!active)
        m_trailing.stop();
}

void MemoAccessNotifier::ListingChanged(bool focused)
{
    const bool shrank = m_source.Count().get() < m_count;
    // Lines that came at the end leave the text of a window over earlier ones as it was; lines
    // that went, or a report line put in another's place, may not.
    m_linesChanged = m_linesChanged || m_source.Count().get() <= m_count;
    if (!m_listening) {
        m_stale = true;
        m_count = m_source.Count().get();
        return;
    }
    if (!focused) {
        Defer();
        m_retell = m_retell || shrank; // other lines may take the old ones' places unheard
        return;
    }
    // A change after a quiet while is told at once, as is a new run (the old text went).
    // Lines that go on pouring in are told once they have stopped coming for QuietMs (the run
    // ended), or with the user's next move, which is told at once. A reader that asks
    // meanwhile reads the listing as it is.
    const bool pouring = m_sinceChange.isValid() && m_sinceChange.elapsed() < QuietMs;
    m_sinceChange.start();
    if (shrank || !pouring) {
        Announce();
        return;
    }
    Defer(); // lines only came at the end
    m_trailing.start(QuietMs);
}

void MemoAccessNotifier::Defer()
{
    // With the timer stopped nothing is told while the memo lacks focus; m_deferred leaves the
    // announcement to FocusIn.
    m_stale = true;
    m_deferred = true;
    m_trailing.stop();
}

void MemoAccessNotifier::FocusIn()
{
    // The focus event follows this call at once; a queued call runs after it.
    if (m_deferred && m_listening) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked again because an announcement may have been made, or the reader may have
                // gone, while the call was queued.
                if (m_deferred && m_listening)
                    Announce();
            },
            Qt::QueuedConnection);
    }
}

void MemoAccessNotifier::Moved(bool focused)
{
    if (!m_listening) {
        m_stale = true;
        return;
    }
    if (!focused) {
        Defer();
        return;
    }
    // Caret moves are not spaced out, and Announce also stops the timer, so a waiting listing
    // change goes out with the move.
    Announce();
}

void MemoAccessNotifier::CatchUp(const MemoView& view)
{
    // What the reader reads now is what later changes are told against.
    m_view = view;
    Refresh();
    m_retell = false;
}

void MemoAccessNotifier::Refresh()
{
    const TextPosition caret = m_view.caret;
    const std::uint64_t first = m_view.firstShown;
    const std::uint64_t last = m_view.lastShown;
    const MemoTextWindow oldWindow = m_window;
    if (m_count == 0 || !m_window.Holds(m_source, caret, first, last))
        m_window = MemoTextWindow::Around(m_source, caret, first, last);
    // A window of read-ahead is long: its text is made again only when it may have changed.
    if (m_linesChanged || m_window != oldWindow)
        m_text = m_source.Count() == LineCount(0)
                     ? QString()
                     : DecodedText(m_source, m_window.start, m_window.end, m_scratch);
    m_linesChanged = false;
    m_caret = static_cast<int>(m_window.OffsetOf(m_source, caret));
    m_selStart = static_cast<int>(m_window.OffsetOf(m_source, m_view.selectionStart));
    m_selEnd = static_cast<int>(m_window.OffsetOf(m_source, m_view.selectionEnd));
    m_count = m_source.Count().get();
    m_stale = false;
}

bool MemoAccessNotifier::WindowMoves() const
{
    if (m_retell || m_count == 0)
        return true;
    const TextPosition caret = m_view.caret;
    if (m_window.Holds(m_source, caret, m_view.firstShown, m_view.lastShown))
        return false;
    return MemoTextWindow::Around(m_source, caret, m_view.firstShown, m_view.lastShown).start !=
           m_window.start;
}

void MemoAccessNotifier::SelectionAsked()
{
    // The reader has seen the selection go: the rest comes after this answer.
    if (m_unselectTold)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_unselectTold)
                    Announce();
            },
            Qt::QueuedConnection);
}

void MemoAccessNotifier::Announce()
{
    m_trailing.stop();
    // Readers tell what was unselected by reading the old selection's offsets in the text as
    // it is when they get to it: once the window has moved, other text. So a selection that
    // goes with a move of the window is first told gone, in the old window, and the rest once
    // the reader has asked for the selection (or after UnselectWaitMs).
    if (!m_unselectTold && m_listening && m_selStart != m_selEnd && WindowMoves()) {
        m_selStart = m_selEnd = m_caret;
        QAccessibleTextSelectionEvent event(&m_object, m_caret, m_caret);
        event.setCursorPosition(m_caret);
        Send(event);
        m_unselectTold = true;
        m_unselectWait.start(UnselectWaitMs);
        return;
    }
    m_unselectTold = false;
    m_unselectWait.stop();
    const MemoTextWindow oldWindow = m_window;
    const QString oldText = m_text;
    const std::uint64_t oldCount = m_count;
    const int oldCaret = m_caret;
    const int oldSelStart = m_selStart;
    const int oldSelEnd = m_selEnd;
    // Lines that only came at the end leave the window's lines as they were: what changed in
    // it is told. A reader that just came, or a listing emptied unheard, hears the text anew.
    const bool retell = m_retell;
    m_retell = false;
    m_deferred = false;
    Refresh();
    if (!m_listening)
        return;
    const bool textChanged = retell || m_window != oldWindow || m_text.size() != oldText.size();
    if (textChanged)
        TellTextChange(oldWindow, oldText, !retell && oldCount > 0 && m_count >= oldCount);
    const bool hadSelection = oldSelStart != oldSelEnd;
    const bool hasSelection = m_selStart != m_selEnd;
    // The selection as it is now, then the caret where it ended, in the order QLineEdit tells
    // them: a reader that follows the caret alone still hears every move.
    if ((hadSelection || hasSelection) && (m_selStart != oldSelStart || m_selEnd != oldSelEnd)) {
        QAccessibleTextSelectionEvent event(&m_object, m_selStart, m_selEnd);
        event.setCursorPosition(m_caret);
        Send(event);
    }
    if (textChanged || m_caret != oldCaret) {
        QAccessibleTextCursorEvent event(&m_object, m_caret);
        Send(event);
    }
}

void MemoAccessNotifier::TellTextChange(const MemoTextWindow& oldWindow, const QString& oldText,
                                        bool sameLines)
{
    const LineSource& source = m_source;
    const auto remove = [this](qsizetype at, const QString& text) {
        QAccessibleTextRemoveEvent event(&m_object, static_cast<int>(at), text);
        Send(event);
    };
    const auto insert = [this](qsizetype at, const QString& text) {
        QAccessibleTextInsertEvent event(&m_object, static_cast<int>(at), text);
        Send(event);
    };
    // Windows that merely touch also count as overlapping. Without sameLines the old positions may
    // name other text, so everything is replaced.
    const bool overlap =
        sameLines && !oldText.isEmpty() && !m_text.isEmpty() &&
        std::max(oldWindow.start, m_window.start) <= std::min(oldWindow.end, m_window.end);
    if (!overlap) {
        if (oldText.isEmpty() || m_text.isEmpty()) {
            if (!oldText.isEmpty())
                remove(0, oldText);
            if (!m_text.isEmpty())
                insert(0, m_text);
        } else {
            QAccessibleTextUpdateEvent event(&m_object, 0, oldText, m_text);
            Send(event);
        }
        return;
    }
    // The lines both windows hold stay; what changed at the front, then at the end.
    const auto length = [&](TextPosition from, TextPosition to) {
        return static_cast<qsizetype>(DecodedLength(source, from, to));
    };
    // The front goes first, so the offsets used for the end already fit the new window. With
    // characters 0 to 100 told before and 40 to 140 now, 40 are removed at 0, then 40 inserted at
    // 60.
    if (oldWindow.start < m_window.start)
        remove(0, oldText.left(length(oldWindow.start, m_window.start)));
    else if (m_window.start < oldWindow.start)
        insert(0, m_text.left(length(m_window.start, oldWindow.start)));
    if (oldWindow.end < m_window.end) {
        const qsizetype kept = length(m_window.start, oldWindow.end);
        insert(kept, m_text.mid(kept));
    } else if (m_window.end < oldWindow.end) {
        remove(m_text.size(), oldText.mid(length(oldWindow.start, m_window.end)));
    }
}

void MemoAccessNotifier::Send(QAccessibleEvent& event)
{
    // The event lives on the caller's stack, so receivers of told must be done with it before the
    // emit returns.
    QAccessible::updateAccessibility(&event);
    emit told(event);
}

} // namespace combinations::detail
