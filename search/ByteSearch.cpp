#include "search/ByteSearch.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace combinations {

namespace {

constexpr std::size_t None = std::string_view::npos;

// Two bytes of the needle that a candidate must have at their places before the whole needle
// is compared: in a listing brackets make up half the text and each letter a few hundredths,
// so letters (or anything else) are the better filter.
struct Filter {
    std::size_t first;
    std::size_t second;

    explicit Filter(std::string_view needle) noexcept
    {
        auto rare = [](char c) { return c != '(' && c != ')'; };
        const std::size_t m = needle.size();
        first = 0;
        while (first < m && !rare(needle[first]))
            ++first;
        if (first == m)
            first = 0;
        second = m - 1;
        while (second > 0 && (second == first || !rare(needle[second])))
            --second;
        if (second == first || !rare(needle[second]))
            second = first == m - 1 ? 0 : m - 1;
    }
};

bool MatchesAt(const char* text, std::string_view needle, const Filter& filter,
               std::size_t at) noexcept
{
    return text[at + filter.first] == needle[filter.first] &&
           text[at + filter.second] == needle[filter.second] &&
           std::memcmp(text + at, needle.data(), needle.size()) == 0;
}

#if defined(__x86_64__)
// The candidates among the 16 starts from `at` on, one bit each.
inline unsigned Candidates(const char* text, std::size_t at, const Filter& filter, __m128i a,
                           __m128i b) noexcept
{
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + filter.first));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + filter.second));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, a), _mm_cmpeq_epi8(y, b))));
}
#endif

// Starts below `starts` (no more than the text has) from the first on or the last back, 16 at
// a time where the processor compares so many at once.
std::size_t Scan(std::string_view text, std::string_view needle, std::size_t starts,
                 bool forward) noexcept
{
    const Filter filter(needle);
    const char* t = text.data();
    std::size_t blocks = 0; // starts taken 16 at a time, from 0
#if defined(__x86_64__)
    blocks = starts / 16 * 16;
    const __m128i a = _mm_set1_epi8(needle[filter.first]);
    const __m128i b = _mm_set1_epi8(needle[filter.second]);
#endif
    if (forward) {
#if defined(__x86_64__)
        for (std::size_t at = 0; at < blocks; at += 16) {
            for (unsigned bits = Candidates(t, at, filter, a, b); bits != 0; bits &= bits - 1) {
                const std::size_t j = at + static_cast<std::size_t>(__builtin_ctz(bits));
                if (std::memcmp(t + j, needle.data(), needle.size()) == 0)
                    return j;
            }
        }
#endif
        for (std::size_t j = blocks; j < starts; ++j) {
            if (MatchesAt(t, needle, filter, j))
                return j;
        }
        return None;
    }
    for (std::size_t j = starts; j > blocks; --j) {
        if (MatchesAt(t, needle, filter, j - 1))
            return j - 1;
    }
#if defined(__x86_64__)
    for (std::size_t at = blocks; at > 0; at -= 16) {
        for (unsigned bits = Candidates(t, at - 16, filter, a, b); bits != 0;) {
            const auto high = static_cast<unsigned>(31 - __builtin_clz(bits));
            const std::size_t j = at - 16 + high;
            if (std::memcmp(t + j, needle.data(), needle.size()) == 0)
                return j;
            bits &= ~(1u << high);
        }
    }
#endif
    return None;
}

} // namespace

std::size_t FirstMatch(std::string_view text, std::string_view needle, std::size_t starts) noexcept
{
    if (needle.empty() || needle.size() > text.size())
        return None;
    starts = std::min(starts, text.size() - needle.size() + 1);
    if (needle.size() == 1) {
        const void* at = std::memchr(text.data(), needle[0], starts);
        return at == nullptr ? None
                             : static_cast<std::size_t>(static_cast<const char*>(at) - text.data());
    }
    return Scan(text, needle, starts, true);
}

std::size_t LastMatch(std::string_view text, std::string_view needle, std::size_t starts) noexcept
{
    if (needle.empty() || needle.size() > text.size())
        return None;
    starts = std::min(starts, text.size() - needle.size() + 1);
    if (needle.size() == 1) {
        const void* at = ::memrchr(text.data(), needle[0], starts);
        return at == nullptr ? None
                             : static_cast<std::size_t>(static_cast<const char*>(at) - text.data());
    }
    return Scan(text, needle, starts, false);
}

} // namespace combinations
