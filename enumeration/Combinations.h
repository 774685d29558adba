#pragma once

#include "enumeration/Ticks.h"
#include "index/Count.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace combinations {

// A text string: single bytes with value semantics. The program's own texts are Windows-1251.
using TextString = std::string;

// The lines a run fills: the window's memo, or the command-line companion's output.
class Listing {
public:
    virtual ~Listing() = default;
    virtual void Clear() = 0;
    virtual void Add(std::string_view line) = 0;
};

class CountSource {
public:
    virtual ~CountSource() = default;
    // Not const: reading the window's count field may rewrite its text.
    virtual std::int32_t Value() = 0;
};

// What the enumeration needs from its surroundings: a place for each line and a chance for
// the user interface to handle its events after each line.
class LineSink {
public:
    virtual ~LineSink() = default;
    virtual void Add(std::string_view line) = 0;
    virtual void ProcessMessages() = 0;
    // Asked after every event pass; true ends the enumeration there.
    virtual bool StopRequested() { return false; }
};

// "abc..." with the i-th byte (97 + i) mod 256; empty for count <= 0.
TextString LetterSequence(std::int32_t count);

// Emits every bracketed variant of the stretch s[i..j] (1-based, inclusive), depth first,
// each line followed by one event pass. s itself is never changed.
void EnumerateBrackets(std::string_view s, std::int32_t i, std::int32_t j, LineSink& sink);

// One run: clears the listing, enumerates for the count read from `count`, line by line, and
// appends the report line with the time the enumeration took. The same run in blocks computed
// on every core, for a sink that takes many lines at a time, is RunBlocks (BlockRun.h).
void RunCombinations(Listing& listing, CountSource& count, TickSource& ticks, LineSink& sink);

// The report line, "Время работы: H:M:S.MS" in Windows-1251.
TextString FormatElapsed(std::int32_t milliseconds);

} // namespace combinations
