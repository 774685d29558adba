#include "progress/WorkProgress.h"

#include "progress/SaveInputBlock.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <QtDebug>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

namespace combinations {

namespace {

constexpr int DialogAfterMs = 500;
constexpr int PollMs = 15;

} // namespace

void SetUpWorkDialog(QProgressDialog& dialog, const QString& title, int steps,
                     std::function<void()> cancel)
{
    dialog.setWindowTitle(title);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    dialog.setRange(0, steps);
    dialog.setCancelButtonText(QStringLiteral("Отмена"));
    // The dialog stays up after Cancel until the work has stopped.
    QObject::disconnect(&dialog, &QProgressDialog::canceled, &dialog, &QProgressDialog::cancel);
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, std::move(cancel));
}

bool RunShowingDialog(const std::function<void()>& work, const WorkDialog& shown)
{
    std::atomic<bool> finished{false};
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker;
    try {
        worker = std::thread([&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            finished = true;
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    } catch (const std::system_error& e) {
        qWarning("No thread for the work: %s", e.what());
        return false;
    }

    std::unique_ptr<QWidget> dialog;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(PollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (finished) {
            loop.quit();
        } else if (dialog) {
            shown.update(*dialog);
        } else if (clock.elapsed() >= DialogAfterMs) {
            loop.quit(); // to come back with user input let through to the dialog
        }
    });
    poll.start();
    // Until the dialog is up no window takes input; from then on the dialog alone does, and
    // only the end of the work, once it has stopped, gives the window back. Input meanwhile
    // is dropped, not replayed after the work.
    SaveInputBlock block;
    loop.exec();
    if (!finished) {
        dialog = shown.make();
        block.Allow(dialog.get());
        shown.update(*dialog);
        dialog->show();
        // Keys go to the dialog from the start, as to any dialog a program opens.
        dialog->raise();
        dialog->activateWindow();
        // Returns early only when the application is told to quit; the join below then
        // waits for the work.
        if (!finished)
            loop.exec();
        if (!finished && shown.stop)
            shown.stop();
    }
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

} // namespace combinations
