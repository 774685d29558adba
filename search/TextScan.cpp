#include "search/TextScan.h"

#include "search/ByteSearch.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace combinations {

namespace {

constexpr auto ReportEvery = std::chrono::milliseconds(100);

} // namespace

// One range being scanned, shared by its workers. Chunk c is the c-th in the order of the
// scan: from `first` on (Forward) or from `end` back (Backward).
struct TextScan::Pass {
    std::uint64_t first;
    std::uint64_t end;
    SearchDirection direction;
    std::uint64_t chunks;

    std::atomic<std::uint64_t> next{0};
    std::atomic<std::uint64_t> found{UINT64_MAX}; // the nearest chunk with a match
    std::atomic<std::uint64_t> scanned{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> cancelled{false};

    std::mutex mutex;     // for the two below
    std::uint64_t at = 0; // the match in chunk `found`
    std::exception_ptr error;

    // The starts of chunk c: [from, from + starts).
    void Chunk(std::uint64_t c, std::uint64_t& from, std::uint64_t& starts) const noexcept
    {
        const std::uint64_t before = c * ChunkBytes;
        starts = std::min<std::uint64_t>(ChunkBytes, end - first - before);
        from = direction == SearchDirection::Forward ? first + before : end - before - starts;
    }
};

TextScan::TextScan(const ComputedListing& listing, std::string_view needle, unsigned threads,
                   std::uint64_t total, const Progress& progress, const std::atomic<bool>* cancel)
    : m_listing(listing), m_needle(needle), m_threads(std::max(1u, threads)), m_total(total),
      m_progress(progress), m_cancel(cancel), m_reported(std::chrono::steady_clock::now())
{
}

bool TextScan::Cancelled() const noexcept
{
    return m_cancel != nullptr && m_cancel->load(std::memory_order_relaxed);
}

void TextScan::Report(std::uint64_t done)
{
    if (!m_progress)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_reported < ReportEvery)
        return;
    m_reported = now;
    m_progress(std::min(m_total, m_doneBefore + done), m_total);
}

void TextScan::Note(const char* what, const std::exception& e) noexcept
{
    try {
        const std::lock_guard lock(m_notesMutex);
        m_notes.push_back(FailureFrom(Stage::Thread, what, e));
    } catch (const std::bad_alloc&) {
        // No memory for the note either: the search goes on all the same.
    }
}

std::vector<Failure> TextScan::TakeNotes()
{
    const std::lock_guard lock(m_notesMutex);
    return std::move(m_notes);
}

void TextScan::Work(Pass& pass, bool reports)
{
    const std::uint64_t textEnd = m_listing.TextBytes().get();
    const std::size_t m = m_needle.size();
    std::vector<char> buffer;
    try {
        buffer.resize(ChunkBytes + m - 1);
    } catch (const std::bad_alloc& e) {
        // A helper without its buffer leaves its chunks to the others; the calling thread
        // cannot.
        if (reports)
            throw;
        Note("a search thread has no memory for its text", e);
        return;
    }
    for (;;) {
        if (Cancelled()) {
            pass.cancelled = true;
            pass.stop = true;
        }
        if (pass.stop.load(std::memory_order_relaxed))
            return;
        const std::uint64_t c = pass.next.fetch_add(1);
        // A chunk behind a match cannot hold a nearer one.
        if (c >= pass.chunks || c > pass.found.load())
            return;
        std::uint64_t from = 0;
        std::uint64_t starts = 0;
        pass.Chunk(c, from, starts);
        const auto length =
            static_cast<std::size_t>(std::min<std::uint64_t>(starts + m - 1, textEnd - from));
        if (length >= m) {
            m_listing.Read(ByteOffset(from), buffer.data(), length);
            const std::string_view text(buffer.data(), length);
            const auto s = static_cast<std::size_t>(starts);
            const std::size_t at = pass.direction == SearchDirection::Forward
                                       ? FirstMatch(text, m_needle, s)
                                       : LastMatch(text, m_needle, s);
            if (at != std::string_view::npos) {
                const std::lock_guard<std::mutex> lock(pass.mutex);
                if (c < pass.found.load()) {
                    pass.found = c;
                    pass.at = from + at;
                }
            }
        }
        const std::uint64_t done = pass.scanned.fetch_add(starts) + starts;
        if (reports)
            Report(done);
    }
}

TextScan::Outcome TextScan::Scan(std::uint64_t first, std::uint64_t end, SearchDirection direction,
                                 std::uint64_t& at)
{
    if (first >= end)
        return Outcome::NotFound;
    Pass pass;
    pass.first = first;
    pass.end = end;
    pass.direction = direction;
    pass.chunks = (end - first + ChunkBytes - 1) / ChunkBytes;

    auto guarded = [&pass, this](bool reports) {
        try {
            Work(pass, reports);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(pass.mutex);
            if (!pass.error)
                pass.error = std::current_exception();
            pass.stop = true;
        }
    };
    std::vector<std::thread> helpers;
    const auto workers = static_cast<unsigned>(std::min<std::uint64_t>(m_threads, pass.chunks));
    for (unsigned w = 1; w < workers; ++w) {
        try {
            helpers.emplace_back(guarded, false);
        } catch (const std::exception& e) {
            // No thread (std::system_error), or no memory for its state or its place in
            // `helpers` (std::bad_alloc): fewer workers, the others take its chunks. Those
            // started are joined below.
            Note("a search thread did not start", e);
            break;
        }
    }
    guarded(true);
    for (std::thread& t : helpers)
        t.join();
    m_doneBefore += end - first;

    if (pass.error)
        std::rethrow_exception(pass.error);
    if (pass.cancelled)
        return Outcome::Cancelled;
    if (pass.found.load() == UINT64_MAX)
        return Outcome::NotFound;
    at = pass.at;
    return Outcome::Found;
}

} // namespace combinations
