#pragma once

#include <QString>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

namespace combinations {

// A long piece of work of the user interface's (a save, a search) as the user sees it.

// Sets up the progress dialog of such a work: titled `title`, 0 .. `steps`, shown at once and
// kept up until the work ends; its Cancel button (and what the dialog makes of Escape) calls
// `cancel` in place of hiding it.
void SetUpWorkDialog(QProgressDialog& dialog, const QString& title, int steps,
                     std::function<void()> cancel);

// What RunShowingDialog asks of its caller, all on the user interface's thread.
struct WorkDialog {
    // Makes the dialog, once the work has lasted about half a second.
    std::function<std::unique_ptr<QWidget>()> make;
    // Brings it up to date, every few milliseconds while it is up.
    std::function<void(QWidget&)> update;
    // Asks the work to stop when the application quits before it has ended; may be empty.
    std::function<void()> stop;
};

// Runs `work` on a thread of its own while this thread keeps handling its events: paint events
// only at first, then, once the dialog is up, the dialog's input too (see SaveInputBlock).
// Returns when the work has ended, rethrowing what it threw; false when no thread could be
// started, `work` then not run at all.
bool RunShowingDialog(const std::function<void()>& work, const WorkDialog& dialog);

} // namespace combinations
