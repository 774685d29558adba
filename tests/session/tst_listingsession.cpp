#include "base/Cores.h"
#include "index/Count.h"
#include "reference/Reference.h"
#include "session/ListingSession.h"
#include "tests/support/NoNewThreads.h"
#include "text/CodePage1251.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

using namespace combinations;

namespace {

// What the session told, in order, as short words.
class Recorder : public SessionObserver {
public:
    void ListingReset() override { told.push_back("reset"); }
    void ListingGrew() override
    {
        if (told.empty() || told.back() != "grew")
            told.push_back("grew");
    }
    void StateChanged(SessionState state) override
    {
        static const char* const names[] = {"idle", "running", "saving", "searching"};
        told.push_back(names[static_cast<int>(state)]);
    }
    void RunStarted() override { told.push_back("started"); }
    void RunAdvanced(double percent) override { lastPercent = percent; }
    void RunEnded(bool completed) override { told.push_back(completed ? "completed" : "ended"); }

    std::vector<std::string> told;
    double lastPercent = -1;
};

struct Count : CountSource {
    explicit Count(std::int32_t count) : n(count) {}
    std::int32_t Value() override { return n; }
    std::int32_t n;
};

// A run's host: each event pass handled, and hooks for what the user does meanwhile.
struct Host : RunHost {
    bool ProcessMessages() override
    {
        ++passes;
        if (duringRun)
            duringRun();
        return true;
    }
    void ShowShortfall(const std::string& message, const Shortage& /*shortage*/) override
    {
        shortfalls.push_back(message);
    }
    void OfferSave() override
    {
        ++prompts;
        if (atPrompt)
            atPrompt();
    }
    void Note(const Failure& failure) override { notes.push_back(failure); }

    int passes = 0;
    int prompts = 0;
    std::vector<std::string> shortfalls;
    std::vector<Failure> notes;
    std::function<void()> duringRun;
    std::function<void()> atPrompt;
};

struct Finder : FindHost {
    Result<SearchResult> Find(const ListingSearch& search, const SearchRequest& request,
                              std::atomic<bool>& cancel) override
    {
        if (during)
            during();
        if (fails)
            return *fails;
        Result<SearchResult> found = search.Find(request, {}, &cancel);
        if (found && note)
            found->notes.push_back(*note);
        return found;
    }
    std::function<void()> during;
    std::optional<Failure> fails; // returned in place of the search's result
    std::optional<Failure> note;  // added to the search's result
};

std::string Read(const FileContent& content)
{
    std::string bytes(content.Size(), '\0');
    content.Read(0, bytes.data(), bytes.size());
    return bytes;
}

std::string Joined(const std::vector<std::string>& lines, std::size_t first, std::size_t last)
{
    std::string text;
    for (std::size_t i = first; i <= last; ++i)
        text += lines[i] + "\r\n";
    return text;
}

class SessionTest : public ::testing::Test {
protected:
    Recorder recorder;
    ListingSession session{&recorder};
    Host host;
};

} // namespace

// Go: the run fills the listing and reports, the state goes back to idle, and only then the
// save prompt comes.
TEST_F(SessionTest, GoRunsThenOffersTheSave)
{
    SessionState atPrompt = SessionState::Running;
    host.atPrompt = [&] { atPrompt = session.State(); };
    Count three(3);
    session.Go(three, host);

    const std::vector<std::string> expected = {"(abc)", "((ab)c)", "(a(bc))"};
    ASSERT_EQ(session.Count(), 4u);
    std::string scratch;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(session.Listing().Line(LineIndex(i), scratch), expected[i]);
    EXPECT_TRUE(
        std::string(session.Listing().Line(LineIndex(3), scratch)).starts_with(ReportPrefixCp1251));
    EXPECT_EQ(host.prompts, 1);
    EXPECT_EQ(atPrompt, SessionState::Idle);
    EXPECT_TRUE(host.shortfalls.empty());
    EXPECT_EQ(recorder.told, (std::vector<std::string>{"running", "started", "reset", "grew",
                                                       "completed", "idle"}));
    EXPECT_DOUBLE_EQ(recorder.lastPercent, 100.0);
}

// Workers that cannot start leave the run to the calling thread: the run goes on to its end,
// and the host hears why, once, from the system.
TEST_F(SessionTest, ARunTellsItsHostWhatItWentOnWithout)
{
    if (UsableCores() < 3)
        GTEST_SKIP() << "a run takes no workers on fewer than three cores";
    Count sixteen(16);
    {
        const NoNewThreads guard;
        session.Go(sixteen, host);
    }
    EXPECT_TRUE(host.shortfalls.empty());
    EXPECT_EQ(static_cast<double>(session.Count()), ExpectedLines(16) + 1);
    ASSERT_EQ(host.notes.size(), 1u);
    EXPECT_EQ(host.notes[0].stage, Stage::Thread);
    EXPECT_EQ(host.notes[0].Message().rfind("a worker thread did not start: ", 0), 0u)
        << host.notes[0].Message();
}

// A count above the limit is refused before anything changes: no run, no prompt.
TEST_F(SessionTest, ACountAboveTheLimitLeavesTheListingAsItWas)
{
    Count two(2);
    session.Go(two, host);
    Count tooMany(MaxCount + 1);
    try {
        session.Go(tooMany, host);
        FAIL() << "not refused";
    } catch (const CountRefused& e) {
        EXPECT_NE(std::string(e.what()).find(std::to_string(MaxCount + 1)), std::string::npos);
    }
    EXPECT_EQ(session.Count(), 2u);
    EXPECT_EQ(host.prompts, 1);
    EXPECT_EQ(session.State(), SessionState::Idle);
}

// Go during a run stops it: the lines so far stay, an exact prefix, with the report line; the
// prompt still follows.
TEST_F(SessionTest, GoDuringARunStopsIt)
{
    Count many(20);
    host.duringRun = [&] { session.Go(many, host); };
    session.Go(many, host);
    EXPECT_EQ(host.passes, 1);
    EXPECT_EQ(host.prompts, 1);
    const ComputedListing& listing = session.Listing();
    EXPECT_GT(listing.Reached().get(), 0u);
    EXPECT_LT(listing.Reached().get(), listing.Index().Lines());
    EXPECT_TRUE(listing.HasReport());
    EXPECT_EQ(recorder.told[recorder.told.size() - 2], "ended");
}

// A run that runs out of memory says where it stopped, still reports its time, and the
// prompt follows.
TEST_F(SessionTest, ARunThatRanShortSaysWhereAndStillReports)
{
    host.duringRun = [] { throw std::bad_alloc(); };
    Count many(20);
    session.Go(many, host);
    ASSERT_EQ(host.shortfalls.size(), 1u);
    const std::string listed = std::to_string(session.Listing().Reached().get());
    EXPECT_EQ(host.shortfalls[0],
              "Перечисление остановлено на строке " + listed + ": не хватило памяти.");
    EXPECT_TRUE(session.Listing().HasReport());
    EXPECT_EQ(host.prompts, 1);
    EXPECT_EQ(recorder.told[recorder.told.size() - 2], "ended");
}

// One rule for a close, whatever goes on: it stops a run (whose prompt still comes), cancels a
// search, lets a save end; the close is due once the whole command has ended, not before.
struct CloseCase {
    const char* name;
    SessionState during;
};

class CloseRule : public SessionTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseRule, ACloseWaitsForTheCommandAndEndsIt)
{
    Count count(5);
    session.Go(count, host); // lines for the save and the search
    host = Host{};
    bool asked = true;
    bool dueInside = true;
    const auto close = [&] {
        asked = session.RequestClose();
        dueInside = session.CloseDue();
    };
    switch (GetParam().during) {
    case SessionState::Idle:
        close();
        EXPECT_TRUE(asked);
        EXPECT_FALSE(session.CloseDue());
        return;
    case SessionState::Running: {
        Count many(20);
        host.duringRun = close;
        bool dueAtPrompt = true;
        host.atPrompt = [&] { dueAtPrompt = session.CloseDue(); };
        session.Go(many, host);
        EXPECT_EQ(host.passes, 1); // stopped at once
        EXPECT_EQ(host.prompts, 1);
        EXPECT_FALSE(dueAtPrompt);
        break;
    }
    case SessionState::Saving: {
        std::string written;
        EXPECT_TRUE(session.Save([&](const FileContent& content) {
            close();
            written = Read(content);
            return true;
        }));
        EXPECT_TRUE(written.starts_with(ReferenceText(5)));
        EXPECT_EQ(written.size(), session.Listing().TextBytes().get());
        break;
    }
    case SessionState::Searching: {
        Finder finder;
        finder.during = close;
        SearchRequest request;
        request.needle = "(abcde))"; // no line: the scan reads the cancel first
        EXPECT_EQ(session.Find(request, finder).result.status, SearchResult::Status::Cancelled);
        break;
    }
    }
    EXPECT_FALSE(asked);
    EXPECT_FALSE(dueInside);
    EXPECT_TRUE(session.CloseDue());
    // The next command starts afresh.
    Count two(2);
    host = Host{};
    session.Go(two, host);
    EXPECT_FALSE(session.CloseDue());
}

INSTANTIATE_TEST_SUITE_P(States, CloseRule,
                         ::testing::Values(CloseCase{"Idle", SessionState::Idle},
                                           CloseCase{"Running", SessionState::Running},
                                           CloseCase{"Saving", SessionState::Saving},
                                           CloseCase{"Searching", SessionState::Searching}),
                         [](const ::testing::TestParamInfo<CloseCase>& param) {
                             return std::string(param.param.name);
                         });

// While one thing goes on, the others are refused and leave it alone.
TEST_F(SessionTest, ABusySessionRefusesTheOtherCommands)
{
    Count three(3);
    int writes = 0;
    const ListingSession::FileWriter write = [&](const FileContent&) { return ++writes > 0; };
    bool saveRefused = false;
    bool findRefused = false;
    host.duringRun = [&] {
        saveRefused = !session.Save(write);
        Finder finder;
        findRefused =
            session.Find(SearchRequest{}, finder).result.status == SearchResult::Status::Cancelled;
        EXPECT_FALSE(session.Ready());
    };
    session.Go(three, host);
    EXPECT_TRUE(saveRefused);
    EXPECT_TRUE(findRefused);
    EXPECT_EQ(writes, 0);

    // Go during a save does nothing.
    EXPECT_TRUE(session.Save([&](const FileContent&) {
        host = Host{};
        session.Go(three, host);
        EXPECT_EQ(host.prompts, 0);
        EXPECT_EQ(session.State(), SessionState::Saving);
        return true;
    }));
    EXPECT_TRUE(session.Ready());
}

// Saving lines writes them whole, each with its CR LF, from a copy: a listing changed during the
// save does not change what is written.
TEST_F(SessionTest, SavingLinesWritesExactlyThoseLines)
{
    Count five(5);
    session.Go(five, host);
    const std::vector<std::string> lines = ReferenceLines(5);
    std::string written;
    ASSERT_TRUE(session.SaveLines({3, 5}, [&](const FileContent& content) {
        written = Read(content);
        return true;
    }));
    EXPECT_EQ(written, Joined(lines, 3, 5));

    // A range past the end is clamped to the listing; the report line comes only when asked.
    ASSERT_TRUE(session.SaveLines({26, 99}, [&](const FileContent& content) {
        written = Read(content);
        return true;
    }));
    std::string scratch;
    EXPECT_EQ(written, Joined(lines, 26, 26) +
                           std::string(session.Listing().Line(LineIndex(27), scratch)) + "\r\n");
    EXPECT_FALSE(session.SaveLines({28, 30}, [](const FileContent&) { return true; }));
    // A cancelled save says so.
    EXPECT_FALSE(session.SaveLines({0, 0}, [](const FileContent&) { return false; }));
}

// The lines of a selection that a save of selected lines writes: the enumeration's, without the
// report line.
struct RangeCase {
    std::uint64_t first;
    std::uint64_t last;
    std::optional<std::uint64_t> savedFirst;
    std::uint64_t savedLast;
};

class EnumerationLines : public SessionTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(EnumerationLines, LeaveTheReportLineOut)
{
    Count five(5); // 27 lines and the report line
    session.Go(five, host);
    const RangeCase& c = GetParam();
    const std::optional<LineRange> range = session.EnumerationLines(c.first, c.last);
    ASSERT_EQ(range.has_value(), c.savedFirst.has_value());
    if (range) {
        EXPECT_EQ(range->first, *c.savedFirst);
        EXPECT_EQ(range->last, c.savedLast);
    }
}

INSTANTIATE_TEST_SUITE_P(Selections, EnumerationLines,
                         ::testing::Values(RangeCase{0, 0, 0, 0}, RangeCase{2, 4, 2, 4},
                                           RangeCase{25, 27, 25, 26}, RangeCase{27, 27, {}, 0},
                                           RangeCase{4, 2, {}, 0}));

TEST_F(SessionTest, FindsAndGoesToLines)
{
    Count four(4);
    session.Go(four, host);
    Finder finder;
    SearchRequest request;
    request.needle = "(a(b(cd)))";
    const FindOutcome found = session.Find(request, finder);
    ASSERT_EQ(found.result.status, SearchResult::Status::Found);
    EXPECT_EQ(found.result.match.offset, session.Listing().Offset(LineIndex(4)).get());
    EXPECT_EQ(session.State(), SessionState::Idle);

    finder.during = [] { throw std::bad_alloc(); };
    const FindOutcome failed = session.Find(request, finder);
    ASSERT_TRUE(failed.shortage.has_value());
    EXPECT_EQ(failed.shortage->text, "не хватило памяти");

    EXPECT_EQ(session.GoToLine(1, 10), std::optional<std::uint64_t>{0});
    EXPECT_EQ(session.GoToLine(10, 10), std::optional<std::uint64_t>{9});
    EXPECT_EQ(session.GoToLine(11, 10), std::nullopt);
    EXPECT_EQ(session.GoToLine(0, 10), std::nullopt);
    EXPECT_EQ(session.GoToLine(2, 9), std::nullopt); // the listing changed since it was asked
}

// A search that comes back failed ran short: of memory when the system said no more than
// ENOMEM, else of a resource in the system's words, which also go to the log.
struct FailedSearchCase {
    int error;
    const char* reason;
    const char* text;
    const char* logged;
};

class FailedSearch : public SessionTest, public ::testing::WithParamInterface<FailedSearchCase> {};

TEST_P(FailedSearch, RunsShortAsItsFailureSays)
{
    const FailedSearchCase& c = GetParam();
    Count four(4);
    session.Go(four, host);
    Finder finder;
    finder.fails = Failure{Stage::Thread, c.error, c.reason};
    SearchRequest request;
    request.needle = "(ab";
    const FindOutcome outcome = session.Find(request, finder);
    ASSERT_TRUE(outcome.shortage.has_value());
    EXPECT_EQ(outcome.shortage->text, c.text);
    EXPECT_EQ(outcome.shortage->reason, c.logged);
    EXPECT_EQ(session.State(), SessionState::Idle);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedSearch,
    ::testing::Values(
        FailedSearchCase{ENOMEM, "", "не хватило памяти", ""},
        FailedSearchCase{EAGAIN, "a worker thread did not start: Resource temporarily unavailable",
                         "системе не хватило ресурсов (a worker thread did not start: Resource "
                         "temporarily unavailable)",
                         "a worker thread did not start: Resource temporarily unavailable"},
        FailedSearchCase{EMFILE, "", "системе не хватило ресурсов (Too many open files)",
                         "Too many open files"}));

// What a search went on without comes back with its result, for the window to tell.
TEST_F(SessionTest, ASearchsNotesComeWithItsResult)
{
    Count four(4);
    session.Go(four, host);
    Finder finder;
    finder.note = Failure{Stage::Thread, EAGAIN, "a search thread did not start"};
    SearchRequest request;
    request.needle = "(a(b(cd)))";
    const FindOutcome outcome = session.Find(request, finder);
    EXPECT_FALSE(outcome.shortage.has_value());
    EXPECT_EQ(outcome.result.status, SearchResult::Status::Found);
    ASSERT_EQ(outcome.result.notes.size(), 1u);
    EXPECT_EQ(outcome.result.notes[0].Message(), "a search thread did not start");
}

// The listing as a run fills it: the lines reached, no further than the run's, then one report
// line that stays the last; emptying it is told at once, lines that come as growth.
TEST_F(SessionTest, TheListingKeepsOneReportLineLast)
{
    const auto text = [&] {
        std::string all(session.Listing().TextBytes().get(), '\0');
        session.Listing().Read(ByteOffset(0), all.data(), all.size());
        return all;
    };
    session.StartRun(3);
    session.AddReached(2);
    EXPECT_EQ(session.Count(), 2u);
    session.AddReached(10); // no further than the run's lines
    EXPECT_EQ(session.Listing().Reached().get(), 3u);
    session.AddReport("report");
    EXPECT_EQ(text(), "(abc)\r\n((ab)c)\r\n(a(bc))\r\nreport\r\n");
    // Reached lines after the report line are not counted in, and a second report line takes
    // the place of the first.
    session.AddReached(1);
    session.AddReport("again");
    EXPECT_EQ(session.Count(), 4u);
    EXPECT_EQ(text(), "(abc)\r\n((ab)c)\r\n(a(bc))\r\nagain\r\n");

    session.Clear();
    EXPECT_EQ(session.Count(), 0u);
    // Without a run the report line is the only line.
    const std::string oddBytes("\0x\x98\xFF", 4);
    session.AddReport(oddBytes);
    EXPECT_EQ(text(), oddBytes + "\r\n");
    EXPECT_EQ(recorder.told, (std::vector<std::string>{"reset", "grew", "reset", "grew"}));
}
