#pragma once

#include "base/Result.h"
#include "index/KernelPath.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace combinations {

// How a run in blocks goes.
struct BlockRunOptions {
    // Threads that compute lines; 0 takes one for each core the process may run on (but one,
    // which the calling thread keeps, from 8 cores on and for a sink that discards). Runs too
    // small to share, and runs on more letters than the workers handle, use the calling thread
    // alone.
    unsigned threads = 0;
    KernelPath path = KernelPath::Best;
    // About this many bytes of text a block.
    std::size_t blockBytes = std::size_t{1} << 20;
    // The sink only counts the lines: each block's text is still made, every byte of it, but
    // piece by piece into a buffer that stays in the core's cache, and the sink gets the
    // block's counts through AddDiscarded instead of its text.
    bool discardsText = false;
    // Added to the workers' nice value (the calling thread keeps its own): a run in a window
    // gives way to the desktop and to a screen reader, whose answers to a key have 100 ms.
    int workerNiceness = 0;
};

// Pieces of a block whose text is not kept: small enough to stay in a core's own cache.
inline constexpr std::size_t DiscardedPieceBytes = std::size_t{128} << 10;

// What a run in blocks (RunBlocks) needs from its surroundings: a place for many lines at a
// time and, after each block, an event pass (ProcessMessages, then StopRequested). The blocks
// come in the listing's order; a stop keeps the blocks delivered so far, an exact prefix of the
// listing.
class BlockSink {
public:
    virtual ~BlockSink() = default;

    // `text` holds `lines` (at least one) consecutive lines, each followed by CR LF. It is
    // valid during the call only.
    virtual void AddBlock(std::string_view text, std::uint64_t lines) = 0;

    // With BlockRunOptions::discardsText, in place of AddBlock: `lines` (at least one)
    // consecutive lines were made, `bytes` of text with their CR LFs, and not kept.
    virtual void AddDiscarded(std::uint64_t lines, std::uint64_t /*bytes*/) { AddBlock({}, lines); }

    virtual void ProcessMessages() = 0;
    // Asked after every event pass; true ends the run there.
    virtual bool StopRequested() { return false; }

    // A part of the run failed and the run went on without it (a worker thread that did not
    // start, the others taking its blocks): for the program to show, or not.
    virtual void Note(const Failure& /*failure*/) {}
};

} // namespace combinations
