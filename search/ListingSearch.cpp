#include "search/ListingSearch.h"

#include "base/Cores.h"
#include "index/LineRank.h"
#include "search/TextScan.h"
#include "text/ListingFormat.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <new>
#include <optional>
#include <string>
#include <system_error>

namespace combinations {

namespace {

// The match of a needle that stands at exactly one place of the text, `at`, as the request
// sees it.
SearchResult OnlyMatch(const SearchRequest& request, std::uint64_t at)
{
    SearchResult result;
    const bool ahead =
        request.direction == SearchDirection::Forward ? at >= request.from : at < request.from;
    if (!ahead && !request.wrap)
        return result;
    result.status = SearchResult::Status::Found;
    result.match = {at, request.needle.size()};
    result.wrapped = !ahead;
    return result;
}

// Where the needle, when it is one whole line of the listing, stands: the line's offset, or
// nothing when that line is not in the text yet. Empty when the needle is no such line (or
// the report line holds it too, so that it stands in more than one place).
std::optional<std::optional<std::uint64_t>> WholeLine(const ComputedListing& listing,
                                                      std::string_view needle)
{
    const ListingIndex& index = listing.Index();
    if (index.LetterCount() > UniqueLineLetters)
        return std::nullopt;
    const std::optional<LineIndex> rank = RankOfLine(index, needle);
    if (!rank)
        return std::nullopt;
    if (listing.HasReport()) {
        std::string scratch;
        if (listing.Line(EndOf(listing.Reached()), scratch).find(needle) != std::string_view::npos)
            return std::nullopt;
    }
    if (*rank >= listing.Reached())
        return std::optional<std::uint64_t>{};
    return std::optional<std::uint64_t>{index.Offset(rank->get())};
}

// The first byte where a match may start. The lines hold only their letters, brackets and
// CR LF; a needle with any other byte can only stand where it reaches into the report line.
std::uint64_t FirstPossibleStart(const ComputedListing& listing, std::string_view needle)
{
    std::array<bool, 256> inLines{};
    for (const char c : {ListingFormat::Open, ListingFormat::Close, '\r', '\n'})
        inLines[static_cast<unsigned char>(c)] = true;
    const std::uint32_t letters = std::min<std::uint32_t>(listing.Index().LetterCount(), 256);
    for (std::uint32_t i = 0; i < letters; ++i)
        inLines[static_cast<unsigned char>(ListingFormat::LetterByte(i))] = true;
    for (const char c : needle) {
        if (!inLines[static_cast<unsigned char>(c)]) {
            const std::uint64_t lines = listing.Index().Offset(listing.Reached().get());
            return lines - std::min<std::uint64_t>(lines, needle.size() - 1);
        }
    }
    return 0;
}

} // namespace

Result<SearchResult>
ListingSearch::Find(const SearchRequest& request,
                    const std::function<void(std::uint64_t done, std::uint64_t total)>& progress,
                    const std::atomic<bool>* cancel) const
{
    try {
        return Search(request, progress, cancel);
    } catch (const std::bad_alloc&) {
        return Failure{Stage::Search, ENOMEM, {}};
    } catch (const std::system_error& e) {
        return Failure{Stage::Search, e.code().value(), e.what()};
    }
}

SearchResult
ListingSearch::Search(const SearchRequest& request,
                      const std::function<void(std::uint64_t, std::uint64_t)>& progress,
                      const std::atomic<bool>* cancel) const
{
    SearchResult result;
    if (cancel != nullptr && cancel->load()) {
        result.status = SearchResult::Status::Cancelled;
        return result;
    }
    const std::uint64_t end = m_listing.TextBytes().get();
    const std::string_view needle = request.needle;
    if (needle.empty() || needle.size() > end)
        return result;
    if (const auto line = WholeLine(m_listing, needle))
        return *line ? OnlyMatch(request, **line) : result;

    // Matches start at `low` ... `last`; the first pass takes those ahead of `from`, the
    // second (when wrapping) the others.
    const std::uint64_t last = end - needle.size() + 1;
    const std::uint64_t low = FirstPossibleStart(m_listing, needle);
    const std::uint64_t from = std::clamp(request.from, low, last);
    const bool forward = request.direction == SearchDirection::Forward;
    const std::uint64_t firstLow = forward ? from : low;
    const std::uint64_t firstHigh = forward ? last : from;
    const std::uint64_t secondLow = forward ? low : from;
    const std::uint64_t secondHigh = forward ? from : last;
    const std::uint64_t total =
        (firstHigh - firstLow) + (request.wrap ? secondHigh - secondLow : 0);

    TextScan scan(m_listing, needle, request.threads == 0 ? UsableCores() : request.threads, total,
                  progress, cancel);
    std::uint64_t at = 0;
    TextScan::Outcome outcome = scan.Scan(firstLow, firstHigh, request.direction, at);
    if (outcome == TextScan::Outcome::NotFound && request.wrap) {
        outcome = scan.Scan(secondLow, secondHigh, request.direction, at);
        result.wrapped = outcome == TextScan::Outcome::Found;
    }
    result.notes = scan.TakeNotes();
    switch (outcome) {
    case TextScan::Outcome::Found:
        result.status = SearchResult::Status::Found;
        result.match = {at, needle.size()};
        break;
    case TextScan::Outcome::Cancelled:
        result.status = SearchResult::Status::Cancelled;
        break;
    case TextScan::Outcome::NotFound:
        break;
    }
    return result;
}

} // namespace combinations
