// Usage: bench_gotofind. Drives the real window offscreen, its listing computed for N = 20 and
// N = 25 as after a run: the time of Ctrl+G to the last line (the dialog answered at once, so
// mostly the dialog's own showing), of the move alone with its repaint, and of a find from the
// top of a text that is no line and stands only in the last line (the whole text scanned), on
// every core the process may use (under `taskset -c 0`, on one).
#include "bench/BenchUtil.h"
#include "index/ListingIndex.h"
#include "ui/FindText.h"
#include "ui/GoToLine.h"
#include "ui/ListingCommands.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace combinations;

namespace {

// Types `text` into the first dialog of type Dialog that comes up and presses Enter.
template <class Dialog> void AnswerWith(const QString& text)
{
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, text] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<Dialog*>(widget);
            if (dialog == nullptr || !dialog->isVisible())
                continue;
            timer->stop();
            timer->deleteLater();
            dialog->Field()->setText(text);
            QTest::keyClick(dialog->Field(), Qt::Key_Return);
            return;
        }
    });
    timer->start();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("%4s %16s %14s %14s %16s\n", "N", "lines", "go-to (ms)", "move (ms)", "find (ms)");
    for (int n : {20, 25}) {
        TForm1 form;
        form.show();
        ListingSession& session = form.Session();
        const ListingIndex index(n);
        session.StartRun(n);
        session.AddReached(index.Lines());
        QCoreApplication::processEvents();
        const std::uint64_t last = index.Lines(); // 1-based: the last line of the enumeration
        const double goTo = BestOf(5, [&] {
            form.Memo1->MoveCaret({}, false);
            AnswerWith<GoToLineDialog>(QString::number(last));
            form.Commands().GoToLine();
            form.Memo1->viewport()->repaint();
        });
        const double move = BestOf(5, [&] {
            form.Memo1->MoveCaret({}, false);
            form.Memo1->viewport()->repaint();
            form.Memo1->MoveCaret({last - 1, 0}, false);
            form.Memo1->viewport()->repaint();
        });
        double find = -1;
        if (n == 20) {
            const std::string line = index.Line(last - 1);
            const QString needle = QString::fromLatin1(line.substr(1).c_str());
            find = BestOf(3, [&] {
                form.Memo1->MoveCaret({}, false);
                AnswerWith<FindTextDialog>(needle);
                form.Commands().AskAndFind();
            });
            if (form.Memo1->Anchor() != TextPosition{last - 1, 1})
                std::printf("the find ended elsewhere\n");
        }
        const QByteArray found =
            find < 0 ? QByteArray("-") : QByteArray::number(find * 1e3, 'f', 1);
        std::printf("%4d %16llu %14.2f %14.3f %16s\n", n, static_cast<unsigned long long>(last),
                    goTo * 1e3, move * 1e3, found.constData());
    }
    return 0;
}
