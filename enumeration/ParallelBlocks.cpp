#include "enumeration/ParallelBlocks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace combinations::detail {

namespace {

constexpr std::size_t LookaheadBytes = std::size_t{64} << 20;

// Adds `by` to the calling thread's nice value; Linux keeps one for each thread. A thread that
// may not change it runs as it is: the run's result is the same, only its share of the cores
// differs.
void GiveWay(int by) noexcept
{
    const auto self = static_cast<id_t>(gettid());
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, self);
    if (errno == 0)
        setpriority(PRIO_PROCESS, self, std::min(now + by, 19));
}

} // namespace

ParallelBlocks::ParallelBlocks(const ListingIndex& index, const SubtreeTemplates& templates,
                               unsigned workers, KernelPath path, std::size_t blockBytes,
                               bool discardsText, int workerNiceness, bool sharesCores)
    : m_blockBytes(blockBytes), m_pieceCapacity(0), m_workerNiceness(workerNiceness),
      m_sharesCores(sharesCores)
{
    m_chunks = (index.TextBytes() + blockBytes - 1) / blockBytes;
    if (workers > m_chunks)
        workers = static_cast<unsigned>(m_chunks);
    for (unsigned w = 0; w < workers; ++w)
        m_kernels.push_back(std::make_unique<LineKernel>(index, templates, path));
    // A chunk holds the lines that start in its bytes: at most its size and a line.
    const std::size_t longest = m_kernels.empty() ? 0 : m_kernels[0]->LongestLine();
    m_capacity = blockBytes + longest;
    if (discardsText) {
        m_pieceCapacity = std::max(DiscardedPieceBytes, longest);
        m_capacity = std::min(m_capacity, m_pieceCapacity);
    }
    // Two slots a worker, so that each can go on while the sink takes the one before; up to
    // four while they take at most LookaheadBytes, so that a thread that loses its core a
    // while (to another program) holds up the others later, and they sleep less often.
    m_slotCount = 2 * std::size_t{workers};
    while (m_slotCount < 4 * std::size_t{workers} &&
           (m_slotCount + workers) * m_capacity <= LookaheadBytes)
        m_slotCount += workers;
    m_slots = std::make_unique<Slot[]>(m_slotCount);
    for (std::size_t s = 0; s < m_slotCount; ++s)
        m_slots[s].text.reset(new char[m_capacity]);
    m_threads.reserve(workers);
}

ParallelBlocks::~ParallelBlocks() = default;

void ParallelBlocks::Fill(LineKernel& kernel, Slot& slot, std::uint64_t chunk) const
{
    // The chunk holds the lines that start in its bytes.
    const std::uint64_t first = kernel.FirstLineFrom(chunk * m_blockBytes);
    const std::uint64_t end = kernel.FirstLineFrom((chunk + 1) * m_blockBytes);
    kernel.Seek(first);
    slot.lines = 0;
    slot.bytes = kernel.Fill(slot.text.get(), m_capacity, end - first, slot.lines);
    // Text that is not kept: the rest of the chunk over the same piece, still in cache.
    while (m_pieceCapacity != 0 && slot.lines < end - first)
        slot.bytes +=
            kernel.Fill(slot.text.get(), m_capacity, end - first - slot.lines, slot.lines);
}

void ParallelBlocks::Work(LineKernel& kernel)
{
    if (m_workerNiceness > 0)
        GiveWay(m_workerNiceness);
    for (;;) {
        const std::uint64_t chunk = m_next.fetch_add(1);
        if (chunk >= m_chunks)
            return;
        Slot& slot = m_slots[chunk % m_slotCount];
        if (!slot.freeFor.WaitFor(Tag(chunk), Stopped, m_sharesCores))
            return;
        slot.error = nullptr;
        try {
            Fill(kernel, slot, chunk);
        } catch (...) {
            slot.error = std::current_exception();
        }
        slot.filled.Set(Tag(chunk) + 1);
    }
}

void ParallelBlocks::StopWorkers() noexcept
{
    for (std::size_t s = 0; s < m_slotCount; ++s)
        m_slots[s].freeFor.Set(Stopped);
}

bool ParallelBlocks::Run(BlockSink& sink, std::uint64_t& delivered)
{
    m_next = 0;
    for (std::size_t s = 0; s < m_slotCount; ++s) {
        m_slots[s].freeFor.Reset(Tag(s));
        m_slots[s].filled.Reset(0);
    }
    std::vector<std::thread>& threads = m_threads;
    struct Join {
        ParallelBlocks& blocks;
        std::vector<std::thread>& threads;
        ~Join()
        {
            blocks.StopWorkers();
            for (std::thread& t : threads)
                t.join();
            threads.clear();
        }
    } join{*this, threads};

    for (const auto& kernel : m_kernels) {
        try {
            threads.emplace_back([this, k = kernel.get()] { Work(*k); });
        } catch (const std::exception& e) { // std::system_error, or std::bad_alloc
            // Fewer workers: the others take its chunks.
            sink.Note(FailureFrom(Stage::Thread, "a worker thread did not start", e));
            break;
        }
    }
    if (threads.empty())
        return false;

    for (std::uint64_t chunk = 0; chunk < m_chunks; ++chunk) {
        Slot& slot = m_slots[chunk % m_slotCount];
        slot.filled.WaitFor(Tag(chunk) + 1, Stopped, m_sharesCores);
        if (slot.error)
            std::rethrow_exception(slot.error);
        if (slot.lines != 0) {
            if (m_pieceCapacity != 0)
                sink.AddDiscarded(slot.lines, slot.bytes);
            else
                sink.AddBlock({slot.text.get(), slot.bytes}, slot.lines);
            delivered += slot.lines;
        }
        slot.freeFor.Set(Tag(chunk + m_slotCount));
        sink.ProcessMessages();
        if (sink.StopRequested())
            break;
    }
    return true;
}

} // namespace combinations::detail
