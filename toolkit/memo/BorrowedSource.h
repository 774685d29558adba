/*
 * Forwards line queries to a source that can be swapped at run time, and reads as an empty listing
 * while there is none.
 */
#pragma once

#include "lines/LineSource.h"

#include <string>
#include <string_view>

namespace combinations {

namespace detail {

// The lines a memo shows: another source, borrowed, or none yet.
class BorrowedSource final : public LineSource {
public:
    // Ownership stays with the caller: `source` must outlive its use here; nullptr empties the
    // listing.
    void Borrow(const LineSource* source) noexcept { m_source = source; }

    LineCount Count() const noexcept override
    {
        return m_source ? m_source->Count() : LineCount(0);
    }
    std::string_view Line(LineIndex index, std::string& scratch) const override
    {
        // Needs a borrowed source: without one Count() is 0, so no index is valid.
        return m_source->Line(index, scratch);
    }
    ByteOffset Offset(LineIndex index) const override
    {
        return m_source ? m_source->Offset(index) : ByteOffset(0);
    }
    LineIndex LineAt(ByteOffset offset) const override { return m_source->LineAt(offset); }

private:
    const LineSource* m_source = nullptr;
};

} // namespace detail

} // namespace combinations
