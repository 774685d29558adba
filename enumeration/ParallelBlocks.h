#pragma once

#include "enumeration/BlockSink.h"
#include "enumeration/WakeWord.h"
#include "index/LineKernel.h"
#include "index/ListingIndex.h"
#include "index/SubtreeTemplates.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

namespace combinations::detail {

// The lines of a run computed by worker threads and delivered in order on the calling
// thread. The text is cut into chunks of about `blockBytes`, each holding the lines that start
// in its range of bytes; a worker takes the next chunk, fills a slot of the ring with it, and
// the calling thread hands the slots to the sink in chunk order.
class ParallelBlocks {
public:
    // Takes every buffer and kernel up front; starts no thread yet.
    ParallelBlocks(const ListingIndex& index, const SubtreeTemplates& templates, unsigned workers,
                   KernelPath path, std::size_t blockBytes, bool discardsText = false,
                   int workerNiceness = 0, bool sharesCores = false);
    ~ParallelBlocks();
    ParallelBlocks(const ParallelBlocks&) = delete;
    ParallelBlocks& operator=(const ParallelBlocks&) = delete;

    // Starts the workers and delivers every chunk; returns the lines delivered, or nothing
    // when no worker could start (the caller then does the work itself).
    bool Run(BlockSink& sink, std::uint64_t& delivered);

    unsigned Workers() const noexcept { return static_cast<unsigned>(m_kernels.size()); }

private:
    // A slot's counters hold chunk numbers modulo 2^31; Stopped is none of them.
    static constexpr std::uint32_t Stopped = ~std::uint32_t{0};
    static std::uint32_t Tag(std::uint64_t chunk) noexcept
    {
        return static_cast<std::uint32_t>(chunk & 0x7FFFFFFFu);
    }

    // Each on cache lines of its own: its two words are written by different threads.
    struct alignas(64) Slot {
        std::unique_ptr<char[]> text;
        WakeWord freeFor; // the chunk a worker may fill it with
        WakeWord filled;  // the chunk it holds, plus one; 0 for none
        std::size_t bytes = 0;
        std::uint64_t lines = 0;
        std::exception_ptr error;
    };

    void Work(LineKernel& kernel);
    void Fill(LineKernel& kernel, Slot& slot, std::uint64_t chunk) const;
    void StopWorkers() noexcept;

    std::size_t m_blockBytes;
    std::size_t m_capacity;
    std::size_t m_pieceCapacity; // with discardsText, else 0
    int m_workerNiceness;
    bool m_sharesCores; // more threads than cores: waits give the core away
    std::uint64_t m_chunks;
    std::vector<std::unique_ptr<LineKernel>> m_kernels;
    std::unique_ptr<Slot[]> m_slots;
    std::size_t m_slotCount;
    std::atomic<std::uint64_t> m_next{0};
    std::vector<std::thread> m_threads;
};

} // namespace combinations::detail
