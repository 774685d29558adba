#pragma once

#include "session/ListingSession.h"
#include "toolkit/Controls.h"
#include "toolkit/ReaderProgress.h"
#include "toolkit/TCSpinEdit.h"
#include "toolkit/TSaveDialog.h"
#include "toolkit/memo/TMemo.h"
#include "ui/ListingAdapters.h"

#include <QElapsedTimer>
#include <memory>

namespace Ui {
class TForm1;
}

namespace combinations {

class ListingCommands;

namespace detail {

// The window's listing, made before the window's widgets and gone after them: the memo shows
// it until its end.
struct FormListing {
    ListingSession session;
    SessionLines lines{session};
};

} // namespace detail

// The main window: the listing, the count field and the Go button. It shows the session: the
// session holds the listing and decides what Go, Escape and a close do.
class TForm1 : private detail::FormListing, public TForm, private SessionObserver {
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    TPanel* Panel1;
    TMemo* Memo1;
    TButton* Button1;
    TCSpinEdit* CSpinEdit1;
    TSaveDialog* SaveDialog1;

    // Go: one run, then the save prompt. While a run goes the button reads "Стоп", and a
    // press ends the run instead.
    void Button1Click(QObject* Sender);

    bool Running() const { return session.State() == SessionState::Running; }
    ListingSession& Session() noexcept { return session; }
    // The caption from the form description, without the progress a run adds to the title.
    const QString& Caption() const { return m_caption; }
    ReaderProgress& RunProgress() { return *m_readerProgress; }
    // Go to a line, find, save the selected lines, on the listing.
    ListingCommands& Commands() { return *m_commands; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class GoHost;

    // What the session tells.
    void ListingReset() override;
    void ListingGrew() override;
    void StateChanged(SessionState state) override;
    void RunStarted() override;
    void RunAdvanced(double percent) override;
    void RunEnded(bool completed) override;

    // Tells screen readers that the title changed: during a run at most every
    // TitleToldIntervalMs, since the progress bar is what they announce.
    void TellTitle();
    // Escape stops a run wherever the focus is in the window.
    void StopOnEscape();

    std::unique_ptr<Ui::TForm1> m_ui;
    std::unique_ptr<TSaveDialog> m_saveDialog;
    QString m_caption;
    // The title changes at most every 250 ms.
    QElapsedTimer m_progressShown;
    static constexpr int TitleToldIntervalMs = 5000;
    QElapsedTimer m_titleTold;
    // The progress as screen readers announce it: the title's change is not voiced.
    ReaderProgress* m_readerProgress;
    ListingCommands* m_commands;
};

extern TForm1* Form1;

// A run's progress as the title shows it: whole per cent from 1 up, else two significant
// digits in plain decimal ("0.00012"), never with an exponent.
QString ProgressPercent(double percent);

} // namespace combinations
