#pragma once

#include "files/FileContent.h"
#include "lines/ComputedListing.h"
#include "lines/ListingCopy.h"

#include <cstddef>
#include <cstdint>

namespace combinations {

// Lines [first, last] of a listing, 0-based, both included.
struct LineRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};

// Whole lines of a listing as the bytes of the file they are saved to, each followed by CR
// LF, from a copy taken when it is made: what is done to the listing meanwhile does not change
// what is written.
class ListingContent final : public FileContent {
public:
    // The whole listing, its report line included.
    explicit ListingContent(const ComputedListing& listing);
    // Its lines `lines` (within the listing).
    ListingContent(const ComputedListing& listing, LineRange lines);

    std::uint64_t Size() const override { return m_end - m_begin; }
    void Read(std::uint64_t offset, char* out, std::size_t length) const override
    {
        m_copy.Read(m_begin + offset, out, length);
    }

private:
    ListingCopy m_copy;
    ByteOffset m_begin;
    ByteOffset m_end;
};

} // namespace combinations
