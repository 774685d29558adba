// Usage: bench_save [N]. Saving a run's listing (N = 16, 185 MB, unless given), computed from
// its line numbers as the window keeps it, with the window's save and with the companion's -o,
// beside copying a file of the same size on the same disk, without and with a sync to the disk
// (both saves sync before they replace the old file); then the longest wait between two
// repaints of a window while the window's save runs. Run it from a folder on the disk to
// measure; its files are removed.
#include "bench/BenchUtil.h"
#include "cli/Cli.h"
#include "index/ListingIndex.h"
#include "progress/FileSave.h"
#include "session/ListingSession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <unistd.h>

using namespace combinations;

namespace {

void Sync(const char* path)
{
    const int fd = ::open(path, O_RDONLY);
    ::fdatasync(fd);
    ::close(fd);
}

// A window that asks to be repainted all the time and notes the longest gap between paints.
class PaintClock : public QWidget {
public:
    PaintClock()
    {
        resize(200, 100);
        m_clock.start();
    }
    void Reset()
    {
        m_last = m_clock.nsecsElapsed();
        m_longest = 0;
        m_paints = 0;
    }
    double LongestMs() const { return static_cast<double>(m_longest) / 1e6; }
    int Paints() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        ++m_paints;
        update();
    }

private:
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    int m_paints = 0;
};

void PrintRow(const char* what, double s, double mb, double reference)
{
    std::printf("| %s | %.3f | %.0f | %.2f |\n", what, s, mb / s, s / reference);
}

} // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 16;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The memo's lines as a whole run leaves them: computed from their numbers, then the
    // report line.
    ListingSession session;
    session.StartRun(n);
    session.AddReached(ListingIndex(n).Lines());
    session.AddReport(FormatElapsed(0));
    const auto save = [&session] { session.Save(FileWriterTo(QStringLiteral("bench_save.txt"))); };
    namespace fs = std::filesystem;

    const double saved = BestOf(3, save);
    const double companion = BestOf(3, [&] {
        std::ostringstream err;
        RunCli({std::to_string(n), "-o", "bench_cli.txt"}, STDOUT_FILENO, err);
    });
    const double copy = BestOf(3, [&] {
        fs::copy_file("bench_save.txt", "bench_copy.txt", fs::copy_options::overwrite_existing);
    });
    const double copySync = BestOf(3, [&] {
        fs::copy_file("bench_save.txt", "bench_copy.txt", fs::copy_options::overwrite_existing);
        Sync("bench_copy.txt");
    });
    fs::remove("bench_cli.txt");
    fs::remove("bench_copy.txt");

    const double mb = static_cast<double>(session.Listing().TextBytes().get()) / 1e6;
    std::printf("| %.0f MB (N = %d) | s | MB/s | this / copy and sync |\n|---|---|---|---|\n", mb,
                n);
    PrintRow("window's save (reserve, write, sync, replace)", saved, mb, copySync);
    PrintRow("companion -o (enumerate, write, sync, replace)", companion, mb, copySync);
    PrintRow("copy a file", copy, mb, copySync);
    PrintRow("copy a file and sync it", copySync, mb, copySync);

    // The window's save once more, from a window's event handler as the program calls it.
    PaintClock window;
    window.show();
    double seconds = 0;
    QTimer::singleShot(200, [&] {
        window.Reset();
        const auto start = std::chrono::steady_clock::now();
        save();
        seconds = SecondsSince(start);
        app.quit();
    });
    app.exec();
    fs::remove("bench_save.txt");
    std::printf("\n| window's save of %.0f MB | s | repaints | longest wait between repaints, ms "
                "|\n|---|---|---|---|\n| with its progress dialog | %.3f | %d | %.1f |\n",
                mb, seconds, window.Paints(), window.LongestMs());
    return 0;
}
