#include "toolkit/SaveProgress.h"

#include "toolkit/SaveInputBlock.h"
#include "toolkit/SaveProgressDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>

namespace combinations {

namespace {

constexpr int DialogAfterMs = 500;
constexpr int PollMs = 15;

// What the writing thread and the user interface's thread share.
struct SharedState {
    std::atomic<std::uint64_t> done{0};
    WriteCancel cancel;
    std::atomic<bool> finished{false};
    FileResult result;
    std::exception_ptr failure;
};

} // namespace

FileResult WriteShowingProgress(const std::string& path, const FileContent& content)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return WriteWholeFile(path, content);

    SharedState state;
    QEventLoop loop;
    WriteOptions options;
    options.progress = [&state](std::uint64_t done) { state.done = done; };
    options.cancel = &state.cancel;
    std::thread writer;
    try {
        writer = std::thread([&] {
            try {
                state.result = WriteWholeFile(path, content, options);
            } catch (...) {
                state.failure = std::current_exception();
            }
            state.finished = true;
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        return WriteWholeFile(path, content); // no thread to spare: write on this one
    }

    std::unique_ptr<SaveProgressDialog> dialog;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(PollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (state.finished) {
            loop.quit();
        } else if (dialog) {
            dialog->Update(state.done);
        } else if (clock.elapsed() >= DialogAfterMs) {
            loop.quit(); // to come back with user input let through to the dialog
        }
    });
    poll.start();
    // Until the dialog is up no window takes input; from then on the dialog alone does, and
    // only the end of the save, once the writing has stopped, gives the window back. Input
    // meanwhile is dropped, not replayed after the save.
    SaveInputBlock block;
    loop.exec();
    if (!state.finished) {
        dialog = std::make_unique<SaveProgressDialog>(state.cancel, content.Size(),
                                                      QApplication::activeWindow());
        block.Allow(dialog.get());
        dialog->Update(state.done);
        dialog->show();
        // Keys go to the dialog from the start, as to any dialog a program opens.
        dialog->raise();
        dialog->activateWindow();
        // Returns early only when the application is told to quit; the join below then
        // waits for the writing thread.
        loop.exec();
    }
    writer.join();
    if (state.failure)
        std::rethrow_exception(state.failure);
    return state.result;
}

} // namespace combinations
