#pragma once

#include "lines/LineSource.h"
#include "toolkit/memo/TextPosition.h"

#include <cstdint>

namespace combinations::detail {

// The part of the listing a screen reader sees: a listing may hold gigabytes, so it reads a
// window of whole lines around the caret and the lines in sight, as terminals offer theirs.
// Offsets count the window's characters, lines joined with "\n".
//
// Readers fix the text's length when they start to read on (Orca's say-all reads up to the
// length it found), so the window reads ahead: after the caret and the lines in sight it holds
// whole lines up to MaxBytes, all of a listing of 10 letters, some 5,000 lines of one of 20.
// It stays put while the reader moves the caret through it.
struct MemoTextWindow {
    // Lines before the lines in sight (or the caret, when it is out of sight), and at least as
    // many after them.
    static constexpr std::uint64_t MarginLines = 50;
    // At most this many bytes; where the margins alone are longer, the window is cut around
    // the caret.
    static constexpr std::uint64_t MaxBytes = 256 * 1024;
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
    // sight: both are inside it, KeepLines clear of its start (unless that is the listing's
    // own), and, where it was cut inside long lines, KeepBytes clear of the cut.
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
