#pragma once

#include "toolkit/Exception.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <ctime>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class QApplication;

namespace combinations {

// The program's application object: owns the Qt application and the forms, runs the event
// loop and shows every exception that escapes an event handler in the standard error box.
class TApplication : public QObject {
public:
    // Creates the Qt application; `argc` must outlive this object.
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // Names the application "Combinations"; the name is the title of the error box.
    void Initialize();

    // form = new TFormClass(). The first form created is the main form: Run() shows it and
    // ends when it closes. Every form is deleted with the application.
    template <class TFormClass> void CreateForm(TFormClass*& form)
    {
        static_assert(std::is_base_of_v<QWidget, TFormClass>);
        form = new TFormClass();
        AddForm(form);
    }

    // Shows the main form and runs the event loop until it closes.
    void Run();

    // Handles pending events when at least PassInterval (ReaderPassInterval while a screen
    // reader listens) has gone by since the last pass;
    // otherwise returns at once. Called after every line of a run.
    void ProcessMessages()
    {
        if (NowNs(m_readerPasses) >= m_nextPassNs)
            ProcessMessagesNow();
    }
    // The event passes ProcessMessages has made so far: a run refreshes its progress after
    // each one.
    std::uint64_t PassCount() const { return m_passCount; }

    // The standard error box: Title() over ExceptionText(e), with the error icon.
    void ShowException(const std::exception& e);
    // what() read as UTF-8, with "." appended when its last character sorts above '.'.
    static QString ExceptionText(const std::exception& e);
    QString Title() const;

    // Runs f; anything it throws is shown with ShowException.
    template <class F> void HandleExceptions(F&& f)
    {
        try {
            std::forward<F>(f)();
        } catch (const std::exception& e) {
            ShowException(e);
        } catch (...) {
            ShowException(Exception(QString()));
        }
    }

    static constexpr std::int64_t PassIntervalNs = 16'000'000;
    // While a screen reader listens, passes come this often: it asks in chains of dozens of
    // calls, each waiting for the answer to the one before, and a call waits for the next
    // pass. (The coarse clock moves only every few ms, so these passes read the fine one.)
    static constexpr std::int64_t ReaderPassIntervalNs = 500'000;

private:
    // The coarse clock is read from memory the kernel keeps up to date: a few ns a call, but
    // it moves a tick (4 ms at 250 Hz) at a time. The fine one takes some 20 ns.
    static std::int64_t NowNs(bool fine) noexcept
    {
        timespec ts;
        clock_gettime(fine ? CLOCK_MONOTONIC : CLOCK_MONOTONIC_COARSE, &ts);
        return std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
    }
    void ProcessMessagesNow();
    void AddForm(QWidget* form);

    std::unique_ptr<QApplication> m_app;
    std::vector<QPointer<QWidget>> m_forms; // m_forms[0] is the main form
    std::int64_t m_nextPassNs = 0;
    bool m_readerPasses = false;
    std::uint64_t m_passCount = 0;
};

extern TApplication* Application;

} // namespace combinations
