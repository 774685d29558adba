/*
 * Holds a region of memory in an anonymous mapping that Grow enlarges in capacity only, leaving
 * m_size alone, and that Release unmaps and resets so that a later Grow maps afresh.
 */
#include "LineStore.h"

#include <algorithm>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the line index stores offsets little-endian");

namespace {

constexpr std::size_t MinimumCapacity = std::size_t{1} << 20;

std::size_t PageSize() noexcept
{
    static const auto size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

} // namespace

void GrowableRegion::Grow(std::size_t n)
{
    // Tested before the sum is formed, so that m_size + n cannot wrap around.
    if (n > SIZE_MAX / 4 - m_size)
        throw std::bad_alloc();
    std::size_t capacity = std::max({m_size + n, m_capacity * 2, MinimumCapacity});
    // Rounds up to whole pages: with 4096-byte pages, 1048577 becomes 1052672.
    capacity = (capacity + PageSize() - 1) / PageSize() * PageSize();
    void* p = m_data == nullptr ? mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                : mremap(m_data, m_capacity, capacity, MREMAP_MAYMOVE);
    // A failed mremap leaves the old mapping in place and no member has changed yet, so the region
    // survives the throw. After a success it may have moved, and earlier pointers into it are
    // invalid.
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    // Huge pages make the page faults of a listing of gigabytes some hundred times fewer.
    madvise(p, capacity, MADV_HUGEPAGE);
    m_data = static_cast<char*>(p);
    m_capacity = capacity;
}

void GrowableRegion::Release() noexcept
{
    if (m_data != nullptr)
        munmap(m_data, m_capacity);
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
}

std::uint64_t LineStore::DefaultBudget() noexcept
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    if (pages <= 0)
        return std::uint64_t{1} << 30;
    return static_cast<std::uint64_t>(pages) * PageSize() / 2;
}
