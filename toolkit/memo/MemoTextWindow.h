#pragma once

#include "lines/LineSource.h"
#include "toolkit/memo/TextPosition.h"

#include <cstdint>

namespace combinations::detail {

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

} // namespace combinations::detail
