#pragma once

#include "base/Result.h"
#include "lines/ComputedListing.h"
#include "search/SearchDirection.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace combinations {

// Where a match stands in the listing's text (every line followed by CR LF), in bytes.
struct SearchMatch {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

struct SearchRequest {
    // The bytes to find, as the listing holds them (Windows-1251); not empty.
    std::string_view needle;
    // Forward: the first match that starts at or after `from`. Backward: the last match that
    // starts before `from`.
    std::uint64_t from = 0;
    SearchDirection direction = SearchDirection::Forward;
    // Past the end (or the start) the search goes on from the other end, up to `from`.
    bool wrap = false;
    // Threads that scan the text; 0 takes one for each core the process may run on.
    unsigned threads = 0;
};

struct SearchResult {
    enum class Status { Found, NotFound, Cancelled };
    Status status = Status::NotFound;
    SearchMatch match;
    // Found only after going past the end (or the start).
    bool wrapped = false;
    // What the search went on without (a thread that did not start, or got no memory for its
    // part, the others doing that part), for the caller to show or not.
    std::vector<Failure> notes;
};

// Finds a text in a listing without keeping its text anywhere: a needle that is one whole
// line of the listing is ranked from its text at once (and checked); any other is searched for
// in the text streamed from the index on every core. No Qt: the window forwards to it, the
// tests drive it directly.
class ListingSearch {
public:
    // The listing must outlive the search and not change during Find.
    explicit ListingSearch(const ComputedListing& listing) : m_listing(listing) {}

    // `progress`, when given, is called now and then on the calling thread with the bytes
    // scanned and the bytes to scan; `cancel` set to true (from any thread) ends the search
    // soon with Status::Cancelled.
    //
    // The calling thread scans too and calls `progress` between its chunks, about ten times
    // a second (not at all for a whole line, nor for a scan shorter than that); `done` never
    // decreases and `total` counts both passes of a wrapping search. `cancel` is read between
    // chunks of 256 KiB, and once before anything else: a search cancelled before it starts
    // ends Cancelled, a whole line too. An empty needle, or one longer than the text, is
    // NotFound. Threads that cannot start, or get no memory for their chunk, leave their
    // part to the others (told in the result's notes). Memory that runs out, or a resource
    // the system refuses, ends the search with a failure of Stage::Search: ENOMEM and the
    // system's reason for memory, else the system's errno and its own words.
    Result<SearchResult>
    Find(const SearchRequest& request,
         const std::function<void(std::uint64_t done, std::uint64_t total)>& progress = {},
         const std::atomic<bool>* cancel = nullptr) const;

private:
    SearchResult Search(const SearchRequest& request,
                        const std::function<void(std::uint64_t, std::uint64_t)>& progress,
                        const std::atomic<bool>* cancel) const;

    const ComputedListing& m_listing;
};

} // namespace combinations
