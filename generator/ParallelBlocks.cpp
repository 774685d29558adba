/*
 * Cuts the listing's text into chunks, has worker threads produce them side by side and hands them
 * to the sink in listing order on the thread that called Run. Workers claim chunk numbers from
 * m_next, and chunk c goes through slot c % m_slots.size(), so the slots form a ring. Under
 * m_mutex a slot's chunk and ready fields pass it back and forth: a worker fills it while ready is
 * false, Run empties it while ready is true.
 */
#include "ParallelBlocks.h"

#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

ParallelBlocks::ParallelBlocks(const ListingIndex& index, const SubtreeTemplates& templates,
                               unsigned workers, KernelPath path, std::size_t blockBytes)
    : m_index(index), m_blockBytes(blockBytes)
{
    m_chunks = (index.TextBytes() + blockBytes - 1) / blockBytes;
    if (workers > m_chunks)
        workers = static_cast<unsigned>(m_chunks);
    for (unsigned w = 0; w < workers; ++w)
        m_kernels.push_back(std::make_unique<LineKernel>(index, templates, path));
    // A chunk holds the lines that start in its bytes: at most its size and a line.
    m_capacity = blockBytes + (m_kernels.empty() ? 0 : m_kernels[0]->LongestLine());
    // Two slots a worker, so that each can go on while the sink takes the one before.
    m_slots.resize(2 * std::size_t{workers});
    for (Slot& slot : m_slots)
        slot.text.reset(new char[m_capacity]);
}

ParallelBlocks::~ParallelBlocks() = default;

// The first line that starts at or after the chunk's first byte.
std::uint64_t ParallelBlocks::ChunkStart(std::uint64_t chunk) const
{
    const std::uint64_t from = chunk * m_blockBytes;
    if (from >= m_index.TextBytes())
        return m_index.Lines();
    // With 100-byte chunks and a line over bytes 95 to 110, byte 100 falls inside that line, which
    // belongs to chunk 0; chunk 1 starts at the line after it.
    const std::uint64_t line = m_index.LineAt(from);
    return m_index.Offset(line) == from ? line : line + 1;
}

void ParallelBlocks::Fill(LineKernel& kernel, Slot& slot, std::uint64_t chunk) const
{
    const std::uint64_t first = ChunkStart(chunk);
    // Ending where the next chunk starts leaves no gap or overlap. Inside a line longer than a
    // chunk both bounds can be equal, which gives zero lines.
    const std::uint64_t end = ChunkStart(chunk + 1);
    kernel.Seek(first);
    slot.lines = 0;
    slot.bytes = kernel.Fill(slot.text.get(), m_capacity, end - first, slot.lines);
}

void ParallelBlocks::Work(LineKernel& kernel)
{
    for (;;) {
        const std::uint64_t chunk = m_next.fetch_add(1);
        if (chunk >= m_chunks)
            return;
        Slot& slot = m_slots[chunk % m_slots.size()];
        {
            std::unique_lock lock(m_mutex);
            // With 6 slots, chunk 8 uses slot 2 and waits here until Run has delivered chunk 2 and
            // raised slot.chunk from 2 to 8.
            m_free.wait(lock, [&] { return m_stop || (slot.chunk == chunk && !slot.ready); });
            if (m_stop)
                return;
        }
        std::exception_ptr error;
        try {
            Fill(kernel, slot, chunk);
        } catch (...) {
            // An exception leaving a thread would end the program, so it travels in the slot and
            // Run rethrows it when this chunk's turn comes.
            error = std::current_exception();
        }
        {
            const std::lock_guard lock(m_mutex);
            slot.error = error;
            slot.ready = true;
        }
        m_ready.notify_one();
    }
}

void ParallelBlocks::StopWorkers() noexcept
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_free.notify_all();
}

bool ParallelBlocks::Run(BlockSink& sink, std::uint64_t& delivered)
{
    m_stop = false;
    m_next = 0;
    for (std::size_t s = 0; s < m_slots.size(); ++s) {
        m_slots[s].chunk = s;
        m_slots[s].ready = false;
    }
    std::vector<std::thread> threads;
    // Runs on every way out, exceptions included. The stop must come before the joins, as a worker
    // waiting for a slot would otherwise never finish.
    struct Join {
        ParallelBlocks& blocks;
        std::vector<std::thread>& threads;
        ~Join()
        {
            blocks.StopWorkers();
            for (std::thread& t : threads)
                t.join();
        }
    } join{*this, threads};

    for (const auto& kernel : m_kernels) {
        try {
            threads.emplace_back([this, k = kernel.get()] { Work(*k); });
        } catch (const std::system_error& e) {
            // Fewer workers: the others take its chunks.
            std::fprintf(stderr, "combinations: a worker thread did not start: %s\n", e.what());
            break;
        }
    }
    // False means that the sink has received nothing, be it for want of threads or of chunks.
    if (threads.empty())
        return false;

    for (std::uint64_t chunk = 0; chunk < m_chunks; ++chunk) {
        Slot& slot = m_slots[chunk % m_slots.size()];
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [&] { return slot.ready; });
        }
        if (slot.error)
            std::rethrow_exception(slot.error);
        if (slot.lines != 0) {
            sink.AddBlock({slot.text.get(), slot.bytes}, slot.lines);
            delivered += slot.lines;
        }
        {
            const std::lock_guard lock(m_mutex);
            slot.ready = false;
            slot.chunk += m_slots.size();
        }
        // Each worker waits for its own slot, so waking a single one could pick one that still
        // cannot go on.
        m_free.notify_all();
        sink.ProcessMessages();
        if (sink.StopRequested())
            break;
    }
    return true;
}
