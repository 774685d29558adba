// The window's smaller details: where it starts, what screen readers call its controls, the
// keys that press Go or stop a run, and how the title writes the progress.
#include "tests/support/Waits.h"
#include "toolkit/Application.h"
#include "toolkit/KeyQuiet.h"
#include "ui/Unit1.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace combinations;

namespace {

// Cancels every save prompt and notes how many there were.
class CancelPrompter : public SaveDialogPrompter {
public:
    std::optional<QString> AskFileName(QWidget*, const QString&, const QString&, const QString&,
                                       const QString&) override
    {
        ++prompts;
        return std::nullopt;
    }
    bool AskOverwrite(QWidget*, const QString&, const QString&) override { return false; }
    int prompts = 0;
};

} // namespace

class TestWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startsAtTheDesignedPlace();
    void controlsHaveAccessibleNames();
    void enterOnTheFocusedGoButtonPressesIt();
    void enterInTheCountFieldDoesNothing();
    void escapeStopsARunWhereverTheFocusIs_data();
    void escapeStopsARunWhereverTheFocusIs();
    void progressIsPlainDecimal_data();
    void progressIsPlainDecimal();
    void screenReadersGetTheProgressAsAProgressBar_data();
    void screenReadersGetTheProgressAsAProgressBar();

private:
    CancelPrompter m_prompter;
};

void TestWindow::init()
{
    Form1 = new TForm1;
    m_prompter = CancelPrompter{};
    Form1->SaveDialog1->SetPrompter(&m_prompter);
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
}

void TestWindow::cleanup()
{
    delete Form1;
    Form1 = nullptr;
}

void TestWindow::startsAtTheDesignedPlace()
{
    QCOMPARE(Form1->pos(), QPoint(192, 114));
}

void TestWindow::controlsHaveAccessibleNames()
{
    // The window is a window to screen readers, named by its title, progress included.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(Form1);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), Form1->Caption());
    QCOMPARE(QAccessible::queryAccessibleInterface(Form1->Panel1)->role(), QAccessible::Pane);
    QAccessibleInterface* memo = QAccessible::queryAccessibleInterface(Form1->Memo1);
    QCOMPARE(memo->text(QAccessible::Name), QStringLiteral("Комбинации"));
    QAccessibleInterface* count = QAccessible::queryAccessibleInterface(Form1->CSpinEdit1);
    QCOMPARE(count->text(QAccessible::Name), QStringLiteral("Число букв"));
    QCOMPARE(count->valueInterface()->currentValue().toInt(), 3);
}

void TestWindow::enterOnTheFocusedGoButtonPressesIt()
{
    Form1->Button1->setFocus();
    QVERIFY(Form1->Button1->hasFocus());
    QTest::keyClick(Form1->Button1, Qt::Key_Return);
    QCOMPARE(m_prompter.prompts, 1);
    QCOMPARE(Form1->Memo1->Lines()->Count(), std::uint64_t{4}); // N = 3 and the report line
    QTest::keyClick(Form1->Button1, Qt::Key_Enter);             // the keypad's Enter too
    QCOMPARE(m_prompter.prompts, 2);
}

void TestWindow::enterInTheCountFieldDoesNothing()
{
    Form1->CSpinEdit1->setFocus();
    QTest::keyClick(Form1->CSpinEdit1, Qt::Key_Return);
    QCOMPARE(m_prompter.prompts, 0);
    QCOMPARE(Form1->Memo1->Lines()->Count(), std::uint64_t{0});
}

void TestWindow::escapeStopsARunWhereverTheFocusIs_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("count field") << QStringLiteral("count");
    QTest::newRow("listing") << QStringLiteral("listing");
    QTest::newRow("Go button") << QStringLiteral("go");
}

void TestWindow::escapeStopsARunWhereverTheFocusIs()
{
    QFETCH(QString, focus);
    QWidget* target = focus == QStringLiteral("count")     ? Form1->CSpinEdit1
                      : focus == QStringLiteral("listing") ? static_cast<QWidget*>(Form1->Memo1)
                                                           : Form1->Button1;
    Form1->CSpinEdit1->SetValue(20);
    bool runningAtEscape = false;
    QTimer::singleShot(0, Form1, [&] {
        QTimer::singleShot(50, Form1, [&] {
            runningAtEscape = Form1->Running();
            target->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
    });
    Form1->Button1Click(Form1->Button1);
    QVERIFY(runningAtEscape);
    QVERIFY(!Form1->Running());
    QCOMPARE(m_prompter.prompts, 1);
    // Stopped early: far fewer than the 3^18 lines of the whole run.
    QVERIFY(Form1->Memo1->Lines()->Count() < 387420489);
}

void TestWindow::progressIsPlainDecimal_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nothing yet") << 0.0 << "0";
    QTest::newRow("tiny") << 0.000123 << "0.00012";
    QTest::newRow("below 0.0001 as well") << 0.0000691 << "0.000069";
    QTest::newRow("one significant digit, trailing zero dropped") << 0.5 << "0.5";
    QTest::newRow("two digits") << 0.25 << "0.25";
    QTest::newRow("rounds up to the next decade") << 0.0999 << "0.1";
    QTest::newRow("just under one") << 0.994 << "0.99";
    QTest::newRow("whole per cent from one") << 1.0 << "1";
    QTest::newRow("whole per cent, cut") << 57.9 << "57";
    QTest::newRow("done") << 100.0 << "100";
}

void TestWindow::progressIsPlainDecimal()
{
    QFETCH(double, percent);
    QFETCH(QString, shown);
    QCOMPARE(ProgressPercent(percent), shown);
}

namespace {

// What screen readers were told about the run's progress bar: its values, and whether it was
// in sight at each.
struct ProgressHeard {
    QList<double> values;
    QList<qint64> atMs; // when each value was told, from the run's start
    QList<bool> shown;
};

} // namespace

// The window's last child to screen readers is a progress bar that shows during a run only;
// its value is told at the start, about once a second, and at 100 when the run completes.
void TestWindow::screenReadersGetTheProgressAsAProgressBar_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("stopAfterMs"); // 0: the run completes
    QTest::addColumn<int>("keyAtMs");     // 0: no key during the run
    QTest::newRow("a run that completes") << 17 << 0 << 0;
    // Far longer than 2.5 s on any machine: 94 billion lines.
    QTest::newRow("a run stopped after 2.5 s") << 25 << 2500 << 0;
    // A key holds the values back for a while, so that the reader answers the keys at once.
    QTest::newRow("a key during the run") << 25 << 4000 << 1000;
}

void TestWindow::screenReadersGetTheProgressAsAProgressBar()
{
    QFETCH(int, count);
    QFETCH(int, stopAfterMs);
    QFETCH(int, keyAtMs);
    // Keys of the tests before hold the values back too.
    WAIT_VERIFY(!KeyQuiet::KeyRecentlyPressed());
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(Form1);
    QAccessibleInterface* bar = window->child(window->childCount() - 1);
    QVERIFY(bar);
    QCOMPARE(bar->role(), QAccessible::ProgressBar);
    QCOMPARE(bar->parent(), window);
    QCOMPARE(window->indexOfChild(bar), window->childCount() - 1);
    QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Ход перечисления"));
    QVERIFY(bar->state().invisible);
    QVERIFY(!bar->rect().isEmpty()); // readers pass over things of no size
    QAccessibleValueInterface* value = bar->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->maximumValue().toDouble(), 100.0);

    ProgressHeard heard;
    QElapsedTimer clock;
    const QMetaObject::Connection heardConnection = QObject::connect(
        &Form1->RunProgress(), &ReaderProgress::told, [&](const QAccessibleEvent& event) {
            QAccessibleInterface* iface = event.accessibleInterface();
            QCOMPARE(iface, bar);
            if (event.type() == QAccessible::ValueChanged) {
                heard.values << iface->valueInterface()->currentValue().toDouble();
                heard.atMs << clock.elapsed();
            }
            if (event.type() == QAccessible::StateChanged)
                heard.shown << !iface->state().invisible;
        });
    Form1->CSpinEdit1->SetValue(count);
    bool shownDuringTheRun = false;
    QTimer::singleShot(100, Form1, [&] { shownDuringTheRun = !bar->state().invisible; });
    if (stopAfterMs > 0)
        QTimer::singleShot(stopAfterMs, Form1, [] { Form1->Button1->click(); });
    if (keyAtMs > 0)
        QTimer::singleShot(keyAtMs, Form1, [] { QTest::keyClick(Form1->Memo1, Qt::Key_Up); });
    clock.start();
    Form1->Button1Click(Form1->Button1);
    const double seconds = static_cast<double>(clock.elapsed()) / 1000;
    QObject::disconnect(heardConnection);

    QVERIFY(bar->state().invisible);
    QCOMPARE(heard.shown, (QList<bool>{true, false}));
    QVERIFY(!heard.values.isEmpty());
    QCOMPARE(heard.values.front(), 0.0);
    if (stopAfterMs == 0) {
        QCOMPARE(heard.values.back(), 100.0);
    } else {
        QVERIFY(shownDuringTheRun);
        QVERIFY2(heard.values.size() >= (keyAtMs > 0 ? 2 : 3),
                 qPrintable(QString::number(heard.values.size())));
        QVERIFY(heard.values.back() > 0 && heard.values.back() < 100);
    }
    if (keyAtMs > 0) {
        for (qint64 at : heard.atMs)
            QVERIFY2(at < keyAtMs || at >= keyAtMs + KeyQuiet::HoldMs,
                     qPrintable(QString::number(at)));
    }
    // At most one value a second between the first and the last.
    QVERIFY2(static_cast<double>(heard.values.size()) <=
                 seconds * 1000 / ReaderProgress::MinIntervalMs + 2,
             qPrintable(QString::number(heard.values.size())));
}

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    Application->Initialize();
    TestWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window.moc"
