#pragma once

#include "lines/ComputedListing.h"

#include <cstddef>

namespace combinations {

// The text of a listing as it stands, kept apart from it: the run's count, the lines it reached
// (a few bytes a letter) and its report line. A save reads this, so that nothing done to the
// listing meanwhile can change what it writes.
class ListingCopy {
public:
    explicit ListingCopy(const ComputedListing& listing);

    ByteOffset TextBytes() const { return m_listing.TextBytes(); }
    // As ComputedListing::Read; several threads may read at once.
    void Read(ByteOffset offset, char* out, std::size_t length) const
    {
        m_listing.Read(offset, out, length);
    }

private:
    ComputedListing m_listing;
};

} // namespace combinations
