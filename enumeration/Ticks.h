#pragma once

#include <cstdint>

namespace combinations {

// The clock a run is timed by.
class TickSource {
public:
    virtual ~TickSource() = default;
    virtual std::uint32_t GetTickCount() = 0;
};

// t1 - t0 taken modulo 2^32 and read as signed, so a counter that wrapped still gives the
// true interval.
constexpr std::int32_t ElapsedTicks(std::uint32_t t0, std::uint32_t t1) noexcept
{
    return static_cast<std::int32_t>(t1 - t0);
}

// Milliseconds from a monotonic clock, 32 bits wide, wrapping.
std::uint32_t GetTickCount() noexcept;

class SystemTicks : public TickSource {
public:
    std::uint32_t GetTickCount() override { return combinations::GetTickCount(); }
};

} // namespace combinations
