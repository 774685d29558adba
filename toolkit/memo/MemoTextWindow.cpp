#include "toolkit/memo/MemoTextWindow.h"

#include "toolkit/memo/MemoSelection.h"

#include <algorithm>

namespace combinations::detail {

MemoTextWindow MemoTextWindow::Around(const LineSource& source, TextPosition caret,
                                      std::uint64_t firstShown, std::uint64_t lastShown)
{
    const std::uint64_t count = source.Count().get();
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
    if (to - from <= MaxBytes) {
        // Read ahead: the whole lines after these that end within MaxBytes of the start.
        if (from + MaxBytes < source.TextBytes().get()) {
            const std::uint64_t past =
                source.LineAt(ByteOffset(from + MaxBytes)).get(); // ends past it
            if (past > last + 1)
                last = past - 1;
        } else {
            last = count - 1;
        }
        return {window.start, {last, LineLength(source, last)}};
    }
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
    const std::uint64_t count = source.Count().get();
    if (count == 0 || end.line >= count)
        return false;
    caret = ClampPosition(source, caret);
    if (caret < start || end < caret)
        return false;
    // Room is kept before the caret, for a reader that reads back; ahead of it the window
    // reads ahead already, and a reader reading on keeps its offsets to the window's end.
    const std::uint64_t lo = start.line == 0 ? 0 : start.line + KeepLines;
    const std::uint64_t hi = end.line;
    const auto inside = [&](std::uint64_t line) { return lo <= line && line <= hi; };
    if (!inside(caret.line))
        return false;
    // Lines in sight near the caret are in the window too (see Around).
    const bool nearSight =
        caret.line + MarginLines >= firstShown && caret.line <= lastShown + MarginLines;
    // (The last of them may pass the window's end as a reader reading on scrolls its last
    // lines into sight.)
    if (nearSight && !(inside(firstShown) && lastShown >= lo))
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
    return source.Count() == LineCount(0) ? 0 : DecodedLength(source, start, end);
}

std::uint64_t MemoTextWindow::OffsetOf(const LineSource& source, TextPosition p) const
{
    if (source.Count() == LineCount(0))
        return 0;
    return DecodedLength(source, start, std::clamp(p, start, end));
}

TextPosition MemoTextWindow::PositionOf(const LineSource& source, std::uint64_t offset) const
{
    if (source.Count() == LineCount(0))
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

} // namespace combinations::detail
