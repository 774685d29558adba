#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace combinations {

// Counts above this are refused before anything is built: a line of such a run is megabytes
// long and the first one alone would take the whole listing's memory for little use.
inline constexpr std::int32_t MaxCount = 1'000'000;

// The one check of a count against MaxCount, for every place that takes a count.
constexpr bool WithinMaxCount(std::int32_t count) noexcept
{
    return count <= MaxCount;
}

// The refusal of a count above MaxCount: "count 1000001 is above the largest count, 1000000",
// the count as it was written ("$7FFFFFFF" stays so).
std::string CountTooLargeMessage(std::string_view written);

// Thrown for a count above MaxCount, with CountTooLargeMessage as its what().
class CountTooLarge : public std::length_error {
public:
    explicit CountTooLarge(std::int32_t count);
    std::int32_t Count() const noexcept { return m_count; }

private:
    std::int32_t m_count;
};

// Throws CountTooLarge unless WithinMaxCount(count).
void CheckCount(std::int32_t count);

// The number of lines a run on `count` letters emits: 3^(count-2), as a double since it
// outgrows every integer type long before a run would finish.
double ExpectedLines(std::int32_t count) noexcept;

} // namespace combinations
