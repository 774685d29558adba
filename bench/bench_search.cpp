#include "bench/BenchUtil.h"
#include "index/LineRank.h"
#include "lines/ComputedListing.h"
#include "search/ListingSearch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace combinations;

namespace {

constexpr int Picks = 20000;

// Microseconds a call of going to a line (its offset, as the window's go-to takes it: the
// last line, and lines drawn at random), of writing a line from its number, and of ranking a
// line from its text.
void RankTable()
{
    std::printf("| N | go to the last line (Offset), µs | go to a random line, µs | "
                "line from its number, µs | rank from its text, µs |\n");
    std::printf("|---|---|---|---|---|\n");
    for (const int n : {15, 20, 25, 40}) {
        const ListingIndex index(n);
        std::mt19937_64 random(static_cast<unsigned>(n));
        std::vector<std::uint64_t> numbers(Picks);
        for (std::uint64_t& k : numbers)
            k = random() % index.Lines();
        std::vector<std::string> texts;
        for (const std::uint64_t k : numbers)
            texts.push_back(index.Line(k));
        std::uint64_t sum = 0;
        const double offset = BestOf(3, [&] {
            for (int i = 0; i < Picks; ++i)
                sum += index.Offset(index.Lines() - 1 - static_cast<std::uint64_t>(i % 2));
        });
        const double offsets = BestOf(3, [&] {
            for (const std::uint64_t k : numbers)
                sum += index.Offset(k);
        });
        std::string scratch;
        const double line = BestOf(3, [&] {
            for (const std::uint64_t k : numbers) {
                index.Line(k, scratch);
                sum += scratch.size();
            }
        });
        const double rank = BestOf(3, [&] {
            for (std::size_t i = 0; i < texts.size(); ++i) {
                const std::optional<LineIndex> r = RankOfLine(index, texts[i]);
                if (!r || *r != LineIndex(numbers[i]))
                    std::abort();
                sum += r->get();
            }
        });
        if (sum == 0)
            std::abort();
        std::printf("| %d | %.3f | %.3f | %.3f | %.3f |\n", n, offset / Picks * 1e6,
                    offsets / Picks * 1e6, line / Picks * 1e6, rank / Picks * 1e6);
    }
}

// GB/s, or a dash where nothing was scanned.
std::string Rate(double bytes, double seconds)
{
    if (seconds < 1e-3)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", bytes / seconds / 1e9);
    return text;
}

// Seconds and GB/s of finding, from the start, a needle that is not in the text: two made of
// bytes the lines have (one across two lines), scanned through, and one with letters no line has,
// which only the report line could hold.
void FindTable()
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("\n| N | bytes | needle (not in the text) | one thread s | GB/s | %u threads s | "
                "GB/s |\n",
                cores);
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const int n : {18, 20}) {
        ComputedListing listing(n);
        listing.SetReached(LineCount(listing.Index().Lines()));
        listing.SetReport(FormatElapsed(0));
        const ListingSearch search(listing);
        for (const char* needle : {"(b)", "(acb)\r\n", "xyz"}) {
            double seconds[2];
            for (int t = 0; t < 2; ++t) {
                const SearchRequest request{needle, 0, SearchDirection::Forward, true,
                                            t == 0 ? 1u : cores};
                seconds[t] = BestOf(n >= 20 && t == 0 ? 1 : 3, [&] {
                    const Result<SearchResult> found = search.Find(request);
                    if (!found || found->status != SearchResult::Status::NotFound)
                        std::abort();
                });
            }
            const double bytes = static_cast<double>(listing.TextBytes().get());
            std::string shown = needle;
            if (shown.ends_with("\r\n"))
                shown.replace(shown.size() - 2, 2, "\\r\\n");
            std::printf("| %d | %llu | `%s` | %.6f | %s | %.6f | %s |\n", n,
                        static_cast<unsigned long long>(listing.TextBytes().get()), shown.c_str(),
                        seconds[0], Rate(bytes, seconds[0]).c_str(), seconds[1],
                        Rate(bytes, seconds[1]).c_str());
        }
    }
}

} // namespace

int main()
{
    RankTable();
    FindTable();
    return 0;
}
