// Usage: bench_memo [N]. The listing view over the window's listing of N = 18 (43 million
// lines, or N's) on the offscreen platform: what a repaint costs at the end, while scrolling a
// line at a time, a page at a time and in jumps across the whole listing, and what a sync costs
// when a run reaches a batch of lines at the end of such a listing; then what a screen reader's
// question for a character's place costs, in view and out of it, and Orca's flat-review search
// for the lines in view (two binary searches over the places).
#include "bench/BenchUtil.h"
#include "lines/ComputedListing.h"
#include "toolkit/memo/TMemo.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <string>

using namespace combinations;

namespace {

// Microseconds per call of f over `repeats` calls, the best of three rounds.
template <class F> double MicrosEach(int repeats, F&& f)
{
    return BestOf(3,
                  [&] {
                      for (int i = 0; i < repeats; ++i)
                          f(i);
                  }) *
           1e6 / repeats;
}

void Key(TMemo& memo, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&memo, &press);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int n = argc > 1 ? std::atoi(argv[1]) : 18;
    QApplication app(argc, argv);
    ComputedListing listing;
    TMemo memo(listing);
    memo.resize(265, 256);
    memo.show();
    QCoreApplication::processEvents();

    // The run's lines as the window counts them in, but for the last batches the sync below
    // adds.
    const int syncs = 200;
    const std::uint64_t batch = 100;
    const auto fillStart = std::chrono::steady_clock::now();
    listing.Reset(n);
    memo.LinesChanged();
    const std::uint64_t lines = listing.Index().Lines();
    listing.AddReached(LineCount(lines - syncs * batch));
    memo.LinesAdded();
    QCoreApplication::processEvents();
    const double fill = SecondsSince(fillStart);

    QWidget* view = memo.viewport();
    const double paintEnd = MicrosEach(2000, [&](int) { view->repaint(); });
    memo.SetTopLine(lines / 2);
    const double lineStep = MicrosEach(2000, [&](int i) {
        memo.SetTopLine(lines / 2 + static_cast<std::uint64_t>(i));
        view->repaint();
    });
    memo.setFocus();
    memo.SetSelection({lines / 3, 0}, {lines / 3, 0}); // the caret leads the pages
    memo.SetTopLine(lines / 3);
    const double pageStep = MicrosEach(500, [&](int) {
        Key(memo, Qt::Key_PageDown);
        view->repaint();
    });
    const double jump = MicrosEach(1000, [&](int i) {
        memo.SetTopLine(static_cast<std::uint64_t>(i) * (lines / 1000));
        view->repaint();
    });
    const double barDrag = MicrosEach(1000, [&](int i) {
        QScrollBar* bar = memo.verticalScrollBar();
        bar->setValue(static_cast<int>(static_cast<long long>(bar->maximum()) * i / 1000));
        view->repaint();
    });
    // A caret in view, with the 50 lines above and below it that a reader sees.
    memo.SetSelection({lines / 2 + 2, 0}, {lines / 2 + 2, 0});
    memo.SetTopLine(lines / 2);
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(&memo)->textInterface();
    const int characters = text->characterCount();
    const int caret = text->cursorPosition();
    int sink = 0;
    const double placeInView =
        MicrosEach(2000, [&](int) { sink += text->characterRect(caret).y(); });
    const double placeAbove = MicrosEach(2000, [&](int) { sink += text->characterRect(0).y(); });
    const double placeBelow =
        MicrosEach(2000, [&](int) { sink += text->characterRect(characters - 1).y(); });
    const QRect clip(view->mapToGlobal(QPoint()), view->size());
    const double flatReview = MicrosEach(200, [&](int) {
        for (const int limit : {clip.top(), clip.bottom()}) {
            int low = 0;
            int high = characters;
            int mid = high / 2;
            int old = -1;
            while (old != mid) {
                old = mid;
                (text->characterRect(mid).y() > limit ? high : low) = mid;
                mid = (high - low) / 2 + low;
            }
            sink += low;
        }
    });
    memo.SetTopLine(lines); // back at the end
    // The three rounds of the best of three take the batches held back: the listing grows in
    // every sync.
    const double sync = MicrosEach(syncs / 3, [&](int) {
        for (std::uint64_t k = 0; k < batch; ++k) {
            listing.AddReached(LineCount(1));
            memo.LinesAdded();
        }
        QCoreApplication::processEvents();
    });

    std::printf("| N = %d, %.0f M lines | µs |\n|---|---|\n", n, static_cast<double>(lines) / 1e6);
    std::printf("| fill (start the run, count every line in), s | %.2f |\n", fill);
    std::printf("| repaint at the end | %.1f |\n", paintEnd);
    std::printf("| scroll a line and repaint | %.1f |\n", lineStep);
    std::printf("| Page Down and repaint | %.1f |\n", pageStep);
    std::printf("| jump across the listing and repaint | %.1f |\n", jump);
    std::printf("| drag the bar and repaint | %.1f |\n", barDrag);
    std::printf("| 100 lines and a sync at the end | %.1f |\n", sync);
    std::printf("| a character's place for a reader, in view | %.1f |\n", placeInView);
    std::printf("| a character's place, 50 lines above the view | %.1f |\n", placeAbove);
    std::printf("| a character's place, 50 lines below the view | %.1f |\n", placeBelow);
    std::printf("| Orca's search for the lines in view (%d characters) | %.1f |\n", characters,
                flatReview);
    return sink == 42 ? 1 : 0;
}
