#include "enumeration/Combinations.h"
#include "lines/ComputedListing.h"
#include "reference/Reference.h"
#include "search/ByteSearch.h"
#include "search/ListingSearch.h"
#include "search/TextScan.h"
#include "tests/support/NoNewThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace combinations;

namespace {

// An allocation that fails on request, on the thread that asks only: the `t_failAt`-th small
// one (the state of a thread starting, a vector's growth), 0 for none.
thread_local int t_failAt = 0;
thread_local int t_smallAllocations = 0;

} // namespace

void* operator new(std::size_t size)
{
    if (t_failAt != 0 && size < 4096 && ++t_smallAllocations == t_failAt)
        throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// Not inlined where the compiler would see free() take what new gave.
__attribute__((noinline)) void operator delete(void* p) noexcept
{
    std::free(p);
}

__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using Status = SearchResult::Status;

// A whole listing with its report line, beside its text as the plain recursion writes it.
struct WholeListing {
    explicit WholeListing(int n) : listing(n), text(ReferenceText(n))
    {
        listing.SetReached(LineCount(listing.Index().Lines()));
        const std::string report = FormatElapsed(1234);
        listing.SetReport(report);
        text += report + "\r\n";
    }
    ComputedListing listing;
    std::string text;
};

// What the search should give, from the whole text by std::string.
SearchResult Expected(const std::string& text, const SearchRequest& request)
{
    const std::string needle(request.needle);
    const bool forward = request.direction == SearchDirection::Forward;
    const std::uint64_t from = std::min<std::uint64_t>(request.from, text.size());
    std::size_t at = std::string::npos;
    if (forward)
        at = text.find(needle, from);
    else if (from > 0)
        at = text.rfind(needle, from - 1);
    SearchResult result;
    if (at == std::string::npos && request.wrap) {
        at = forward ? text.find(needle) : text.rfind(needle);
        result.wrapped = at != std::string::npos;
    }
    if (at != std::string::npos) {
        result.status = Status::Found;
        result.match = {at, needle.size()};
    }
    return result;
}

void ExpectSame(const SearchResult& got, const SearchResult& expected, const std::string& what)
{
    EXPECT_EQ(got.status, expected.status) << what;
    EXPECT_EQ(got.wrapped, expected.wrapped) << what;
    if (expected.status == Status::Found) {
        EXPECT_EQ(got.match.offset, expected.match.offset) << what;
        EXPECT_EQ(got.match.length, expected.match.length) << what;
    }
}

// The search as most tests drive it, where every search runs to its result (none fails).
class Search {
public:
    explicit Search(const ComputedListing& listing) : m_search(listing) {}

    SearchResult
    Find(const SearchRequest& request,
         const std::function<void(std::uint64_t done, std::uint64_t total)>& progress = {},
         const std::atomic<bool>* cancel = nullptr) const
    {
        const Result<SearchResult> ran = m_search.Find(request, progress, cancel);
        EXPECT_TRUE(ran) << ran.Error().Message();
        return ran ? *ran : SearchResult{};
    }

private:
    ListingSearch m_search;
};

std::string Printable(std::string_view s)
{
    std::string out;
    for (const char c : s)
        out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

} // namespace

// The byte search on its own, against std::string_view: every limit on the starts, needles of
// one byte up to longer than the text, matches at the very start and end, in the 16-byte steps
// and in the bytes after them.
TEST(ByteSearch, FindsTheFirstAndLastMatchBelowTheLimit)
{
    std::mt19937 random(7);
    const std::string alphabet = "(()))abc";
    for (int round = 0; round < 300; ++round) {
        std::string text(static_cast<std::size_t>(random() % 90), ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        std::vector<std::string> needles{
            "(", "c", "x", "()", "a)", "((a", "b)c", "(a)", "abc(", text.substr(0, 5), text + "("};
        if (text.size() > 20)
            needles.push_back(text.substr(text.size() - 17));
        for (const std::string& needle : needles) {
            if (needle.empty())
                continue;
            for (std::size_t starts = 0; starts <= text.size() + 1; ++starts) {
                const std::string_view t(text);
                std::size_t first = t.find(needle);
                if (first != std::string_view::npos && first >= starts)
                    first = std::string_view::npos;
                const std::size_t last =
                    starts == 0 ? std::string_view::npos : t.rfind(needle, starts - 1);
                ASSERT_EQ(FirstMatch(t, needle, starts), first) << text << " / " << needle;
                ASSERT_EQ(LastMatch(t, needle, starts), last) << text << " / " << needle;
            }
        }
    }
}

// Needles of every kind, from several places, both ways, with and without wrapping, on one
// thread and on several, against std::string on the whole text. At N = 11 the text is a few
// chunks long, so matches fall in every chunk and across their edges.
TEST(ListingSearch, FindsWhatTheWholeTextHolds)
{
    const WholeListing fixture(11);
    const std::string& text = fixture.text;
    const Search search(fixture.listing);
    const std::string report = FormatElapsed(1234);
    const std::vector<std::string> needles{
        "(abcdefghijk)", // the first line, ranked
        fixture.listing.Index().Line(10000),
        "(a(b(c(d(e(f(g(h(i(jk))))))))))",
        "(a(b", // in many lines
        "jk)",
        "k)\r\n((", // across two lines
        text.substr(text.size() / 2 - 7, 40),
        report, // the report line
        "))\r\n" + report.substr(0, 5),
        text.substr(text.size() - 30), // the end of the text
        "(",
        "\n",
        "xyz",          // nowhere
        "(abcdefghij)", // the first line of N = 10
        "(abcdefghijk)\r\n(abcdefghijk)",
    };
    const std::size_t size = text.size();
    const std::vector<std::uint64_t> froms{0,
                                           1,
                                           TextScan::ChunkBytes - 1,
                                           TextScan::ChunkBytes + 5,
                                           size / 2,
                                           size - report.size() - 2,
                                           size - 1,
                                           size,
                                           size + 100};
    for (const std::string& needle : needles) {
        for (const std::uint64_t from : froms) {
            for (const auto direction : {SearchDirection::Forward, SearchDirection::Backward}) {
                for (const bool wrap : {false, true}) {
                    for (const unsigned threads : {1u, 4u}) {
                        const SearchRequest request{needle, from, direction, wrap, threads};
                        std::ostringstream what;
                        what << "'" << Printable(needle) << "' from " << from
                             << (direction == SearchDirection::Forward ? " forward" : " backward")
                             << (wrap ? " wrapping" : "") << " on " << threads;
                        ExpectSame(search.Find(request), Expected(text, request), what.str());
                    }
                }
            }
        }
    }
}

// A match that begins a few bytes before the end of the first chunk of a scan and ends in the
// next, the scan going either way.
TEST(ListingSearch, FindsAMatchAcrossTheEdgeOfTwoChunks)
{
    const WholeListing fixture(12);
    const std::string& text = fixture.text;
    const Search search(fixture.listing);
    const std::size_t c = TextScan::ChunkBytes;

    const std::uint64_t from = 1000;
    const std::string ahead = text.substr(from + c - 5, 120);
    ASSERT_EQ(text.find(ahead, from), from + c - 5) << "a needle that stands only there";
    SearchResult got = search.Find({ahead, from, SearchDirection::Forward, false, 3});
    EXPECT_EQ(got.status, Status::Found);
    EXPECT_EQ(got.match.offset, from + c - 5);

    const std::uint64_t before = text.size() - 1000;
    const std::string behind = text.substr(before - c - 5, 120);
    ASSERT_EQ(text.rfind(behind, before - 1), before - c - 5);
    got = search.Find({behind, before, SearchDirection::Backward, false, 3});
    EXPECT_EQ(got.status, Status::Found);
    EXPECT_EQ(got.match.offset, before - c - 5);
}

// A line found at once from its text, as the scan would find it.
TEST(ListingSearch, FindsAWholeLineWhereItStands)
{
    ComputedListing listing(16);
    listing.SetReached(LineCount(listing.Index().Lines()));
    const ListingIndex& index = listing.Index();
    const Search search(listing);
    const std::uint64_t k = index.Lines() / 3;
    const std::string line = index.Line(k);
    const std::uint64_t at = index.Offset(k);

    SearchResult got = search.Find({line, 0, SearchDirection::Forward, false, 1});
    EXPECT_EQ(got.status, Status::Found);
    EXPECT_EQ(got.match.offset, at);
    EXPECT_EQ(got.match.length, line.size());
    EXPECT_FALSE(got.wrapped);

    // Ahead of the line it is not found forward unless the search wraps; backward it is.
    EXPECT_EQ(search.Find({line, at + 1, SearchDirection::Forward, false, 1}).status,
              Status::NotFound);
    got = search.Find({line, at + 1, SearchDirection::Forward, true, 1});
    EXPECT_EQ(got.status, Status::Found);
    EXPECT_TRUE(got.wrapped);
    EXPECT_EQ(got.match.offset, at);
    got = search.Find({line, at + 1, SearchDirection::Backward, false, 1});
    EXPECT_EQ(got.status, Status::Found);
    EXPECT_EQ(got.match.offset, at);
    // Backward from its own start it is behind the search.
    EXPECT_EQ(search.Find({line, at, SearchDirection::Backward, false, 1}).status,
              Status::NotFound);
    got = search.Find({line, at, SearchDirection::Backward, true, 1});
    EXPECT_TRUE(got.wrapped);
    EXPECT_EQ(got.match.offset, at);
}

// While a run goes on, the text ends at the lines it has reached.
TEST(ListingSearch, FindsOnlyWhatTheRunHasReached)
{
    ComputedListing listing(10);
    listing.SetReached(LineCount(100));
    const Search search(listing);
    const std::string reached = listing.Index().Line(99);
    const std::string later = listing.Index().Line(100);
    EXPECT_EQ(search.Find({reached, 0, SearchDirection::Forward, true, 2}).status, Status::Found);
    EXPECT_EQ(search.Find({later, 0, SearchDirection::Forward, true, 2}).status, Status::NotFound);
    EXPECT_EQ(search.Find({later + "\r\n", 0, SearchDirection::Forward, true, 2}).status,
              Status::NotFound);
    EXPECT_EQ(search.Find({"", 0, SearchDirection::Forward, true, 2}).status, Status::NotFound);

    // A run stopped there: its report line follows the lines reached, and a needle with bytes
    // no line has is found where it reaches into that line.
    const std::string report = FormatElapsed(77);
    listing.SetReport(report);
    const std::string across = ")\r\n" + report.substr(0, 4);
    const SearchResult got = search.Find({across, 0, SearchDirection::Forward, false, 2});
    EXPECT_EQ(got.status, Status::Found);
    EXPECT_EQ(got.match.offset, listing.Offset(LineIndex(100)).get() - 3);
    EXPECT_EQ(
        search.Find({across, got.match.offset + 1, SearchDirection::Forward, false, 2}).status,
        Status::NotFound);
    EXPECT_EQ(search.Find({across, got.match.offset + 1, SearchDirection::Backward, false, 2})
                  .match.offset,
              got.match.offset);
    EXPECT_EQ(search
                  .Find({std::string(listing.TextBytes().get() + 1, '('), 0,
                         SearchDirection::Forward, true, 2})
                  .status,
              Status::NotFound);
}

// Cancelled before it starts, from the progress, and from another thread while it scans a
// listing too long to finish first (N = 20, 18.6 GB, on one thread).
TEST(ListingSearch, EndsSoonOnceCancelled)
{
    ComputedListing listing(20);
    listing.SetReached(LineCount(listing.Index().Lines()));
    const Search search(listing);
    const SearchRequest request{"(b)", 0, SearchDirection::Forward, true, 1};

    std::atomic<bool> cancel{true};
    EXPECT_EQ(search.Find(request, {}, &cancel).status, Status::Cancelled);
    EXPECT_EQ(
        search.Find({"(abcdefghijklmnopqrst)", 0, SearchDirection::Forward, true, 1}, {}, &cancel)
            .status,
        Status::Cancelled);

    cancel = false;
    const std::thread::id caller = std::this_thread::get_id();
    std::uint64_t calls = 0;
    std::uint64_t last = 0;
    auto progress = [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        EXPECT_GE(done, last);
        EXPECT_LE(done, total);
        EXPECT_EQ(total, listing.TextBytes().get() - request.needle.size() + 1);
        last = done;
        if (++calls == 2)
            cancel = true;
    };
    EXPECT_EQ(search.Find(request, progress, &cancel).status, Status::Cancelled);
    EXPECT_EQ(calls, 2u);
    EXPECT_GT(last, 0u);

    cancel = false;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        cancel = true;
    });
    const SearchResult got = search.Find(request, {}, &cancel);
    canceller.join();
    EXPECT_EQ(got.status, Status::Cancelled);
}

// A search of a text that stands across chunks, on four threads.
class FourThreads : public testing::Test {
protected:
    const WholeListing fixture{11};
    const ListingSearch search{fixture.listing};
    const Search ran{fixture.listing};
    const std::string needle = "jk)\r\n((";
    const SearchRequest request{needle, 5, SearchDirection::Forward, false, 4};
    const SearchResult expected = Expected(fixture.text, request);
};

// Memory that runs out while the helper threads start, after some of them have: the search
// goes on with those that did. (Where the failing allocation is one of the reading's, the
// search fails, as it says, with ENOMEM and no exception.)
TEST_F(FourThreads, GoesOnWithTheThreadsThatStartedWhereMemoryRunsOut)
{
    ASSERT_EQ(expected.status, Status::Found);
    int found = 0;
    for (int at = 1; at <= 8; ++at) {
        t_smallAllocations = 0;
        t_failAt = at;
        const Result<SearchResult> got = search.Find(request);
        t_failAt = 0;
        const std::string what = "small allocation " + std::to_string(at) + " failing";
        if (got) {
            ++found;
            ExpectSame(*got, expected, what);
        } else {
            EXPECT_EQ(got.Error().stage, Stage::Search) << what;
            EXPECT_EQ(got.Error().error, ENOMEM) << what;
            EXPECT_EQ(got.Error().Message(), std::strerror(ENOMEM)) << what;
        }
    }
    EXPECT_GE(found, 4);
}

// Helper threads that cannot start leave their part to the calling thread, and the caller is
// told so in the result (the search itself writes nowhere).
TEST_F(FourThreads, TellsItsCallerOfAThreadThatDidNotStart)
{
    SearchResult got;
    {
        const NoNewThreads guard;
        got = ran.Find(request);
    }
    ExpectSame(got, expected, "no helper thread");
    ASSERT_EQ(got.notes.size(), 1u);
    EXPECT_EQ(got.notes[0].stage, Stage::Thread);
    EXPECT_NE(got.notes[0].error, 0);
    EXPECT_EQ(got.notes[0].Message().rfind("a search thread did not start: ", 0), 0u)
        << got.notes[0].Message();
    EXPECT_TRUE(ran.Find(request).notes.empty());
}
