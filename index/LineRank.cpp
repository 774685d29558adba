#include "index/LineRank.h"

#include <vector>

namespace combinations {

namespace {

constexpr WideCount Max64 = UINT64_MAX;

WideCount AddSaturated(WideCount a, WideCount b) noexcept
{
    WideCount r;
    return __builtin_add_overflow(a, b, &r) ? WideMax : r;
}

// The lines of the children that a call on m letters enumerates before child [first, last]
// of itself, which has `letters` letters and shares its first letter with the call (`left`)
// or its last. Split a holds the first child of a letters and the second of m - a + 1, so the
// splits before a hold sum 3^(a'-2) = (3^(a-2) - 1) / 2 and sum 3^(m-a'-1) = (3^(m-2) -
// 3^(m-a)) / 2 lines; the second child of a comes after the first, of 3^(a-2).
WideCount LinesBefore(std::uint32_t m, std::uint32_t a, bool second) noexcept
{
    const WideCount own = SubtreeLines(a);
    const WideCount all = SubtreeLines(m);
    if (own == WideMax || (a > 2 && all == WideMax))
        return WideMax;
    const WideCount firsts = (own - 1) / 2;
    const WideCount seconds = a == 2 ? 0 : (all - SubtreeLines(m - a + 2)) / 2;
    return AddSaturated(AddSaturated(firsts, seconds), second ? own : 0);
}

// The letters enclosed by each pair of `text` as a line of `letters` letters writes them: the
// first letter of each "(" in text order and the last letter of each ")" in text order. A
// line is letters in order with "(" before them and ")" after them, and since its pairs nest
// in one chain every "(" stands before every ")". A byte that can be the next letter is read
// as that letter. False when the text is not of that form.
bool ReadPairs(std::string_view text, std::uint32_t letters, std::vector<std::uint32_t>& opens,
               std::vector<std::uint32_t>& closes)
{
    std::uint32_t next = 0; // the letter expected next
    for (const char c : text) {
        if (next < letters && c == LetterAt(next)) {
            ++next;
        } else if (c == '(' && closes.empty()) {
            opens.push_back(next);
        } else if (c == ')' && next != 0) {
            closes.push_back(next - 1);
        } else {
            return false;
        }
    }
    return next == letters && !opens.empty() && opens.size() == closes.size();
}

} // namespace

std::optional<std::uint64_t> RankOfLine(const ListingIndex& index, std::string_view text)
{
    const std::uint32_t n = index.LetterCount();
    // A line holds every letter and between one and n - 1 pairs.
    if (n < 2 || text.size() < std::size_t{n} + 2 || (text.size() - n) % 2 != 0 ||
        (text.size() - n) / 2 > n - 1)
        return std::nullopt;
    std::vector<std::uint32_t> opens;
    std::vector<std::uint32_t> closes;
    opens.reserve((text.size() - n) / 2);
    closes.reserve((text.size() - n) / 2);
    if (!ReadPairs(text, n, opens, closes))
        return std::nullopt;

    // The j-th "(" pairs with the j-th ")" from the end. The first pair is the root's; each
    // next one is a child of the one before it: it keeps one end of its parent's letters and
    // has at least two of them.
    const std::size_t pairs = opens.size();
    std::uint32_t first = opens[0];
    std::uint32_t last = closes[pairs - 1];
    if (first != 0 || last != n - 1)
        return std::nullopt;
    WideCount rank = 0;
    for (std::size_t j = 1; j < pairs; ++j) {
        const std::uint32_t f = opens[j];
        const std::uint32_t l = closes[pairs - 1 - j];
        const std::uint32_t m = last - first + 1;
        if (l < f || l - f + 1 < 2 || (f == first) == (l == last))
            return std::nullopt;
        const bool second = f != first;
        // Split a: the first child has a letters, the second m - a + 1.
        const std::uint32_t a = second ? f - first + 1 : l - first + 1;
        rank = AddSaturated(rank, AddSaturated(1, LinesBefore(m, a, second)));
        if (rank > Max64)
            return std::nullopt;
        first = f;
        last = l;
    }
    const auto line = static_cast<std::uint64_t>(rank);
    if (rank >= index.ExactLines() || index.Line(line) != text)
        return std::nullopt;
    return line;
}

} // namespace combinations
