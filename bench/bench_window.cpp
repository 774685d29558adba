// Usage: bench_window [LAST_N [window-only]]. Drives the real window offscreen: for each N, the
// time from the press of Go to the save prompt, the longest wait between two event passes during
// the run, and, beside them, the command-line companion writing the same listing to /dev/null. Then
// the peak memory after the largest run, and the straightforward port for comparison: a text widget
// that gets one appended line and one event pass per line.
#include "bench/BenchUtil.h"
#include "cli/Cli.h"
#include "reference/Reference.h"
#include "toolkit/Application.h"
#include "ui/Unit1.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <limits>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace combinations;

namespace {

// The event passes of a run, watched from outside the window: the event dispatcher tells when a
// pass begins, and an event posted then at the lowest priority is handled after every event of
// that pass that was waiting (the paints among them); its arrival is taken for the pass's end.
class PassWatch : public QObject {
public:
    using Clock = std::chrono::steady_clock;

    PassWatch()
    {
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, this,
                &PassWatch::PassBegins);
    }
    void Start()
    {
        passes = 0;
        m_longestGap = m_inPasses = Clock::duration::zero();
        m_lastEnd = Clock::now();
        m_watching = true;
    }
    void Stop() { m_watching = false; }

    std::uint64_t passes = 0;
    // The longest wait from the end of one pass (or from the start) to the beginning of the next.
    double LongestGapMs() const { return Ms(m_longestGap); }
    double TimeInPassesMs() const { return Ms(m_inPasses); }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != PassEnd)
            return QObject::event(e);
        m_lastEnd = Clock::now();
        m_inPasses += m_lastEnd - m_begin;
        return true;
    }

private:
    static constexpr QEvent::Type PassEnd = QEvent::User;
    static double Ms(Clock::duration d)
    {
        return std::chrono::duration<double, std::milli>(d).count();
    }
    void PassBegins()
    {
        if (!m_watching)
            return;
        m_begin = Clock::now();
        ++passes;
        m_longestGap = std::max(m_longestGap, m_begin - m_lastEnd);
        QCoreApplication::postEvent(this, new QEvent(PassEnd), std::numeric_limits<int>::min());
    }

    bool m_watching = false;
    Clock::time_point m_begin;
    Clock::time_point m_lastEnd;
    Clock::duration m_longestGap{};
    Clock::duration m_inPasses{};
};

// Answers the save prompt with a cancel and notes when it came.
class CancelPrompter : public SaveDialogPrompter {
public:
    std::optional<QString> AskFileName(QWidget*, const QString&, const QString&, const QString&,
                                       const QString&) override
    {
        askedAt = std::chrono::steady_clock::now();
        return std::nullopt;
    }
    bool AskOverwrite(QWidget*, const QString&, const QString&) override { return false; }
    std::chrono::steady_clock::time_point askedAt;
};

double CliSeconds(int n)
{
    const int fd = ::open("/dev/null", O_WRONLY);
    std::ostringstream err;
    const double s = BestOf(3, [&] { RunCli({std::to_string(n)}, fd, err); });
    ::close(fd);
    return s;
}

// The straightforward port: ms a line over the first `lines` lines of a run on n letters.
double PlainWidgetMsPerLine(int n, std::size_t lines)
{
    QPlainTextEdit edit;
    edit.setReadOnly(true);
    edit.resize(265, 256);
    edit.show();
    const std::vector<std::string> all = ReferenceLines(n);
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t l = 0; l < lines && l < all.size(); ++l) {
        edit.appendPlainText(
            QString::fromLatin1(all[l].data(), static_cast<qsizetype>(all[l].size())));
        QCoreApplication::processEvents();
    }
    return SecondsSince(start) * 1000 / static_cast<double>(std::min(lines, all.size()));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int last = argc > 1 ? std::atoi(argv[1]) : 16;
    TApplication app(argc, argv);
    Application->Initialize();
    Application->CreateForm(Form1);
    Form1->show();
    CancelPrompter prompter;
    Form1->SaveDialog1->SetPrompter(&prompter);
    PassWatch watch;

    std::printf("| N | lines | Go to save prompt, s | ns/line | event passes | time in passes, ms "
                "| longest event wait, ms | command line, s | window / command line |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    for (int n = 12; n <= last; ++n) {
        Form1->CSpinEdit1->SetValue(n);
        // A pass just made, so that each run's first pass comes a whole interval after its start,
        // whatever the run before it left behind.
        std::this_thread::sleep_for(std::chrono::nanoseconds(TApplication::PassIntervalNs));
        Application->ProcessMessages();
        watch.Start();
        const auto start = std::chrono::steady_clock::now();
        Form1->Button1Click(Form1->Button1);
        watch.Stop();
        const double window = std::chrono::duration<double>(prompter.askedAt - start).count();
        const double lines = static_cast<double>(Form1->Memo1->Lines()->Count() - 1);
        const double cli = CliSeconds(n);
        std::printf("| %d | %.0f | %.3f | %.1f | %llu | %.1f | %.1f | %.3f | %.2f |\n", n, lines,
                    window, window / lines * 1e9, static_cast<unsigned long long>(watch.passes),
                    watch.TimeInPassesMs(), watch.LongestGapMs(), cli, window / cli);
        std::fflush(stdout);
    }
    const double listing = static_cast<double>(Form1->Memo1->Lines()->Source().TextBytes().get());
    const double peak = static_cast<double>(PeakResidentBytes());
    std::printf("\nAfter N = %d: listing text %.0f MB, peak resident %.0f MB (the listing is kept "
                "as its count and the lines the run reached)\n",
                last, listing / 1e6, peak / 1e6);
    if (argc > 2)
        return 0; // the window alone, for profiling
    Form1->Memo1->Lines()->Clear();
    const double plain = PlainWidgetMsPerLine(12, 3000);
    std::printf("Straightforward port (text widget, one append and one event pass a line): "
                "%.3f ms a line over 3000 lines; N = 15 would take %.0f s\n",
                plain, plain * 1594323 / 1000);
    return 0;
}
