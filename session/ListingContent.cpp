/*
 * Turns a whole listing, or a range of its lines, into the byte span to save.
 */
#include "session/ListingContent.h"

namespace combinations {

ListingContent::ListingContent(const ComputedListing& listing)
    : m_copy(listing), m_begin(0), m_end(listing.TextBytes())
{
}

ListingContent::ListingContent(const ComputedListing& listing, LineRange lines)
    : m_copy(listing), m_begin(listing.Offset(LineIndex(lines.first))),
      m_end(listing.Offset(LineIndex(lines.last + 1)))
{
}

} // namespace combinations
