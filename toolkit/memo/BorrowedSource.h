#pragma once

#include "lines/LineSource.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace combinations {

namespace detail {

// The lines a memo shows: another source, borrowed, or none yet.
class BorrowedSource final : public LineSource {
public:
    void Borrow(const LineSource* source) noexcept { m_source = source; }

    std::uint64_t Count() const noexcept override { return m_source ? m_source->Count() : 0; }
    std::string_view Line(std::uint64_t index, std::string& scratch) const override
    {
        return m_source->Line(index, scratch);
    }
    std::uint64_t Offset(std::uint64_t index) const override
    {
        return m_source ? m_source->Offset(index) : 0;
    }
    std::uint64_t LineAt(std::uint64_t offset) const override { return m_source->LineAt(offset); }

private:
    const LineSource* m_source = nullptr;
};

} // namespace detail

} // namespace combinations
