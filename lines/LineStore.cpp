#include "lines/LineStore.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <sys/mman.h>
#include <system_error>
#include <unistd.h>

namespace combinations {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the line index stores offsets little-endian");

namespace {

constexpr std::size_t MinimumCapacity = std::size_t{1} << 20;
// Regions from this size on get their pages ahead of the writer, this far ahead, this much
// at a time.
constexpr std::size_t PrefetchFrom = std::size_t{16} << 20;
constexpr std::size_t PrefetchAhead = std::size_t{32} << 20;
constexpr std::size_t PrefetchChunk = std::size_t{2} << 20;
// While it is ahead the thread naps; after this many naps with no new bytes it ends, so that a
// listing left on screen costs no wake-ups.
constexpr auto PrefetchNap = std::chrono::microseconds(500);
constexpr int PrefetchIdleNaps = 100;

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14
#endif

std::size_t PageSize() noexcept
{
    static const auto size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

} // namespace

void GrowableRegion::Grow(std::size_t n)
{
    if (n > SIZE_MAX / 4 - m_size)
        throw std::bad_alloc();
    std::size_t capacity = std::max({m_size + n, m_capacity * 2, MinimumCapacity});
    capacity = (capacity + PageSize() - 1) / PageSize() * PageSize();
    StopPrefetch(); // the mapping may move
    void* p = m_data == nullptr ? mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                : mremap(m_data, m_capacity, capacity, MREMAP_MAYMOVE);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    // Huge pages make the page faults of a listing of gigabytes some hundred times fewer.
    madvise(p, capacity, MADV_HUGEPAGE);
    m_data = static_cast<char*>(p);
    m_capacity = capacity;
    if (m_capacity >= PrefetchFrom)
        StartPrefetch();
}

void GrowableRegion::StartPrefetch()
{
    m_stopPrefetch.store(false);
    try {
        m_prefetch =
            std::thread([this, data = m_data, capacity = m_capacity] { Prefetch(data, capacity); });
    } catch (const std::system_error&) {
        // At a thread or process limit: the writer faults its pages in itself.
    }
}

void GrowableRegion::Prefetch(char* data, std::size_t capacity) noexcept
{
    std::size_t populated = m_publishedSize.load(std::memory_order_relaxed);
    std::size_t lastSize = populated;
    int idleNaps = 0;
    while (!m_stopPrefetch.load(std::memory_order_relaxed)) {
        const std::size_t size = m_publishedSize.load(std::memory_order_relaxed);
        populated = std::max(populated, size);
        if (populated + PrefetchChunk > capacity)
            return; // every page is in
        idleNaps = size == lastSize ? idleNaps + 1 : 0;
        lastSize = size;
        if (idleNaps > PrefetchIdleNaps)
            return; // the writer has stopped; a later growth starts a new thread
        if (populated + PrefetchChunk > size + PrefetchAhead) {
            std::this_thread::sleep_for(PrefetchNap);
            continue;
        }
        // Faults the pages in as a write would, without touching what they hold, so it
        // does not matter if the writer gets there first.
        const std::size_t start = populated / PageSize() * PageSize();
        if (madvise(data + start, PrefetchChunk, MADV_POPULATE_WRITE) != 0)
            return; // an older kernel, or no memory: the writer faults the pages itself
        populated = start + PrefetchChunk;
    }
}

void GrowableRegion::StopPrefetch() noexcept
{
    if (!m_prefetch.joinable())
        return;
    m_stopPrefetch.store(true);
    m_prefetch.join();
}

void GrowableRegion::Release() noexcept
{
    StopPrefetch();
    if (m_data != nullptr)
        munmap(m_data, m_capacity);
    m_data = nullptr;
    m_size = 0;
    m_publishedSize.store(0, std::memory_order_relaxed);
    m_capacity = 0;
}

std::uint64_t LineStore::LineAt(std::uint64_t offset) const
{
    // The last line that starts at or before `offset`.
    std::uint64_t low = 0;
    std::uint64_t high = m_count;
    while (high - low > 1) {
        const std::uint64_t middle = low + (high - low) / 2;
        if (StartOf(middle) <= offset)
            low = middle;
        else
            high = middle;
    }
    return low;
}

} // namespace combinations
