/*
 * Writes a file on a worker thread while the user interface's thread shows the progress. The
 * worker leaves its byte count and final result in a shared state, and cancel requests reach it
 * through the same state. That state lives on the caller's stack, which holds because the worker
 * is joined before RunShowingDialog returns.
 */
#include "progress/SaveProgress.h"

#include "progress/SaveProgressDialog.h"
#include "progress/WorkProgress.h"

#include <QApplication>
#include <QThread>
#include <atomic>
#include <memory>

namespace combinations {

namespace {

// What the writing thread and the user interface's thread share.
struct SharedState {
    std::atomic<std::uint64_t> done{0};
    WriteCancel cancel;
    // Not atomic, as it is read only after the join.
    Result<> result;
};

} // namespace

Result<> WriteShowingProgress(const std::string& path, const FileContent& content)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Widgets belong to the application's thread, so elsewhere the write runs with no dialog and
    // no way to cancel.
    if (!app || QThread::currentThread() != app->thread())
        return WriteWholeFile(path, content);

    SharedState state;
    WriteOptions options;
    options.progress = [&state](std::uint64_t done) { state.done = done; };
    options.cancel = &state.cancel;
    WorkDialog dialog;
    dialog.make = [&]() -> std::unique_ptr<QWidget> {
        return std::make_unique<SaveProgressDialog>(state.cancel, content.Size(),
                                                    QApplication::activeWindow());
    };
    dialog.update = [&](QWidget& shown) {
        static_cast<SaveProgressDialog&>(shown).Update(state.done);
    };
    const bool ran =
        RunShowingDialog([&] { state.result = WriteWholeFile(path, content, options); }, dialog);
    if (!ran)
        return WriteWholeFile(path, content); // no thread to spare: write on this one
    return state.result;
}

} // namespace combinations
