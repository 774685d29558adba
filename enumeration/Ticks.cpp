/*
 * Supplies the millisecond counter that SystemTicks hands to timed runs.
 */
#include "enumeration/Ticks.h"

#include <chrono>

namespace combinations {

std::uint32_t GetTickCount() noexcept
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    // Reduces modulo 2^32: 4294967301 becomes 5.
    return static_cast<std::uint32_t>(ms);
}

} // namespace combinations
