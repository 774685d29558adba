#pragma once

#include "enumeration/BlockSink.h"
#include "enumeration/Ticks.h"
#include "index/LineKernel.h"
#include "index/ListingIndex.h"
#include "index/SubtreeTemplates.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace combinations {

// One run in blocks: every line for `count` given to the sink in blocks, in order, computed on
// as many cores as `options` asks for, with one event pass after each block. Returns the
// milliseconds it took, from just before the first block to just after the last, read from
// `ticks`; the caller adds the report line (FormatElapsed). Throws CountTooLarge above
// MaxCount, before reading the clock.
std::int32_t RunBlocks(std::int32_t count, BlockSink& sink, TickSource& ticks,
                       const BlockRunOptions& options = {});

namespace detail {

class ParallelBlocks;

// One enumeration of a run into a block sink. Everything it needs is taken when it is made,
// so that the run itself throws only from the sink; a worker thread that cannot start means
// one worker fewer (told to the sink's Note), and none means the calling thread does the work.
class BlockRun {
public:
    // Throws CountTooLarge above MaxCount.
    BlockRun(std::int32_t count, const BlockRunOptions& options);
    ~BlockRun();
    BlockRun(const BlockRun&) = delete;
    BlockRun& operator=(const BlockRun&) = delete;

    // Gives the sink every line of the run in blocks, in order, one event pass after each
    // block, and ends after the pass that asks for a stop. Returns the lines delivered.
    std::uint64_t Run(BlockSink& sink);

    // The worker threads it will start: 0 when the calling thread does the work.
    unsigned Workers() const noexcept;

private:
    std::uint64_t RunHere(BlockSink& sink);

    ListingIndex m_index;
    SubtreeTemplates m_templates;
    LineKernel m_kernel;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity;
    std::size_t m_blockBytes;
    bool m_discardsText;
    std::unique_ptr<ParallelBlocks> m_parallel;
};

} // namespace detail

} // namespace combinations
