#pragma once

#include "lines/LineSource.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <thread>

namespace combinations {

// A block of anonymous memory that grows in place. Growth remaps pages instead of copying
// them, so a buffer of gigabytes never needs twice its size while it grows, and clearing
// returns the memory to the system at once. Once it is large, a helper thread asks the
// system for the pages ahead of the end, so that the writer does not wait for each new
// page to be cleared.
class GrowableRegion {
public:
    GrowableRegion() = default;
    GrowableRegion(const GrowableRegion&) = delete;
    GrowableRegion& operator=(const GrowableRegion&) = delete;
    ~GrowableRegion() { Release(); }

    // n more bytes at the end; throws std::bad_alloc when the system refuses.
    char* Extend(std::size_t n)
    {
        if (n > m_capacity - m_size)
            Grow(n);
        char* p = m_data + m_size;
        m_size += n;
        m_publishedSize.store(m_size, std::memory_order_relaxed);
        return p;
    }
    void Truncate(std::size_t size) noexcept
    {
        m_size = size < m_size ? size : m_size;
        m_publishedSize.store(m_size, std::memory_order_relaxed);
    }
    void Release() noexcept;

    const char* Data() const noexcept { return m_data; }
    std::size_t Size() const noexcept { return m_size; }

private:
    void Grow(std::size_t n);
    void StartPrefetch();
    void Prefetch(char* data, std::size_t capacity) noexcept;
    void StopPrefetch() noexcept;

    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    // What the prefetch thread knows of the writer: the size, and when to end.
    std::atomic<std::size_t> m_publishedSize = 0;
    std::atomic<bool> m_stopPrefetch = false;
    std::thread m_prefetch;
};

// The listing's lines as one byte buffer of text, each line followed by CR LF, and an index
// of 6-byte start offsets: the text plus 8 bytes a line in all. Lines may hold any byte,
// zero included.
class LineStore final : public LineSource {
public:
    void Clear() noexcept
    {
        m_text.Release();
        m_index.Release();
        m_count = 0;
    }

    void Add(std::string_view line)
    {
        const std::uint64_t start = m_text.Size();
        std::memcpy(m_index.Extend(OffsetBytes), &start, OffsetBytes); // little-endian
        char* p;
        try {
            p = m_text.Extend(line.size() + 2);
        } catch (...) {
            m_index.Truncate(m_index.Size() - OffsetBytes); // keep text and index in step
            throw;
        }
        if (!line.empty())
            std::memcpy(p, line.data(), line.size());
        p[line.size()] = '\r';
        p[line.size() + 1] = '\n';
        ++m_count;
    }

    std::uint64_t Count() const noexcept override { return m_count; }
    std::string_view Line(std::uint64_t index, std::string& /*scratch*/) const override
    {
        return Line(index);
    }
    std::uint64_t Offset(std::uint64_t index) const override
    {
        return index < m_count ? StartOf(index) : m_text.Size();
    }
    std::uint64_t LineAt(std::uint64_t offset) const override;

    // Line `index` (< Count()) without its CR LF.
    std::string_view Line(std::uint64_t index) const noexcept
    {
        const std::uint64_t start = StartOf(index);
        const std::uint64_t end = index + 1 < m_count ? StartOf(index + 1) : m_text.Size();
        return {m_text.Data() + start, static_cast<std::size_t>(end - start - 2)};
    }

    // The whole listing: every line followed by CR LF.
    std::string_view Text() const noexcept { return {m_text.Data(), m_text.Size()}; }

    // Bytes held for the lines, text and index.
    std::uint64_t MemoryBytes() const noexcept { return m_text.Size() + m_index.Size(); }

private:
    static constexpr std::size_t OffsetBytes = 6;

    std::uint64_t StartOf(std::uint64_t index) const noexcept
    {
        std::uint64_t offset = 0;
        std::memcpy(&offset, m_index.Data() + index * OffsetBytes, OffsetBytes);
        return offset;
    }

    GrowableRegion m_text;
    GrowableRegion m_index;
    std::uint64_t m_count = 0;
};

} // namespace combinations
