#pragma once

#include "search/ListingSearch.h"

#include <QString>
#include <atomic>

class QWidget;

namespace combinations {

// ListingSearch::Find on a thread of its own while this thread, the user interface's, keeps
// handling its events (paints; user input is dropped, as during a save). Once the search has
// lasted about half a second a modal progress dialog shows how far it got, with Cancel
// (Escape and its close button too). `cancel` set from this thread (a close of the window)
// ends it as well. `what` names the text in the dialog. What the search went on without is in
// the result's notes, for the caller to tell.
Result<SearchResult> FindShowingProgress(const ListingSearch& search, const SearchRequest& request,
                                         std::atomic<bool>& cancel, const QString& what,
                                         QWidget* parent);

} // namespace combinations
