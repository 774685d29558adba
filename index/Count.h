#pragma once

#include <cstdint>
#include <stdexcept>

namespace combinations {

// Counts above this are refused before anything is built: a line of such a run is megabytes
// long and the first one alone would take the whole listing's memory for little use.
inline constexpr std::int32_t MaxCount = 1'000'000;

class CountTooLarge : public std::length_error {
public:
    explicit CountTooLarge(std::int32_t count);
    std::int32_t Count() const noexcept { return m_count; }

private:
    std::int32_t m_count;
};

// The number of lines a run on `count` letters emits: 3^(count-2), as a double since it
// outgrows every integer type long before a run would finish.
double ExpectedLines(std::int32_t count) noexcept;

} // namespace combinations
