/*
 * Rebuilds a listing from its letter count, the position reached and any report line, leaving the
 * original free to change.
 */
#include "lines/ListingCopy.h"

#include <string>

namespace combinations {

ListingCopy::ListingCopy(const ComputedListing& listing)
    : m_listing(static_cast<std::int32_t>(listing.Index().LetterCount()))
{
    m_listing.SetReached(listing.Reached());
    if (listing.HasReport()) {
        std::string scratch;
        m_listing.SetReport(listing.Line(EndOf(listing.Reached()), scratch));
    }
}

} // namespace combinations
