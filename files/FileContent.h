#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace combinations {

// The bytes a file is to hold, of a size known before the first one is written.
class FileContent {
public:
    virtual ~FileContent() = default;

    virtual std::uint64_t Size() const = 0;

    // Copies bytes [offset, offset + length) (within Size()) to `out`. Disjoint ranges may be
    // read from several threads at once.
    virtual void Read(std::uint64_t offset, char* out, std::size_t length) const = 0;
};

// Content that is already in memory.
class BytesContent final : public FileContent {
public:
    explicit BytesContent(std::string_view bytes) noexcept : m_bytes(bytes) {}

    std::uint64_t Size() const override { return m_bytes.size(); }
    void Read(std::uint64_t offset, char* out, std::size_t length) const override;

private:
    std::string_view m_bytes;
};

} // namespace combinations
