#pragma once

#include "enumeration/Combinations.h"
#include "files/FileContent.h"
#include "lines/ComputedListing.h"
#include "search/ListingSearch.h"
#include "session/ListingContent.h"
#include "session/SessionObserver.h"
#include "session/Shortage.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace combinations {

// A count above MaxCount, refused before the listing changes. what() is the user's message,
// in UTF-8.
class CountRefused : public std::runtime_error {
public:
    explicit CountRefused(std::int32_t count);
};

// What a search ended with: its result (with what it went on without, its notes), or why it
// ran short.
struct FindOutcome {
    SearchResult result;
    std::optional<Shortage> shortage;
};

// The application without its window: the listing (a run's ComputedListing), what is being
// done with it (idle, a run, a save, a search) and the one rule of what Go, a stop and a close
// do meanwhile. The commands are those the window offers; the long works are driven through
// the hosts the caller gives (the event passes of a run, the thread and dialog of a save or a
// search). All on one thread, the user interface's.
//
// A close asked for during a command is answered when the command has ended: during a run it
// stops the run, whose save prompt still comes; during a search it cancels the search; a save
// goes on to its end. Then CloseDue() says that the window closes now.
class ListingSession {
public:
    // Writes a file's content; false when the user cancelled the save. A failure is thrown.
    using FileWriter = std::function<bool(const FileContent&)>;

    explicit ListingSession(SessionObserver* observer = nullptr) : m_observer(observer) {}
    ListingSession(const ListingSession&) = delete;
    ListingSession& operator=(const ListingSession&) = delete;

    void SetObserver(SessionObserver* observer) noexcept { m_observer = observer; }

    SessionState State() const noexcept { return m_state; }
    const ComputedListing& Listing() const noexcept { return m_listing; }
    std::uint64_t Count() const noexcept { return m_listing.Count().get(); }
    // The letters of the listing's run.
    std::uint32_t Letters() const noexcept { return m_listing.Index().LetterCount(); }
    // The commands on the lines (go to a line, find, save lines) may run: there are lines, and
    // nothing else goes on.
    bool Ready() const noexcept { return m_state == SessionState::Idle && Count() > 0; }

    // Go. Idle: a run on the count read from `count`, then the save prompt. During a run: stops
    // it. During a save or a search: nothing. Throws CountRefused, the listing as it was, for a
    // count above MaxCount; what the save prompt throws goes to the caller.
    void Go(CountSource& count, RunHost& host);
    // Ends a run after its current block; nothing otherwise.
    void Stop() noexcept;

    // Saves lines through `write` from a copy taken now, the session Saving meanwhile: the
    // whole listing, or the lines `lines` (clamped to it). False when refused (busy, or no
    // lines to save) or cancelled; what `write` throws goes to the caller.
    bool Save(const FileWriter& write);
    bool SaveLines(LineRange lines, const FileWriter& write);
    // The lines of the enumeration among lines [first, last]: without the report line;
    // nothing when none is left.
    std::optional<LineRange> EnumerationLines(std::uint64_t first, std::uint64_t last) const;

    // Finds through `host` from the request's offset, Searching meanwhile. Refused (Cancelled)
    // unless Ready().
    FindOutcome Find(const SearchRequest& request, FindHost& host);
    // The index of line `number` (1-based), asked for while the listing held `count` lines;
    // nothing when it holds another count now or `number` is not one of its lines.
    std::optional<std::uint64_t> GoToLine(std::uint64_t number, std::uint64_t count) const;

    // The listing's own operations, as a run makes them: empty it; begin a run on `count`
    // letters (throws CountTooLarge above MaxCount); count in `lines` more of its lines
    // (ignored once the report line is there); set the report line (a second replaces the
    // first; without a run it is the only line). Ignored while a search reads it.
    void Clear();
    void StartRun(std::int32_t count);
    void AddReached(std::uint64_t lines);
    void AddReport(std::string_view line);

    // A close of the window: true when it may close now. Otherwise the command that goes on is
    // stopped or cancelled as the rule above says, and CloseDue() tells when it has ended.
    bool RequestClose() noexcept;
    // A close asked for during a command is due: the command has ended.
    bool CloseDue() const noexcept
    {
        return m_closeAsked && m_state == SessionState::Idle && m_depth == 0;
    }

private:
    class RunSink;
    // One command from the user, from its start to its end: a close asked for during it waits
    // for its end.
    class Command {
    public:
        explicit Command(ListingSession& session);
        ~Command();
        Command(const Command&) = delete;
        Command& operator=(const Command&) = delete;

    private:
        ListingSession& m_session;
    };
    // The state for as long as it lives, then idle again.
    class StateScope {
    public:
        StateScope(ListingSession& session, SessionState state);
        ~StateScope();
        StateScope(const StateScope&) = delete;
        StateScope& operator=(const StateScope&) = delete;

    private:
        ListingSession& m_session;
    };

    // The run of Go: its shortfall, if any, for the user.
    std::string Run(std::int32_t count, RunHost& host, std::optional<Shortage>& shortage);
    bool SaveContent(const FileContent& content, const FileWriter& write);
    void SetState(SessionState state);
    void TellReset();
    void TellGrew();

    ComputedListing m_listing;
    SessionObserver* m_observer;
    SessionState m_state = SessionState::Idle;
    int m_depth = 0;
    bool m_stopRequested = false;
    bool m_closeAsked = false;
    std::atomic<bool> m_cancel{false};
};

} // namespace combinations
