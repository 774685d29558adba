#include "session/ListingSession.h"

#include "enumeration/BlockRun.h"
#include "index/Count.h"

#include <algorithm>
#include <new>

namespace combinations {

CountRefused::CountRefused(std::int32_t count)
    : std::runtime_error("Число букв " + std::to_string(count) +
                         " слишком велико: строки листинга вышли бы длиной в мегабайты. "
                         "Наибольшее число букв: " +
                         std::to_string(MaxCount) + ".")
{
}

namespace {

// The tick source of a run: remembers when the enumeration began, so that a run that fails
// part way still reports the time it took.
class RunTicks : public TickSource {
public:
    std::uint32_t GetTickCount() override
    {
        const std::uint32_t now = combinations::GetTickCount();
        if (!m_started)
            m_start = now;
        m_started = true;
        return now;
    }
    std::int32_t Elapsed() const
    {
        return m_started ? ElapsedTicks(m_start, combinations::GetTickCount()) : 0;
    }

private:
    std::uint32_t m_start = 0;
    bool m_started = false;
};

} // namespace

// The block sink of a run. The lines come in blocks, computed on every core; the listing only
// counts them in, since it computes every line from its number. Event passes go to the host,
// which handles events only when they are due, and the run ends when the user asks for it.
class ListingSession::RunSink : public BlockSink {
public:
    RunSink(ListingSession& session, RunHost& host, std::int32_t count)
        : m_session(session), m_host(host), m_expected(ExpectedLines(count))
    {
    }

    void AddBlock(std::string_view /*text*/, std::uint64_t lines) override
    {
        m_session.AddReached(lines);
    }
    // The text of the lines is made, and timed, but not kept: it stays in the cores' caches.
    static BlockRunOptions Options()
    {
        BlockRunOptions options;
        options.discardsText = true;
        // Each block is still made piece by piece in a cache-sized buffer; larger blocks only
        // mean fewer handoffs, and the event passes still come many times a second.
        options.blockBytes = std::size_t{8} << 20;
        // The workers take what the desktop leaves: with a screen reader, a key waits for
        // the reader's answer (Qt gives it 100 ms) and goes to the window without it.
        options.workerNiceness = 10;
        return options;
    }
    void ProcessMessages() override
    {
        if (m_host.ProcessMessages() && m_expected > 0 && m_session.m_observer) {
            const auto listed = static_cast<double>(m_session.m_listing.Count().get());
            m_session.m_observer->RunAdvanced(100.0 * listed / m_expected);
        }
    }
    bool StopRequested() override { return m_session.m_stopRequested; }
    void Note(const Failure& failure) override { m_host.Note(failure); }

private:
    ListingSession& m_session;
    RunHost& m_host;
    double m_expected;
};

ListingSession::Command::Command(ListingSession& session) : m_session(session)
{
    if (m_session.m_depth++ == 0)
        m_session.m_closeAsked = false;
}

ListingSession::Command::~Command()
{
    --m_session.m_depth;
}

ListingSession::StateScope::StateScope(ListingSession& session, SessionState state)
    : m_session(session)
{
    m_session.SetState(state);
}

ListingSession::StateScope::~StateScope()
{
    m_session.SetState(SessionState::Idle);
}

void ListingSession::Go(CountSource& count, RunHost& host)
{
    if (m_state == SessionState::Running) {
        Stop();
        return;
    }
    if (m_state != SessionState::Idle)
        return; // the listing being saved or searched stays as it is until that has ended

    const Command command(*this);
    std::optional<Shortage> shortage;
    const std::string shortfall = Run(count.Value(), host, shortage);
    if (shortage)
        host.ShowShortfall(shortfall, *shortage);
    host.OfferSave();
}

std::string ListingSession::Run(std::int32_t count, RunHost& host,
                                std::optional<Shortage>& shortage)
{
    m_stopRequested = false;
    bool completed = false;
    {
        const StateScope running(*this, SessionState::Running);
        struct RunEnd {
            ListingSession& session;
            bool& completed;
            ~RunEnd()
            {
                if (session.m_observer)
                    session.m_observer->RunEnded(completed);
            }
        } end{*this, completed};
        // The count is checked before the run, so that a refused count leaves the listing as
        // it was.
        if (!WithinMaxCount(count))
            throw CountRefused(count);
        RunSink sink(*this, host, count);
        RunTicks ticks;
        bool reported = false;
        if (m_observer)
            m_observer->RunStarted();
        shortage = ShortageOf([&] {
            StartRun(count);
            AddReport(FormatElapsed(RunBlocks(count, sink, ticks, RunSink::Options())));
            reported = true;
            completed = !m_stopRequested;
        });
        if (!shortage)
            return {};
        const std::uint64_t listed = m_listing.Reached().get();
        std::string why = shortage->text;
        // A run that failed still reports the time it took.
        if (!reported) {
            try {
                AddReport(FormatElapsed(ticks.Elapsed()));
            } catch (const std::bad_alloc&) {
                why += ", строку о времени работы добавить не удалось";
            }
        }
        return "Перечисление остановлено на строке " + std::to_string(listed) + ": " + why + ".";
    }
}

void ListingSession::Stop() noexcept
{
    if (m_state == SessionState::Running)
        m_stopRequested = true;
}

bool ListingSession::Save(const FileWriter& write)
{
    if (m_state != SessionState::Idle)
        return false;
    return SaveContent(ListingContent(m_listing), write);
}

bool ListingSession::SaveLines(LineRange lines, const FileWriter& write)
{
    if (m_state != SessionState::Idle || Count() == 0 || lines.first > lines.last ||
        lines.first >= Count())
        return false;
    lines.last = std::min(lines.last, Count() - 1);
    return SaveContent(ListingContent(m_listing, lines), write);
}

bool ListingSession::SaveContent(const FileContent& content, const FileWriter& write)
{
    const Command command(*this);
    const StateScope saving(*this, SessionState::Saving);
    return write(content);
}

std::optional<LineRange> ListingSession::EnumerationLines(std::uint64_t first,
                                                          std::uint64_t last) const
{
    const std::uint64_t lines = m_listing.Reached().get();
    if (first > last || first >= lines)
        return std::nullopt;
    return LineRange{first, std::min(last, lines - 1)};
}

FindOutcome ListingSession::Find(const SearchRequest& request, FindHost& host)
{
    FindOutcome outcome;
    outcome.result.status = SearchResult::Status::Cancelled;
    if (!Ready())
        return outcome;
    const Command command(*this);
    const StateScope searching(*this, SessionState::Searching);
    m_cancel = false;
    const ListingSearch search(m_listing);
    Result<SearchResult> found = outcome.result;
    outcome.shortage = ShortageOf([&] { found = host.Find(search, request, m_cancel); });
    if (outcome.shortage)
        return outcome;
    if (!found)
        outcome.shortage = ShortageFrom(found.Error());
    else
        outcome.result = std::move(*found);
    return outcome;
}

std::optional<std::uint64_t> ListingSession::GoToLine(std::uint64_t number,
                                                      std::uint64_t count) const
{
    if (Count() != count || number == 0 || number > count)
        return std::nullopt;
    return number - 1;
}

void ListingSession::Clear()
{
    StartRun(0); // counts of 1 or less give no lines
}

void ListingSession::StartRun(std::int32_t count)
{
    if (m_state == SessionState::Searching)
        return;
    m_listing.Reset(count);
    TellReset();
}

void ListingSession::AddReached(std::uint64_t lines)
{
    if (m_state == SessionState::Searching || m_listing.HasReport())
        return;
    m_listing.AddReached(LineCount(lines));
    TellGrew();
}

void ListingSession::AddReport(std::string_view line)
{
    if (m_state == SessionState::Searching)
        return;
    m_listing.SetReport(line);
    TellGrew();
}

bool ListingSession::RequestClose() noexcept
{
    switch (m_state) {
    case SessionState::Idle:
        return true;
    case SessionState::Running:
        // The run ends; its save prompt follows, and then the window closes.
        m_stopRequested = true;
        break;
    case SessionState::Searching:
        // The searching threads read the listing: they stop first.
        m_cancel = true;
        break;
    case SessionState::Saving:
        // A save goes on to its end, and nothing is lost; the window closes after it.
        break;
    }
    m_closeAsked = true;
    return false;
}

void ListingSession::SetState(SessionState state)
{
    m_state = state;
    if (m_observer)
        m_observer->StateChanged(state);
}

void ListingSession::TellReset()
{
    if (m_observer)
        m_observer->ListingReset();
}

void ListingSession::TellGrew()
{
    if (m_observer)
        m_observer->ListingGrew();
}

} // namespace combinations
