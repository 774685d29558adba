#pragma once

#include "search/ListingSearch.h"
#include "ui/FindText.h"

#include <QObject>
#include <atomic>
#include <functional>

class QAction;
class QWidget;

namespace combinations {

class TMemo;

// The window's commands on its listing: go to a line (Ctrl+G) and find a text (Ctrl+F, F3 for
// the next match, Shift+F3 for the previous one), on the keys of `window` and at the end of
// the memo's context menu. The search itself is ListingSearch's; this forwards the query to
// it from the caret and shows the match. While `busy` says so (a run or a save goes on) the
// listing may change, and the commands are refused with a beep.
class ListingCommands : public QObject {
public:
    ListingCommands(QWidget& window, TMemo& memo, std::function<bool()> busy);

    void GoToLine();
    // Asks for the text, then finds it from the caret in `direction`.
    void AskAndFind(SearchDirection direction = SearchDirection::Forward);
    // F3 and Shift+F3: the last query again, or the dialog when there is none yet.
    void FindAgain(SearchDirection direction);

    bool Searching() const noexcept { return m_searching; }
    const FindQuery& LastQuery() const noexcept { return m_query; }
    QAction* GoToLineAction() const noexcept { return m_goAction; }
    QAction* FindAction() const noexcept { return m_findAction; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    // The commands may run: there are lines, and no run, save or search changes them.
    bool Ready() const;
    // Ready(), or a beep.
    bool Available();
    void Find(SearchDirection direction);
    // The letters of the listing shown.
    std::uint32_t Letters() const;
    void Tell(const QString& text);

    QWidget& m_window;
    TMemo& m_memo;
    // Kept, not asked for: events still come while the memo is being destroyed, when it can no
    // longer be called.
    QWidget* m_viewport;
    std::function<bool()> m_busy;
    QAction* m_goAction;
    QAction* m_findAction;
    FindQuery m_query;
    bool m_searching = false;
    bool m_closeAfterSearch = false;
    std::atomic<bool> m_cancel{false};
};

} // namespace combinations
