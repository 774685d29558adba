#include "ui/FindProgress.h"

#include "text/Units.h"
#include "toolkit/SaveInputBlock.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>

namespace combinations {

namespace {

constexpr int DialogAfterMs = 500;
constexpr int PollMs = 15;
constexpr int Steps = 1000;

// What the searching thread and the user interface's thread share.
struct SharedState {
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};
    std::atomic<bool> finished{false};
    SearchResult result;
    std::exception_ptr failure;
};

// The progress of one search; nothing but the end of the search takes it down, so that the
// listing is not changed while the searching thread still reads it.
class FindProgressDialog : public QProgressDialog {
public:
    FindProgressDialog(std::atomic<bool>& cancel, const QString& what, QWidget* parent)
        : QProgressDialog(parent), m_cancel(cancel), m_what(what)
    {
        setWindowTitle(QStringLiteral("Поиск"));
        setAutoClose(false);
        setAutoReset(false);
        setMinimumDuration(0);
        setRange(0, Steps);
        setCancelButtonText(QStringLiteral("Отмена"));
        QObject::disconnect(this, &QProgressDialog::canceled, this, &QProgressDialog::cancel);
        QObject::connect(this, &QProgressDialog::canceled, this, [this] { reject(); });
    }

    void Update(std::uint64_t done, std::uint64_t total)
    {
        const QString label = m_cancel ? QStringLiteral("Отмена поиска…")
                                       : QStringLiteral("Поиск «%1»… %2 из %3 МБ")
                                             .arg(m_what)
                                             .arg(MegabytesDown(done))
                                             .arg(MegabytesUp(total));
        if (label != labelText())
            setLabelText(label);
        const int value =
            total == 0
                ? 0
                : static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * Steps);
        if (value != this->value())
            setValue(value);
    }

    // Cancel and Escape.
    void reject() override { m_cancel = true; }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The close is refused and becomes a request to cancel; the dialog stays up until the
        // search has ended.
        event->ignore();
        reject();
    }

private:
    std::atomic<bool>& m_cancel;
    QString m_what;
};

} // namespace

SearchResult FindShowingProgress(const ListingSearch& search, const SearchRequest& request,
                                 std::atomic<bool>& cancel, const QString& what, QWidget* parent)
{
    SharedState state;
    QEventLoop loop;
    const auto progress = [&state](std::uint64_t done, std::uint64_t total) {
        state.done = done;
        state.total = total;
    };
    std::thread searcher;
    try {
        searcher = std::thread([&] {
            try {
                state.result = search.Find(request, progress, &cancel);
            } catch (...) {
                state.failure = std::current_exception();
            }
            state.finished = true;
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    } catch (const std::system_error& e) {
        qWarning("No thread for the search, searching on this one: %s", e.what());
        return search.Find(request, {}, &cancel);
    }

    std::unique_ptr<FindProgressDialog> dialog;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(PollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (state.finished) {
            loop.quit();
        } else if (dialog) {
            dialog->Update(state.done, state.total);
        } else if (clock.elapsed() >= DialogAfterMs) {
            loop.quit(); // to come back with the dialog let in
        }
    });
    poll.start();
    // As during a save: until the dialog is up no window takes input, then the dialog alone.
    SaveInputBlock block;
    loop.exec();
    if (!state.finished) {
        dialog = std::make_unique<FindProgressDialog>(cancel, what, parent);
        block.Allow(dialog.get());
        dialog->Update(state.done, state.total);
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
        // Returns early only when the application is told to quit: the search is then
        // cancelled and waited for.
        if (!state.finished)
            loop.exec();
        if (!state.finished)
            cancel = true;
    }
    searcher.join();
    if (state.failure)
        std::rethrow_exception(state.failure);
    return state.result;
}

} // namespace combinations
