#include "ui/ListingCommands.h"

#include "search/ListingSearch.h"
#include "toolkit/memo/ReaderNote.h"
#include "toolkit/memo/TMemo.h"
#include "ui/FindProgress.h"
#include "ui/GoToLine.h"
#include "ui/Shortage.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QShortcut>

namespace combinations {

namespace {

// The position just after byte `end` - 1 of the text, the end of the text included.
TextPosition PositionAfter(const LineSource& source, std::uint64_t end)
{
    if (end >= source.TextBytes())
        return EndPosition(source);
    return PositionOfOffset(source, end);
}

} // namespace

ListingCommands::ListingCommands(QWidget& window, TMemo& memo, std::function<bool()> busy)
    : QObject(&window), m_window(window), m_memo(memo), m_viewport(memo.viewport()),
      m_busy(std::move(busy)), m_goAction(new QAction(QStringLiteral("Перейти к строке…"), this)),
      m_findAction(new QAction(QStringLiteral("Найти…"), this))
{
    // The actions are in the context menu only, where they show their keys; the keys are the
    // window's, wherever the focus is in it.
    m_goAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    m_findAction->setShortcut(QKeySequence::Find);
    connect(m_goAction, &QAction::triggered, this, &ListingCommands::GoToLine);
    connect(m_findAction, &QAction::triggered, this, [this] { AskAndFind(); });
    memo.AddContextActions({m_goAction, m_findAction});
    const auto key = [this](const QKeySequence& keys, auto slot) {
        auto* shortcut = new QShortcut(keys, &m_window);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    key(m_goAction->shortcut(), [this] { GoToLine(); });
    key(m_findAction->shortcut(), [this] { AskAndFind(); });
    key(QKeySequence(Qt::Key_F3), [this] { FindAgain(SearchDirection::Forward); });
    key(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { FindAgain(SearchDirection::Backward); });
    // The menu's items are enabled as the commands are when it opens (a right click opens it
    // from the memo's viewport, the menu key from the memo); a close of the window during a
    // search waits for it.
    memo.installEventFilter(this);
    m_viewport->installEventFilter(this);
    window.installEventFilter(this);
}

bool ListingCommands::eventFilter(QObject* object, QEvent* event)
{
    if ((object == &m_memo || object == m_viewport) && event->type() == QEvent::ContextMenu) {
        const bool enabled = Ready();
        m_goAction->setEnabled(enabled);
        m_findAction->setEnabled(enabled);
    }
    if (object == &m_window && event->type() == QEvent::Close && m_searching) {
        // The searching thread reads the listing: it stops first, then the window closes.
        m_cancel = true;
        m_closeAfterSearch = true;
        event->ignore();
        return true;
    }
    return QObject::eventFilter(object, event);
}

bool ListingCommands::Ready() const
{
    return m_memo.Lines()->Count() > 0 && !m_busy() && !m_searching;
}

bool ListingCommands::Available()
{
    if (Ready())
        return true;
    QApplication::beep();
    return false;
}

void ListingCommands::GoToLine()
{
    if (!Available())
        return;
    const std::uint64_t count = m_memo.Lines()->Count();
    GoToLineDialog dialog(count, m_memo.Caret().line + 1, &m_window);
    if (dialog.exec() != QDialog::Accepted || m_memo.Lines()->Count() != count)
        return;
    m_memo.MoveCaret({dialog.Line() - 1, 0}, false);
    // Where the caret is seen, and where screen readers read the line.
    m_memo.setFocus(Qt::OtherFocusReason);
}

void ListingCommands::AskAndFind(SearchDirection direction)
{
    if (!Available())
        return;
    FindTextDialog dialog(m_query, Letters(), &m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_query = dialog.Query();
    Find(direction);
}

void ListingCommands::FindAgain(SearchDirection direction)
{
    if (m_query.bytes.empty()) {
        AskAndFind(direction);
        return;
    }
    if (Available())
        Find(direction);
}

std::uint32_t ListingCommands::Letters() const
{
    return m_memo.Lines()->Listing().Index().LetterCount();
}

void ListingCommands::Find(SearchDirection direction)
{
    // A text asked for before a run on another count is that listing's bytes: they are made
    // again, as the dialog would make them.
    if (m_query.letters != Letters()) {
        QString refusal;
        std::optional<std::string> bytes = ListingBytes(m_query.text, Letters(), &refusal);
        if (!bytes) {
            QApplication::beep();
            Tell(refusal);
            return;
        }
        m_query.bytes = std::move(*bytes);
        m_query.letters = Letters();
    }
    const LineSource& source = m_memo.Lines()->Source();
    const TextPosition start = std::min(m_memo.Anchor(), m_memo.Caret());
    const TextPosition end = std::max(m_memo.Anchor(), m_memo.Caret());
    SearchRequest request;
    request.needle = m_query.bytes;
    request.direction = direction;
    request.wrap = m_query.wrap;
    // Forward from the end of the selection, backward from its start: a match just found is
    // passed over.
    request.from = TextOffset(source, direction == SearchDirection::Forward ? end : start);

    m_searching = true;
    m_cancel = false;
    Result<SearchResult> found = SearchResult{};
    QString failure;
    {
        struct SearchEnd {
            bool& searching;
            ~SearchEnd() { searching = false; }
        } searchEnd{m_searching};
        const ListingSearch search(m_memo.Lines()->Listing());
        failure = ShortageOf("The search", [&] {
            found =
                FindShowingProgress(search, request, m_cancel,
                                    ShownQuery(m_query.text, m_window.fontMetrics()), &m_window);
        });
        if (failure.isEmpty() && !found)
            failure = ShortageText("The search", found.Error());
    }
    if (m_closeAfterSearch) {
        m_window.close();
        return;
    }
    if (!failure.isEmpty()) {
        QApplication::beep();
        Tell(QStringLiteral("Поиск не удался: %1.").arg(failure));
        return;
    }
    const SearchResult& result = *found;
    switch (result.status) {
    case SearchResult::Status::Cancelled:
        return;
    case SearchResult::Status::NotFound:
        QApplication::beep();
        Tell((m_query.wrap ? QStringLiteral("Текст «%1» не найден.")
              : direction == SearchDirection::Forward
                  ? QStringLiteral("Текст «%1» не найден до конца листинга.")
                  : QStringLiteral("Текст «%1» не найден до начала листинга."))
                 .arg(ShownQuery(m_query.text, m_window.fontMetrics())));
        return;
    case SearchResult::Status::Found:
        break;
    }
    const TextPosition from = PositionOfOffset(source, result.match.offset);
    const TextPosition to = PositionAfter(source, result.match.offset + result.match.length);
    // The match is selected with the caret at its end: both ends come into view, the end
    // last, and screen readers hear the selection once, as it ends.
    m_memo.SelectAndShow(from, to);
    m_memo.setFocus(Qt::OtherFocusReason);
    if (result.wrapped) {
        ShowNote(m_memo, direction == SearchDirection::Forward
                             ? QStringLiteral("Поиск продолжен с начала листинга.")
                             : QStringLiteral("Поиск продолжен с конца листинга."));
    }
}

void ListingCommands::Tell(const QString& text)
{
    QMessageBox::information(&m_window, QStringLiteral("Найти"), text);
}

} // namespace combinations
