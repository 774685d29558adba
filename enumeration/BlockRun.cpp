#include "enumeration/BlockRun.h"

#include "base/Cores.h"
#include "enumeration/ParallelBlocks.h"

#include <algorithm>

namespace combinations {

std::int32_t RunBlocks(std::int32_t count, BlockSink& sink, TickSource& ticks,
                       const BlockRunOptions& options)
{
    // All the run needs is taken before the clock starts.
    detail::BlockRun run(count, options);
    const std::uint32_t t0 = ticks.GetTickCount();
    run.Run(sink);
    const std::uint32_t t1 = ticks.GetTickCount();
    return ElapsedTicks(t0, t1);
}

namespace detail {

namespace {

// Workers need exact 64-bit offsets to cut the text into chunks, and a run below some
// blocks is over before they would start.
constexpr std::uint32_t ParallelLetters = 38;
constexpr std::uint64_t ParallelBlocksFrom = 8;
// Measured on 2 to 15 cores into /dev/null: below 8, the workers on every core were faster
// (by a third on 3 cores); from 8 on, one core fewer was as fast, without a system call in
// the calling thread's waits.
constexpr unsigned OwnCoreFrom = 8;

unsigned ThreadsFor(const ListingIndex& index, const BlockRunOptions& options)
{
    // Every block goes through the calling thread. A sink that discards takes a block in no
    // time, so the calling thread does little but wait for the next one; from OwnCoreFrom
    // cores on, one core less for the workers costs little, whatever the sink. There the
    // calling thread gets a core of its own, and the workers the rest; with fewer, every
    // core computes and the calling thread shares one (see ParallelBlocks' sharesCores).
    const unsigned cores = UsableCores();
    const unsigned threads = options.threads != 0                           ? options.threads
                             : options.discardsText || cores >= OwnCoreFrom ? cores - 1
                                                                            : cores;
    if (threads < 2 || index.LetterCount() > ParallelLetters ||
        index.TextBytes() < ParallelBlocksFrom * options.blockBytes)
        return 0;
    return threads;
}

// Blocks of no bytes are blocks of the usual size.
BlockRunOptions Normalised(BlockRunOptions options) noexcept
{
    if (options.blockBytes == 0)
        options.blockBytes = BlockRunOptions{}.blockBytes;
    return options;
}

} // namespace

BlockRun::BlockRun(std::int32_t count, const BlockRunOptions& asked)
    : m_index(count), m_templates(m_index.LetterCount()),
      m_kernel(m_index, m_templates, asked.path),
      m_capacity(std::max(Normalised(asked).blockBytes, m_kernel.LongestLine())),
      m_blockBytes(Normalised(asked).blockBytes), m_discardsText(asked.discardsText)
{
    const BlockRunOptions options = Normalised(asked);
    const unsigned workers = ThreadsFor(m_index, options);
    if (workers != 0) {
        m_parallel = std::make_unique<ParallelBlocks>(
            m_index, m_templates, workers, options.path, options.blockBytes, options.discardsText,
            options.workerNiceness, workers + 1 > UsableCores());
    }
    m_buffer.reset(new char[m_capacity]);
}

BlockRun::~BlockRun() = default;

unsigned BlockRun::Workers() const noexcept
{
    return m_parallel ? m_parallel->Workers() : 0;
}

std::uint64_t BlockRun::Run(BlockSink& sink)
{
    std::uint64_t delivered = 0;
    if (m_parallel && m_parallel->Run(sink, delivered))
        return delivered;
    return RunHere(sink);
}

std::uint64_t BlockRun::RunHere(BlockSink& sink)
{
    std::uint64_t delivered = 0;
    m_kernel.Seek(0);
    while (!m_kernel.AtEnd()) {
        std::uint64_t lines = 0;
        std::size_t bytes = 0;
        if (m_discardsText) {
            // A block's worth of text, over the same piece.
            const std::size_t piece =
                std::min(m_capacity, std::max(DiscardedPieceBytes, m_kernel.LongestLine()));
            while (bytes < m_blockBytes && !m_kernel.AtEnd())
                bytes += m_kernel.Fill(m_buffer.get(), piece, UINT64_MAX, lines);
            sink.AddDiscarded(lines, bytes);
        } else {
            bytes = m_kernel.Fill(m_buffer.get(), m_capacity, UINT64_MAX, lines);
            sink.AddBlock({m_buffer.get(), bytes}, lines);
        }
        delivered += lines;
        sink.ProcessMessages();
        if (sink.StopRequested())
            break;
    }
    return delivered;
}

} // namespace detail

} // namespace combinations
