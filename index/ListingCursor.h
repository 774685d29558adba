#pragma once

#include "index/LineKernel.h"
#include "index/ListingIndex.h"
#include "index/SubtreeTemplates.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace combinations {

// Consecutive lines of a run's listing from any line on, each computed from the one before, in
// the listing's own bytes.
class ListingCursor {
public:
    // The index must outlive the cursor.
    ListingCursor(const ListingIndex& index, std::uint64_t first,
                  KernelPath path = KernelPath::Best);

    // The next line without its CR LF, valid until the next call; AtEnd() must be false.
    std::string_view Next();
    bool AtEnd() const noexcept { return m_taken == m_batch && m_kernel.AtEnd(); }
    std::uint64_t NextLine() const noexcept { return m_kernel.NextLine() - (m_batch - m_taken); }

private:
    // Lines are made this many at a time, into a buffer of at least this many bytes.
    static constexpr std::size_t BatchLines = 1024;
    static constexpr std::size_t BatchBytes = std::size_t{64} << 10;

    SubtreeTemplates m_templates;
    detail::LineKernel m_kernel;
    std::size_t m_capacity;
    std::unique_ptr<char[]> m_buffer;
    std::unique_ptr<std::size_t[]> m_ends; // where each line of the batch ends
    std::size_t m_batch = 0;               // lines in the batch
    std::size_t m_taken = 0;               // lines of it handed out
};

// Writes the listing's text bytes [offset, offset + length) (no report line), which must lie
// within index.TextBytes(), for an index whose format is the listing's own bytes. Safe from several
// threads at once. `templates` must be those of the index's count; without them the call makes its
// own.
void ReadText(const ListingIndex& index, const SubtreeTemplates& templates, std::uint64_t offset,
              char* out, std::size_t length, KernelPath path = KernelPath::Best);
void ReadText(const ListingIndex& index, std::uint64_t offset, char* out, std::size_t length,
              KernelPath path = KernelPath::Best);

} // namespace combinations
