/*
 * Runs a search on a worker thread while the calling thread shows how far it got. The worker
 * stores its byte counts in two atomics that the dialog reads at each poll, and the caller's
 * cancel flag carries the request to stop the other way. Cancel, Escape and the close button only
 * set that flag, so the dialog stays until the search has returned.
 */
#include "progress/FindProgress.h"

#include "progress/WorkProgress.h"
#include "text/Units.h"

#include <QCloseEvent>
#include <QProgressDialog>
#include <memory>

namespace combinations {

namespace {

constexpr int Steps = 1000;

// The progress of one search; nothing but the end of the search takes it down, so that the
// listing is not changed while the searching thread still reads it.
class FindProgressDialog : public QProgressDialog {
public:
    FindProgressDialog(std::atomic<bool>& cancel, const QString& what, QWidget* parent)
        : QProgressDialog(parent), m_cancel(cancel), m_what(what)
    {
        SetUpWorkDialog(*this, QStringLiteral("Поиск"), Steps, [this] { reject(); });
    }

    void Update(std::uint64_t done, std::uint64_t total)
    {
        const QString label = m_cancel ? QStringLiteral("Отмена поиска…")
                                       : QStringLiteral("Поиск «%1»… %2 из %3 МБ")
                                             .arg(m_what)
                                             .arg(MegabytesDown(done))
                                             .arg(MegabytesUp(total));
        // Polled every few milliseconds, so the label and the bar are touched only when they
        // change.
        if (label != labelText())
            setLabelText(label);
        // The total is 0 until the first progress report. After that, 300 of 1200 bytes give a
        // share of 0.25 and a bar value of 250.
        const double share =
            total == 0 ? 0.0 : static_cast<double>(done) / static_cast<double>(total);
        const int value = static_cast<int>(share * Steps);
        if (value != this->value())
            setValue(value);
    }

    // Cancel and Escape.
    void reject() override { m_cancel = true; }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        reject();
    }

private:
    std::atomic<bool>& m_cancel;
    QString m_what;
};

} // namespace

Result<SearchResult> FindShowingProgress(const ListingSearch& search, const SearchRequest& request,
                                         std::atomic<bool>& cancel, const QString& what,
                                         QWidget* parent)
{
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};
    // Needs no lock: the worker assigns it, and this thread reads it only after the worker has
    // been joined.
    Result<SearchResult> result = SearchResult{};
    WorkDialog dialog;
    dialog.make = [&]() -> std::unique_ptr<QWidget> {
        return std::make_unique<FindProgressDialog>(cancel, what, parent);
    };
    dialog.update = [&](QWidget& shown) {
        static_cast<FindProgressDialog&>(shown).Update(done, total);
    };
    dialog.stop = [&] { cancel = true; };
    const auto progress = [&](std::uint64_t scanned, std::uint64_t all) {
        done = scanned;
        total = all;
    };
    // False means the work never started, so the search does not run twice. This one reports no
    // progress but still heeds the cancel flag.
    if (!RunShowingDialog([&] { result = search.Find(request, progress, &cancel); }, dialog))
        result = search.Find(request, {}, &cancel); // no thread to spare: search on this one
    return result;
}

} // namespace combinations
