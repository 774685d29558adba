#include "ui/ListingCommands.h"

#include "progress/FileSave.h"
#include "progress/FindProgress.h"
#include "search/ListingSearch.h"
#include "toolkit/Application.h"
#include "toolkit/memo/ReaderNote.h"
#include "toolkit/memo/TMemo.h"
#include "ui/GoToLine.h"
#include "ui/StandardError.h"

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
    if (end >= source.TextBytes().get())
        return EndPosition(source);
    return PositionOfOffset(source, end);
}

} // namespace

// A search of the window: on a thread of its own, with its progress dialog once it lasts.
class ListingCommands::SearchHost : public FindHost {
public:
    SearchHost(const QString& what, QWidget& window) : m_what(what), m_window(window) {}
    Result<SearchResult> Find(const ListingSearch& search, const SearchRequest& request,
                              std::atomic<bool>& cancel) override
    {
        return FindShowingProgress(search, request, cancel, m_what, &m_window);
    }

private:
    QString m_what;
    QWidget& m_window;
};

ListingCommands::ListingCommands(QWidget& window, TMemo& memo, ListingSession& session,
                                 const TSaveDialog& listingDialog)
    : QObject(&window), m_window(window), m_memo(memo), m_viewport(memo.viewport()),
      m_session(session), m_goAction(new QAction(QStringLiteral("Перейти к строке…"), this)),
      m_findAction(new QAction(QStringLiteral("Найти…"), this)),
      m_saveLinesAction(new QAction(QStringLiteral("Сохранить выделенные строки…"), this)),
      m_linesDialog(std::make_unique<TSaveDialog>())
{
    m_linesDialog->SetTitle(QStringLiteral("Сохранить выделенные строки"));
    m_linesDialog->SetFilter(listingDialog.Filter());
    m_linesDialog->SetDefaultExt(listingDialog.DefaultExt());
    m_linesDialog->SetOptions(listingDialog.Options());
    connect(m_saveLinesAction, &QAction::triggered, this, &ListingCommands::SaveSelectedLines);
    // The actions are in the context menu only, where they show their keys; the keys are the
    // window's, wherever the focus is in it.
    m_goAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    m_findAction->setShortcut(QKeySequence::Find);
    connect(m_goAction, &QAction::triggered, this, &ListingCommands::GoToLine);
    connect(m_findAction, &QAction::triggered, this, [this] { AskAndFind(); });
    memo.AddContextActions({m_goAction, m_findAction, m_saveLinesAction});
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
    // from the memo's viewport, the menu key from the memo).
    memo.installEventFilter(this);
    m_viewport->installEventFilter(this);
}

ListingCommands::~ListingCommands() = default;

bool ListingCommands::eventFilter(QObject* object, QEvent* event)
{
    if ((object == &m_memo || object == m_viewport) && event->type() == QEvent::ContextMenu) {
        const bool enabled = m_session.Ready();
        m_goAction->setEnabled(enabled);
        m_findAction->setEnabled(enabled);
        m_saveLinesAction->setEnabled(enabled && SelectedLines().has_value());
    }
    return QObject::eventFilter(object, event);
}

bool ListingCommands::Available()
{
    if (m_session.Ready())
        return true;
    QApplication::beep();
    return false;
}

bool ListingCommands::CloseIfDue()
{
    if (!m_session.CloseDue())
        return false;
    m_window.close();
    return true;
}

std::optional<LineRange> ListingCommands::SelectedLines() const
{
    if (!m_memo.HasSelection())
        return std::nullopt;
    const TextPosition start = std::min(m_memo.Anchor(), m_memo.Caret());
    const TextPosition end = std::max(m_memo.Anchor(), m_memo.Caret());
    // A selection that ends at the start of a line holds the line break before it, not a
    // byte of that line.
    const std::uint64_t last = end.offset == 0 && end.line > start.line ? end.line - 1 : end.line;
    return m_session.EnumerationLines(start.line, last);
}

void ListingCommands::SaveSelectedLines()
{
    const std::optional<LineRange> lines = SelectedLines();
    if (!lines) {
        QApplication::beep(); // no line of the enumeration selected
        return;
    }
    if (!Available())
        return;
    if (!m_linesDialog->Execute(&m_window))
        return;
    const QString path = m_linesDialog->FileName();
    Application->HandleExceptions([&] { m_session.SaveLines(*lines, FileWriterTo(path)); });
    CloseIfDue();
}

void ListingCommands::GoToLine()
{
    if (!Available())
        return;
    const std::uint64_t count = m_session.Count();
    GoToLineDialog dialog(count, m_memo.Caret().line + 1, &m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::optional<std::uint64_t> line = m_session.GoToLine(dialog.Line(), count);
    if (!line)
        return;
    m_memo.MoveCaret({*line, 0}, false);
    // Where the caret is seen, and where screen readers read the line.
    m_memo.setFocus(Qt::OtherFocusReason);
}

void ListingCommands::AskAndFind(SearchDirection direction)
{
    if (!Available())
        return;
    FindTextDialog dialog(m_query, m_session.Letters(), &m_window);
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

void ListingCommands::Find(SearchDirection direction)
{
    // A text asked for before a run on another count is that listing's bytes: they are made
    // again, as the dialog would make them.
    const std::uint32_t letters = m_session.Letters();
    if (m_query.letters != letters) {
        QString refusal;
        std::optional<std::string> bytes = ListingBytes(m_query.text, letters, &refusal);
        if (!bytes) {
            QApplication::beep();
            Tell(refusal);
            return;
        }
        m_query.bytes = std::move(*bytes);
        m_query.letters = letters;
    }
    const LineSource& source = m_session.Listing();
    const TextPosition start = std::min(m_memo.Anchor(), m_memo.Caret());
    const TextPosition end = std::max(m_memo.Anchor(), m_memo.Caret());
    SearchRequest request;
    request.needle = m_query.bytes;
    request.direction = direction;
    request.wrap = m_query.wrap;
    // Forward from the end of the selection, backward from its start: a match just found is
    // passed over.
    request.from = TextOffset(source, direction == SearchDirection::Forward ? end : start);

    SearchHost host(ShownQuery(m_query.text, m_window.fontMetrics()), m_window);
    const FindOutcome outcome = m_session.Find(request, host);
    for (const Failure& note : outcome.result.notes)
        TellOnStandardError(note);
    if (CloseIfDue())
        return;
    if (outcome.shortage) {
        if (!outcome.shortage->reason.empty())
            qWarning("The search failed: %s", outcome.shortage->reason.c_str());
        QApplication::beep();
        Tell(QStringLiteral("Поиск не удался: %1.")
                 .arg(QString::fromStdString(outcome.shortage->text)));
        return;
    }
    const SearchResult& result = outcome.result;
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
