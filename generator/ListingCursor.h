#pragma once

#include "LineKernel.h"
#include "ListingIndex.h"
#include "SubtreeTemplates.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

// Consecutive lines of a run's listing from any line on, each computed from the one before.
class ListingCursor {
public:
    // The index must outlive the cursor.
    ListingCursor(const ListingIndex& index, std::uint64_t first,
                  KernelPath path = KernelPath::Best);

    // The next line without its CR LF, valid until the next call; AtEnd() must be false.
    std::string_view Next();
    bool AtEnd() const noexcept { return m_kernel.AtEnd(); }
    std::uint64_t NextLine() const noexcept { return m_kernel.NextLine(); }

private:
    SubtreeTemplates m_templates;
    LineKernel m_kernel;
    std::unique_ptr<char[]> m_buffer;
};

// Writes the listing's text bytes [offset, offset + length) (no report line), which must lie
// within index.TextBytes(). Safe from several threads at once.
void ReadText(const ListingIndex& index, std::uint64_t offset, char* out, std::size_t length,
              KernelPath path = KernelPath::Best);
