/*
 * Words the error for a refused count and computes a run's size in floating point: 4 letters give
 * 9.0 lines, 1 gives 0.0.
 */
#include "index/Count.h"

#include <cmath>
#include <string>

namespace combinations {

CountTooLarge::CountTooLarge(std::int32_t count)
    : std::length_error("count " + std::to_string(count) + " is above the largest count, " +
                        std::to_string(MaxCount)),
      m_count(count)
{
}

double ExpectedLines(std::int32_t count) noexcept
{
    return count < 2 ? 0.0 : std::pow(3.0, count - 2);
}

} // namespace combinations
