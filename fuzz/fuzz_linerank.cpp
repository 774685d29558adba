// Holds RankOfLine to its word on any text: a number only for a line of the listing, and then
// the number of a line with that very text; at small counts, every line of the plain
// recursion ranks to its own number. The first byte picks the count, the rest is the text.
#include "index/LineRank.h"
#include "index/ListingIndex.h"
#include "reference/Reference.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

using namespace combinations;

namespace {

// Small counts, and counts whose letters include "(" and ")" (letters 199 and 200).
constexpr std::array<int, 16> Counts{2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 42, 199, 200, 201, 230, 457};
constexpr int ReferenceUpTo = 10;

const std::map<std::string, std::uint64_t>& Lines(int count)
{
    static std::map<int, std::map<std::string, std::uint64_t>> byCount;
    auto& lines = byCount[count];
    if (lines.empty()) {
        const std::vector<std::string> all = ReferenceLines(count);
        for (std::uint64_t k = 0; k < all.size(); ++k)
            lines.emplace(all[k], k);
    }
    return lines;
}

[[noreturn]] void Fail(const char* what, int count, std::string_view text)
{
    std::fprintf(stderr, "RankOfLine at N = %d %s on \"", count, what);
    for (const char c : text)
        std::fprintf(stderr, c >= ' ' && c < 127 ? "%c" : "\\x%02x", static_cast<unsigned char>(c));
    std::fprintf(stderr, "\"\n");
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int count = Counts[data[0] % Counts.size()];
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    static std::map<int, ListingIndex> indexes;
    const ListingIndex& index = indexes.try_emplace(count, count).first->second;
    const std::optional<LineIndex> rank = RankOfLine(index, text);
    if (rank && index.Line(rank->get()) != text)
        Fail("gives the number of another line", count, text);
    if (count <= ReferenceUpTo) {
        const auto& lines = Lines(count);
        const auto known = lines.find(std::string(text));
        if (known == lines.end() ? rank.has_value() : rank != LineIndex(known->second))
            Fail("disagrees with the plain recursion", count, text);
    }
    return 0;
}
