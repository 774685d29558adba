/*
 * Checks the application object: how it words and shows exceptions, how it limits event passes,
 * and how long its main loop runs. Message boxes raised by a test are recorded and closed by the
 * shared answerer, so no user is needed, and the tests then compare what was recorded. The tests
 * share that record and the global Application, which main() sets up before the test object. The
 * loop tests carry their own time limits, so that a broken loop fails instead of hanging.
 */
#include "toolkit/Application.h"
#include "toolkit/Controls.h"

#include "tests/support/MessageBoxes.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace combinations;

namespace {

// Counts the events posted to it.
class EventCounter : public QObject {
public:
    int count = 0;
    bool event(QEvent* e) override
    {
        // Everything else still goes to QObject, so the counter moves only for the events the test
        // posts itself.
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++count;
        return true;
    }
};

} // namespace

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls this before each test function and each data row, so box counts start from
    // zero every time.
    void init();
    void exceptionText_data();
    void exceptionText();
    void showExceptionShowsTheErrorBoxWithTheTitle();
    void handleExceptionsShowsWhatIsThrown();
    void exceptionInAGuardedClickHandlerIsShownAndTheLoopGoesOn();
    void processMessagesPassesOnlyWhenDue();
    // Qt Test runs the slots in the order they are declared here, so a new test belongs above this
    // one.
    void runShowsTheMainFormUntilItCloses();

private:
    MessageBoxAnswerer m_answerer;
    // Refers to the answerer's own list, so it follows new boxes and Clear() without a copy. It
    // has to be declared after m_answerer, which must be constructed first.
    const QList<ShownBox>& m_shown = m_answerer.Boxes();
};

void TestApplication::initTestCase()
{
    QVERIFY(Application);
    Application->Initialize();
}

void TestApplication::init()
{
    m_answerer.Clear();
}

void TestApplication::exceptionText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    // The rows fix the rule for the closing full stop: it is added after a letter, Cyrillic
    // included, or a digit, while a message ending in punctuation and an empty one stay as they
    // are.
    QTest::newRow("ends with a letter") << "Cannot create file a.txt"
                                        << "Cannot create file a.txt.";
    QTest::newRow("ends with a full stop") << "Stream write error."
                                           << "Stream write error.";
    QTest::newRow("ends with a parenthesis") << "Disk full (28)"
                                             << "Disk full (28)";
    QTest::newRow("ends with a digit") << "Error 28"
                                       << "Error 28.";
    QTest::newRow("ends with an exclamation mark") << "Stop!"
                                                   << "Stop!";
    QTest::newRow("ends with a Cyrillic letter") << "Ошибка файла"
                                                 << "Ошибка файла.";
    QTest::newRow("empty") << ""
                           << "";
}

void TestApplication::exceptionText()
{
    QFETCH(QString, message);
    QFETCH(QString, text);
    // The same text must come out of a standard exception, whose message is UTF-8 bytes, and out
    // of Exception, which is built from a QString.
    QCOMPARE(TApplication::ExceptionText(std::runtime_error(message.toStdString())), text);
    QCOMPARE(TApplication::ExceptionText(Exception(message)), text);
}

void TestApplication::showExceptionShowsTheErrorBoxWithTheTitle()
{
    QCOMPARE(Application->Title(), QString("Combinations"));
    // The answerer presses the box's button from a zero timer, so the box is already closed and
    // recorded when the checks below run.
    Application->ShowException(Exception("Stream write error"));
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].title, QString("Combinations"));
    QCOMPARE(m_shown[0].text, QString("Stream write error."));
    QCOMPARE(m_shown[0].icon, QMessageBox::Critical);
}

void TestApplication::handleExceptionsShowsWhatIsThrown()
{
    bool ran = false;
    Application->HandleExceptions([&] { ran = true; });
    QVERIFY(ran);
    QVERIFY(m_shown.isEmpty());

    Application->HandleExceptions([] { throw std::bad_alloc(); });
    Application->HandleExceptions([] { throw 42; });
    QCOMPARE(m_shown.size(), 2);
    // The text is what() of the standard library's exception, with the full stop that follows a
    // final letter.
    QCOMPARE(m_shown[0].text, QString("std::bad_alloc."));
    QCOMPARE(m_shown[1].title, QString("Combinations"));
    QCOMPARE(m_shown[1].text, QString()); // not a std::exception: an empty message
}

void TestApplication::exceptionInAGuardedClickHandlerIsShownAndTheLoopGoesOn()
{
    TButton button("Go");
    int clicks = 0;
    // As the window's handlers are written: the handler's own body is guarded, so nothing is
    // thrown through Qt's frames.
    connect(&button, &QPushButton::clicked, [&] {
        Application->HandleExceptions([&] {
            ++clicks;
            throw Exception(QString("Click %1 failed").arg(clicks));
        });
    });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));

    // Both clicks come from inside a running event loop, which must survive them.
    QEventLoop loop;
    bool loopEnded = false;
    QTimer::singleShot(0, &button, [&] {
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::LeftButton);
        // Queued only after both clicks have returned, so it shows that the outer loop still
        // delivers timers. If the 10-second limit ends the loop instead, loopEnded stays false and
        // the test fails.
        QTimer::singleShot(0, &loop, [&] {
            loopEnded = true;
            loop.quit();
        });
    });
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit); // never hang on a broken loop
    loop.exec();

    QVERIFY(loopEnded);
    QCOMPARE(clicks, 2);
    QCOMPARE(m_shown.size(), 2);
    QCOMPARE(m_shown[0].title, QString("Combinations"));
    QCOMPARE(m_shown[0].text, QString("Click 1 failed."));
    QCOMPARE(m_shown[1].text, QString("Click 2 failed."));
    // The exception must not cut short Qt's handling of the mouse release, which would leave the
    // button pressed.
    QVERIFY(!button.isDown());
}

void TestApplication::processMessagesPassesOnlyWhenDue()
{
    EventCounter counter;
    // Right after a pass, another is not due. A machine busy elsewhere may stall us past the
    // interval, so only an attempt that stayed well within it counts.
    bool checked = false;
    for (int attempt = 0; attempt < 20 && !checked; ++attempt) {
        // Once the interval has gone by, the next call makes a pass, and counts it.
        std::this_thread::sleep_for(std::chrono::nanoseconds(2 * TApplication::PassIntervalNs));
        const std::uint64_t passes = Application->PassCount();
        QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
        const int before = counter.count;
        Application->ProcessMessages();
        QElapsedTimer sincePass;
        sincePass.start();
        QCOMPARE(counter.count, before + 1);
        QCOMPARE(Application->PassCount(), passes + 1);

        QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
        Application->ProcessMessages();
        Application->ProcessMessages();
        // Unchanged counts mean something only if both calls came less than 4 ms after the pass. A
        // slower attempt is not judged but repeated, up to 20 times.
        if (sincePass.elapsed() < 4) {
            QCOMPARE(counter.count, before + 1);
            QCOMPARE(Application->PassCount(), passes + 1);
            checked = true;
        }
        // Without this, an event still queued would be delivered in the next attempt's pass, and
        // the count would rise by two instead of one.
        QCoreApplication::processEvents(); // the event left waiting
    }
    QVERIFY(checked);
}

// Last: the main form can be created once.
void TestApplication::runShowsTheMainFormUntilItCloses()
{
    TForm* mainForm = nullptr;
    TForm* other = nullptr;
    // The form created first is the main form, whose closing ends Run(); the second is there to
    // show that other windows do not count.
    Application->CreateForm(mainForm);
    Application->CreateForm(other);
    QVERIFY(mainForm && other && mainForm != other);
    QVERIFY(mainForm->isWindow());
    QVERIFY(!mainForm->isVisible());

    bool shownWhileRunning = false;
    bool closed = false;
    other->show(); // a second window open does not keep Run() going
    // The timer can fire only once an event loop runs, so the visibility it reads is the one Run()
    // brought about.
    QTimer::singleShot(0, mainForm, [&] {
        shownWhileRunning = mainForm->isVisible();
        closed = mainForm->close();
    });
    bool timedOut = false;
    QTimer guard; // never hang
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [&] {
        // Noted before quitting, so that a Run() ended by the time limit is not mistaken for one
        // ended by the form's closing.
        timedOut = true;
        QCoreApplication::quit();
    });
    guard.start(10'000);
    Application->Run();

    QVERIFY(!timedOut);
    QVERIFY(shownWhileRunning);
    QVERIFY(closed);
    QVERIFY(!mainForm->isVisible());
    other->hide();
}

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    // Must come after the application: the answerer inside installs its event filter on qApp as it
    // is constructed. Being destroyed first, it also removes the filter while the application
    // still exists.
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
