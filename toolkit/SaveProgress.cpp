#include "SaveProgress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>

namespace {

constexpr int DialogAfterMs = 500;
constexpr int PollMs = 15;
constexpr int DialogSteps = 1000;
constexpr double Megabyte = 1e6;

// What the writing thread and the user interface's thread share.
struct SharedState {
    std::atomic<std::uint64_t> done{0};
    std::atomic<bool> cancel{false};
    std::atomic<bool> inPlace{false};
    std::atomic<bool> finished{false};
    FileResult result;
    std::exception_ptr failure;
};

std::unique_ptr<QProgressDialog> MakeDialog(bool cancellable)
{
    auto dialog = std::make_unique<QProgressDialog>(QApplication::activeWindow());
    dialog->setWindowTitle(QStringLiteral("Сохранение"));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    dialog->setRange(0, DialogSteps);
    if (cancellable)
        dialog->setCancelButtonText(QStringLiteral("Отмена"));
    else
        dialog->setCancelButton(nullptr); // rewriting in place cannot be undone part way
    // The dialog stays up after Cancel until the writing thread has stopped.
    QObject::disconnect(dialog.get(), &QProgressDialog::canceled, dialog.get(),
                        &QProgressDialog::cancel);
    return dialog;
}

void ShowProgress(QProgressDialog& dialog, const SharedState& state, std::uint64_t size)
{
    if (state.cancel) {
        dialog.setLabelText(QStringLiteral("Отмена сохранения…"));
        return;
    }
    const std::uint64_t done = state.done;
    const double share = size == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(size);
    dialog.setValue(static_cast<int>(share * DialogSteps));
    dialog.setLabelText(QStringLiteral("Сохранение… %1 из %2 МБ")
                            .arg(static_cast<double>(done) / Megabyte, 0, 'f', 0)
                            .arg(static_cast<double>(size) / Megabyte, 0, 'f', 0));
}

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
    options.inPlace = &state.inPlace;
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

    std::unique_ptr<QProgressDialog> dialog;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(PollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (state.finished) {
            loop.quit();
        } else if (dialog) {
            ShowProgress(*dialog, state, content.Size());
        } else if (clock.elapsed() >= DialogAfterMs) {
            loop.quit(); // to come back with user input let through to the dialog
        }
    });
    poll.start();
    // Input is held back until the modal dialog is up: the listing being saved must not
    // change under the writing thread.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!state.finished) {
        dialog = MakeDialog(!state.inPlace);
        QObject::connect(dialog.get(), &QProgressDialog::canceled, [&] { state.cancel = true; });
        ShowProgress(*dialog, state, content.Size());
        dialog->show();
        // Returns early only when the application is told to quit; the join below then
        // waits for the writing thread.
        loop.exec();
    }
    writer.join();
    if (state.failure)
        std::rethrow_exception(state.failure);
    return state.result;
}
