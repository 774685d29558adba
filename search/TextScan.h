#pragma once

#include "base/Result.h"
#include "lines/ComputedListing.h"
#include "search/SearchDirection.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace combinations {

// Scans ranges of a listing's text for a needle on several threads: the text is cut into
// chunks taken in the order of the scan, each read from the listing into a buffer of its
// worker's (with the needle's length less one byte more, for a match across the cut) and
// searched there. A match makes every chunk behind it unneeded, so the workers stop taking
// those. The calling thread is one of the workers and reports the progress.
class TextScan {
public:
    using Progress = std::function<void(std::uint64_t done, std::uint64_t total)>;

    // `total` is what the progress counts up to: the bytes of every range to be scanned.
    TextScan(const ComputedListing& listing, std::string_view needle, unsigned threads,
             std::uint64_t total, const Progress& progress, const std::atomic<bool>* cancel);

    enum class Outcome { Found, NotFound, Cancelled };

    // The first (Forward) or last (Backward) match that starts in [first, end), which must
    // lie within the text, in `at`.
    Outcome Scan(std::uint64_t first, std::uint64_t end, SearchDirection direction,
                 std::uint64_t& at);

    // What the scans went on without: a thread that did not start, or got no memory for its
    // chunk, its part done by the others.
    std::vector<Failure> TakeNotes();

    // Bytes of the text a worker reads at a time, beyond the needle's length.
    static constexpr std::size_t ChunkBytes = std::size_t{256} << 10;

private:
    struct Pass;

    void Work(Pass& pass, bool reports);
    bool Cancelled() const noexcept;
    void Report(std::uint64_t done);
    void Note(const char* what, const std::exception& e) noexcept;

    const ComputedListing& m_listing;
    std::string_view m_needle;
    unsigned m_threads;
    std::uint64_t m_total;
    const Progress& m_progress;
    const std::atomic<bool>* m_cancel;
    std::uint64_t m_doneBefore = 0; // the bytes of the passes before this one
    std::chrono::steady_clock::time_point m_reported;
    std::mutex m_notesMutex;
    std::vector<Failure> m_notes;
};

} // namespace combinations
