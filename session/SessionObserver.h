#pragma once

#include "search/ListingSearch.h"
#include "session/Shortage.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace combinations {

// What the session is doing. Only one thing at a time: a command asked for while it is busy
// is refused, or, for Go during a run, stops the run.
enum class SessionState { Idle, Running, Saving, Searching };

// What the session tells the views of its listing and of its state, on the calling thread.
class SessionObserver {
public:
    virtual ~SessionObserver() = default;
    // The listing was emptied, or a run began on it: views catch up at once.
    virtual void ListingReset() = 0;
    // Lines came (the lines a run reached, a report line): views may catch up at their next
    // event pass.
    virtual void ListingGrew() = 0;
    virtual void StateChanged(SessionState state) = 0;
    // A run began, after its count was accepted.
    virtual void RunStarted() = 0;
    // After an event pass of a run that handled events: the share of the run's lines listed.
    virtual void RunAdvanced(double percent) = 0;
    // The run ended; `completed` unless it was stopped or ran short.
    virtual void RunEnded(bool completed) = 0;
};

// What a run asks of the user interface that drives it.
class RunHost {
public:
    virtual ~RunHost() = default;
    // One pass of the interface's pending events, after a block of lines; true when it
    // handled them (the interface takes its passes only when they are due).
    virtual bool ProcessMessages() = 0;
    // A run that ran short: shown before the save prompt.
    virtual void ShowShortfall(const std::string& message, const Shortage& shortage) = 0;
    // The save prompt that follows every run: asks for a file, and saves the whole listing
    // there (ListingSession::Save) or does nothing.
    virtual void OfferSave() = 0;
    // A part of the run failed and the run went on without it (a worker thread that did not
    // start, the others taking its blocks): for the interface to show, or not.
    virtual void Note(const Failure& /*failure*/) {}
};

// What a search asks of the user interface that drives it: ListingSearch::Find, on a thread
// of its own or not, while `cancel` may end it.
class FindHost {
public:
    virtual ~FindHost() = default;
    virtual Result<SearchResult> Find(const ListingSearch& search, const SearchRequest& request,
                                      std::atomic<bool>& cancel) = 0;
};

} // namespace combinations
