/*
 * Refuses counts above the limit by an exception that keeps the count, and computes a run's line
 * total.
 */
#include "index/Count.h"

#include <cmath>
#include <string>

namespace combinations {

std::string CountTooLargeMessage(std::string_view written)
{
    return "count " + std::string(written) + " is above the largest count, " +
           std::to_string(MaxCount);
}

CountTooLarge::CountTooLarge(std::int32_t count)
    : std::length_error(CountTooLargeMessage(std::to_string(count))), m_count(count)
{
}

void CheckCount(std::int32_t count)
{
    // Only the upper bound is checked: zero and negative counts pass.
    if (!WithinMaxCount(count))
        throw CountTooLarge(count);
}

double ExpectedLines(std::int32_t count) noexcept
{
    // Below 2 the power would be a fraction, 1/3 for a count of 1; 4 gives 9.
    return count < 2 ? 0.0 : std::pow(3.0, count - 2);
}

} // namespace combinations
