#pragma once

#include "search/ListingSearch.h"
#include "session/ListingSession.h"
#include "toolkit/TSaveDialog.h"
#include "ui/FindText.h"

#include <QObject>
#include <memory>
#include <optional>

class QAction;
class QWidget;

namespace combinations {

class TMemo;

// The window's commands on its listing, the session's: go to a line (Ctrl+G), find a text
// (Ctrl+F, F3 for the next match, Shift+F3 for the previous one) on the keys of `window` and
// at the end of the memo's context menu, and there too, save the lines the selection touches.
// The search itself is ListingSearch's; this forwards the query to it from the caret and shows
// the match. While the session is busy (a run, a save or a search goes on) the commands are
// refused with a beep.
class ListingCommands : public QObject {
public:
    // The dialog of a save of lines offers the files that `listingDialog` offers.
    ListingCommands(QWidget& window, TMemo& memo, ListingSession& session,
                    const TSaveDialog& listingDialog);
    ~ListingCommands() override;

    void GoToLine();
    // Asks for the text, then finds it from the caret in `direction`.
    void AskAndFind(SearchDirection direction = SearchDirection::Forward);
    // F3 and Shift+F3: the last query again, or the dialog when there is none yet.
    void FindAgain(SearchDirection direction);

    // Asks for a file and saves there, whole, the lines of the enumeration that the selection
    // touches: without the report line.
    void SaveSelectedLines();

    bool Searching() const noexcept { return m_session.State() == SessionState::Searching; }
    const FindQuery& LastQuery() const noexcept { return m_query; }
    QAction* GoToLineAction() const noexcept { return m_goAction; }
    QAction* FindAction() const noexcept { return m_findAction; }
    QAction* SaveLinesAction() const noexcept { return m_saveLinesAction; }
    // The save dialog of SaveSelectedLines, titled for what it saves.
    TSaveDialog& LinesDialog() noexcept { return *m_linesDialog; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    class SearchHost;

    // Ready(), or a beep.
    bool Available();
    // The lines of the enumeration that the selection touches; nothing without a selection.
    std::optional<LineRange> SelectedLines() const;
    void Find(SearchDirection direction);
    void Tell(const QString& text);
    // A close asked for during the command is due now: the window closes.
    bool CloseIfDue();

    QWidget& m_window;
    TMemo& m_memo;
    // Kept, not asked for: events still come while the memo is being destroyed, when it can no
    // longer be called.
    QWidget* m_viewport;
    ListingSession& m_session;
    QAction* m_goAction;
    QAction* m_findAction;
    QAction* m_saveLinesAction;
    std::unique_ptr<TSaveDialog> m_linesDialog;
    FindQuery m_query;
};

} // namespace combinations
