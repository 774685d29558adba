#include "toolkit/memo/MemoTextWindow.h"

#include "toolkit/memo/MemoSelection.h"
#include "toolkit/memo/TMemo.h"

#include <QAccessible>
#include <algorithm>

namespace combinations {

MemoTextWindow MemoTextWindow::Around(const LineSource& source, TextPosition caret,
                                      std::uint64_t firstShown, std::uint64_t lastShown)
{
    const std::uint64_t count = source.Count();
    if (count == 0)
        return {};
    caret = ClampPosition(source, caret);
    const auto before = [](std::uint64_t line) {
        return line > MarginLines ? line - MarginLines : 0;
    };
    std::uint64_t first;
    std::uint64_t last;
    if (caret.line + MarginLines >= firstShown && caret.line <= lastShown + MarginLines) {
        first = before(std::min(firstShown, caret.line));
        last = std::max(lastShown, caret.line) + MarginLines;
    } else { // the caret is far from the lines in sight: the reader follows the caret
        first = before(caret.line);
        last = caret.line + MarginLines;
    }
    last = std::min(last, count - 1);
    MemoTextWindow window{{first, 0}, {last, LineLength(source, last)}};
    const std::uint64_t from = TextOffset(source, window.start);
    const std::uint64_t to = TextOffset(source, window.end);
    if (to - from <= MaxBytes)
        return window;
    // Too long: MaxBytes around the caret, within the lines chosen.
    const std::uint64_t at = TextOffset(source, caret);
    std::uint64_t lo = at - std::min(at - from, MaxBytes / 2);
    const std::uint64_t hi = std::min(to, lo + MaxBytes);
    lo = std::max(from, hi - MaxBytes);
    window.start = PositionOfOffset(source, lo);
    if (hi < to)
        window.end = PositionOfOffset(source, hi);
    return window;
}

bool MemoTextWindow::Holds(const LineSource& source, TextPosition caret, std::uint64_t firstShown,
                           std::uint64_t lastShown) const
{
    const std::uint64_t count = source.Count();
    if (count == 0 || end.line >= count)
        return false;
    caret = ClampPosition(source, caret);
    if (caret < start || end < caret)
        return false;
    const std::uint64_t lo = start.line == 0 ? 0 : start.line + KeepLines;
    const std::uint64_t hi =
        end.line + 1 == count ? end.line : (end.line > KeepLines ? end.line - KeepLines : 0);
    const auto inside = [&](std::uint64_t line) { return lo <= line && line <= hi; };
    if (!inside(caret.line))
        return false;
    // Lines in sight near the caret are in the window too (see Around).
    const bool nearSight =
        caret.line + MarginLines >= firstShown && caret.line <= lastShown + MarginLines;
    if (nearSight && !(inside(firstShown) && inside(lastShown)))
        return false;
    const bool cutStart = start.offset != 0;
    const bool cutEnd = end.offset != LineLength(source, end.line);
    if (!cutStart && !cutEnd)
        return true;
    // A window cut inside long lines: the caret keeps its distance in bytes.
    const std::uint64_t at = TextOffset(source, caret);
    return (!cutStart || at - TextOffset(source, start) >= KeepBytes) &&
           (!cutEnd || TextOffset(source, end) - at >= KeepBytes);
}

std::uint64_t MemoTextWindow::Length(const LineSource& source) const
{
    return source.Count() == 0 ? 0 : DecodedLength(source, start, end);
}

std::uint64_t MemoTextWindow::OffsetOf(const LineSource& source, TextPosition p) const
{
    if (source.Count() == 0)
        return 0;
    return DecodedLength(source, start, std::clamp(p, start, end));
}

TextPosition MemoTextWindow::PositionOf(const LineSource& source, std::uint64_t offset) const
{
    if (source.Count() == 0)
        return {};
    // The last line of the window whose start is at or before `offset`.
    std::uint64_t lo = start.line;
    std::uint64_t hi = end.line;
    const auto lineStart = [&](std::uint64_t line) {
        return line == start.line ? start : TextPosition{line, 0};
    };
    while (lo < hi) {
        const std::uint64_t mid = lo + (hi - lo + 1) / 2;
        if (DecodedLength(source, start, lineStart(mid)) <= offset)
            lo = mid;
        else
            hi = mid - 1;
    }
    const TextPosition first = lineStart(lo);
    const std::uint64_t lineEnd = lo == end.line ? end.offset : LineLength(source, lo);
    const std::uint64_t into = offset - DecodedLength(source, start, first);
    return {lo, std::min(first.offset + into, lineEnd)};
}

MemoAccessNotifier::MemoAccessNotifier(TMemo& memo) : m_memo(memo)
{
    m_trailing.setSingleShot(true);
    connect(&m_trailing, &QTimer::timeout, this, [this] { Announce(); });
}

void MemoAccessNotifier::SetEventSink(std::function<void(QAccessibleEvent&)> sink)
{
    m_sink = std::move(sink);
    Refresh(true); // the sink hears of changes from here on
}

MemoAccessNotifier::Batch::~Batch()
{
    if (--m_notifier.m_batchDepth == 0 && m_notifier.m_movedInBatch) {
        m_notifier.m_movedInBatch = false;
        m_notifier.Moved();
    }
}

bool MemoAccessNotifier::Listening() const
{
    return m_sink || QAccessible::isActive();
}

void MemoAccessNotifier::ListingChanged()
{
    const bool shrank = m_memo.Lines()->Count() < m_count;
    if (!Listening()) {
        m_stale = true;
        m_count = m_memo.Lines()->Count();
        return;
    }
    if (!m_memo.hasFocus()) {
        // No events; a reader that asks still gets the text as it is.
        m_stale = true;
        m_deferred = true;
        m_trailing.stop();
        return;
    }
    if (shrank || !m_sinceAnnounce.isValid() || m_sinceAnnounce.elapsed() >= MinIntervalMs) {
        Announce();
        return;
    }
    if (!m_trailing.isActive()) // the latest state is told when the interval is up
        m_trailing.start(MinIntervalMs - static_cast<int>(m_sinceAnnounce.elapsed()));
}

void MemoAccessNotifier::FocusIn()
{
    // A caret event before the focus event would make readers take the focus as known.
    if (m_deferred && Listening())
        Announce(true);
}

void MemoAccessNotifier::Moved()
{
    if (m_batchDepth > 0) {
        m_movedInBatch = true;
        return;
    }
    if (!Listening()) {
        m_stale = true;
        return;
    }
    Announce();
}

void MemoAccessNotifier::Refresh(bool recentre) const
{
    const LineSource& source = m_memo.Lines()->Source();
    const std::vector<MemoRow> rows = m_memo.VisibleRows();
    const std::uint64_t first = rows.empty() ? m_memo.TopLine() : rows.front().line;
    const std::uint64_t last = rows.empty() ? m_memo.TopLine() : rows.back().line;
    const MemoSelection& selection = m_memo.Selection();
    if (recentre || m_count == 0 || !m_window.Holds(source, selection.Caret(), first, last))
        m_window = MemoTextWindow::Around(source, selection.Caret(), first, last);
    m_text = source.Count() == 0 ? QString()
                                 : DecodedText(source, m_window.start, m_window.end, m_scratch);
    m_caret = static_cast<int>(m_window.OffsetOf(source, selection.Caret()));
    m_selStart = static_cast<int>(m_window.OffsetOf(source, selection.Start()));
    m_selEnd = static_cast<int>(m_window.OffsetOf(source, selection.End()));
    m_count = source.Count();
    m_stale = false;
}

void MemoAccessNotifier::Announce(bool withoutCaret)
{
    m_trailing.stop();
    m_sinceAnnounce.start();
    const MemoTextWindow oldWindow = m_window;
    const QString oldText = m_text;
    const std::uint64_t oldCount = m_count;
    const int oldCaret = m_caret;
    const int oldSelStart = m_selStart;
    const int oldSelEnd = m_selEnd;
    // Unheard changes may have cleared and refilled the listing: its text is told anew.
    const bool wasStale = m_stale || m_deferred;
    m_deferred = false;
    Refresh(wasStale);
    if (!Listening())
        return;
    const bool textChanged = wasStale || m_window != oldWindow || m_text.size() != oldText.size();
    if (textChanged)
        TellTextChange(oldWindow, oldText, !wasStale && oldCount > 0 && m_count >= oldCount);
    const bool hadSelection = oldSelStart != oldSelEnd;
    const bool hasSelection = m_selStart != m_selEnd;
    if ((hadSelection || hasSelection) && (m_selStart != oldSelStart || m_selEnd != oldSelEnd)) {
        QAccessibleTextSelectionEvent event(&m_memo, m_selStart, m_selEnd);
        event.setCursorPosition(m_caret);
        Send(event);
    } else if (!withoutCaret && (textChanged || m_caret != oldCaret)) {
        QAccessibleTextCursorEvent event(&m_memo, m_caret);
        Send(event);
    }
}

void MemoAccessNotifier::TellTextChange(const MemoTextWindow& oldWindow, const QString& oldText,
                                        bool sameLines)
{
    const LineSource& source = m_memo.Lines()->Source();
    const auto remove = [this](qsizetype at, const QString& text) {
        QAccessibleTextRemoveEvent event(&m_memo, static_cast<int>(at), text);
        Send(event);
    };
    const auto insert = [this](qsizetype at, const QString& text) {
        QAccessibleTextInsertEvent event(&m_memo, static_cast<int>(at), text);
        Send(event);
    };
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
            QAccessibleTextUpdateEvent event(&m_memo, 0, oldText, m_text);
            Send(event);
        }
        return;
    }
    // The lines both windows hold stay; what changed at the front, then at the end.
    const auto length = [&](TextPosition from, TextPosition to) {
        return static_cast<qsizetype>(DecodedLength(source, from, to));
    };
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
    ++m_events;
    if (m_sink)
        m_sink(event);
    else
        QAccessible::updateAccessibility(&event);
}

const MemoAccessNotifier& MemoAccessNotifier::Current() const
{
    if (m_stale)
        Refresh(true);
    return *this;
}

} // namespace combinations
