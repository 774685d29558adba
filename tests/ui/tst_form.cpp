/*
 * Drives the main window with real clicks and keys and checks the listing, the title, the error
 * boxes and the save prompts that follow. init() builds a new Form1 for each test and gives its
 * save dialog a FakePrompter, so no file dialog needs a user. A press of Go returns only when the
 * run and its save offer are over, so tests check results right after it, and those that act
 * during a run set a timer before pressing. Error boxes are answered by m_answerer, which records
 * them in m_errors and, in order with the prompts, in m_events.
 */
#include "enumeration/BlockRun.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/Waits.h"
#include "tests/ui/FakePrompter.h"
#include "text/CodePage1251.h"
#include "toolkit/Application.h"
#include "ui/Unit1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStyleOptionSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

using namespace combinations;

namespace {

// True for a line made of the report prefix and then nothing but a time: a rest of "0:00:01.25"
// matches, while "0:00:01" fails for want of the fraction. The pattern is anchored at both ends,
// so text after the time fails too.
bool IsReportLine(std::string_view line)
{
    if (!line.starts_with(ReportPrefixCp1251))
        return false;
    static const QRegularExpression time(QStringLiteral("^\\d+:\\d+:\\d+\\.\\d+$"));
    const std::string_view rest = line.substr(ReportPrefixCp1251.size());
    return time.match(QString::fromLatin1(rest.data(), static_cast<qsizetype>(rest.size())))
        .hasMatch();
}

// Each byte becomes the character of the same number, with no decoding of code page 1251. That is
// exact for the ASCII lines of a listing, which the tests compare this way; for a report line it
// serves only in failure messages.
QString LineText(const TMemoLines& lines, std::uint64_t index)
{
    const std::string line = lines.Line(index);
    return QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
}

// The size is passed along, so the copy doesn't depend on a terminating zero, which a string_view
// need not have.
QByteArray Bytes(std::string_view bytes)
{
    return {bytes.data(), static_cast<qsizetype>(bytes.size())};
}

// A file that can't be opened gives the same empty array as an empty file, so compare the result
// with non-empty content only.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

class TestForm : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init() and cleanup() around each test, and around each data row of a test that
    // has rows.
    void init();
    void cleanup();

    void startsEmptyWithTheDesignedLayout();
    void tabGoesButtonCountListing();
    void panelStaysAtTheBottomWhenTheWindowGrows();
    void goListsEveryVariant_data();
    void goListsEveryVariant();
    void theMemoGivesBackTheLinesTheRunEmitted_data();
    void theMemoGivesBackTheLinesTheRunEmitted();
    void emptyOrJunkCountRunsWithZero_data();
    void emptyOrJunkCountRunsWithZero();
    void steppingUpTwiceFromThreeRunsFive_data();
    void steppingUpTwiceFromThreeRunsFive();
    void cancelledSaveWritesNothing();
    void confirmedSaveWritesTheListingAndIsOfferedAgain();
    void failingSaveShowsTheErrorAndKeepsTheListing();
    void stopEndsTheRunEarlyAndStillOffersSave();
    void closeDuringARunEndsItOffersSaveThenCloses();
    void countAboveMaxCountIsRefusedAtOnce_data();
    void countAboveMaxCountIsRefusedAtOnce();
    void runOutOfAddressSpaceEndsWithAMessageAndTheSaveOffer();

private:
    void TypeCount(const QString& text);
    // The click is delivered synchronously and the run goes on inside its handler, so this returns
    // after the run and its save prompt. Anything meant to happen during the run must be scheduled
    // before the call.
    void PressGo() { QTest::mouseClick(Form1->Button1, Qt::LeftButton); }
    void VerifyIdleAfterRun();

    // The form's save dialog holds a pointer to this member, so the object stays in place and is
    // reset by assignment between tests.
    FakePrompter m_prompter;
    // Error boxes and save prompts in the order they came, which the separate counts in m_errors
    // and m_prompter can't tell.
    QStringList m_events;
    QStringList m_errors;
    // The error boxes, as shown: the program's title, the error icon.
    MessageBoxAnswerer m_answerer{[this](const ShownBox& box) {
        QCOMPARE(box.title, QStringLiteral("Combinations"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        m_errors.append(box.text);
        m_events.append(QStringLiteral("error"));
    }};
};

void TestForm::init()
{
    // A fresh window for every test: some of them close it.
    Form1 = new TForm1;
    // The assignment clears the counts and answers of the test before, but overwrites the events
    // pointer as well, so that is set afterwards.
    m_prompter = FakePrompter{};
    m_prompter.events = &m_events;
    m_events.clear();
    m_errors.clear();
    Form1->SaveDialog1->SetPrompter(&m_prompter);
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}

void TestForm::cleanup()
{
    // The window is deleted even if the test closed it: close() only hides it here, and the tests
    // still read Form1 afterwards.
    delete Form1;
    Form1 = nullptr;
}

// Replaces the field's content as a user would, by selecting it all, deleting it and typing. An
// empty text just leaves the field cleared. The last comparison shows that the field took each
// character as typed, so a later result can't come from a filtered or altered count.
void TestForm::TypeCount(const QString& text)
{
    TCSpinEdit* field = Form1->CSpinEdit1;
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
    QCOMPARE(field->text(), text);
}

// The state the window must return to however the run ended: not running, the button back to Go,
// and the title without progress, equal to the caption.
void TestForm::VerifyIdleAfterRun()
{
    QVERIFY(!Form1->Running());
    QCOMPARE(Form1->Button1->text(), QStringLiteral("Go"));
    QCOMPARE(Form1->windowTitle(), Form1->Caption());
}

void TestForm::startsEmptyWithTheDesignedLayout()
{
    QCOMPARE(Form1->Memo1->Lines()->Count(), 0u);
    QCOMPARE(Form1->Button1->text(), QStringLiteral("Go"));
    QCOMPARE(Form1->CSpinEdit1->text(), QStringLiteral("3"));
    QCOMPARE(Form1->CSpinEdit1->Value(), 3);
    QCOMPARE(Form1->windowTitle(), QStringLiteral("Для Ксилы за поцелуй. :)))"));
    QCOMPARE(Form1->Caption(), Form1->windowTitle());
    QVERIFY(!Form1->Running());

    QCOMPARE(Form1->size(), QSize(265, 292));
    // The panel is 36 high at the bottom of a window 292 high, so it starts at 256, and the memo
    // fills the 256 above it.
    QCOMPARE(Form1->Panel1->geometry(), QRect(0, 292 - 36, 265, 36));
    QCOMPARE(Form1->Memo1->geometry(), QRect(0, 0, 265, 292 - 36));
    QCOMPARE(Form1->Button1->parentWidget(), Form1->Panel1);
    QCOMPARE(Form1->Button1->geometry(), QRect(16, 7, 75, 25));
    QCOMPARE(Form1->CSpinEdit1->parentWidget(), Form1->Panel1);
    QCOMPARE(Form1->CSpinEdit1->geometry(), QRect(120, 8, 121, 22));
}

void TestForm::tabGoesButtonCountListing()
{
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    Form1->Button1->setFocus(Qt::OtherFocusReason);
    // Activation and focus may arrive through events, so the starting point is awaited before any
    // key is sent.
    WAIT_VERIFY(Form1->Button1->hasFocus());

    // The count field hands its focus to its edit box, so ask the field, not focusWidget().
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(Form1->CSpinEdit1->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(Form1->Memo1->hasFocus());
    // From the listing Tab wraps round to the button, and Shift+Tab from there goes back to the
    // listing, so the three controls form a closed ring.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(Form1->Button1->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QVERIFY(Form1->Memo1->hasFocus());
}

void TestForm::panelStaysAtTheBottomWhenTheWindowGrows()
{
    Form1->showMaximized();
    QTest::qWait(50);
    if (Form1->size() == QSize(265, 292)) // the platform may not maximise
        Form1->resize(800, 600);
    // Both ways of growing the window may take effect later, so the size is read only once it has
    // really changed.
    WAIT_VERIFY(Form1->width() > 265 && Form1->height() > 292);

    const QSize size = Form1->size();
    // At 800 by 600 the panel lies at 564 with the full width of 800, and the memo takes the 564
    // above it. The button and the count field are placed relative to the panel, so their geometry
    // stays as designed.
    WAIT_COMPARE(Form1->Panel1->geometry(), QRect(0, size.height() - 36, size.width(), 36));
    QCOMPARE(Form1->Memo1->geometry(), QRect(0, 0, size.width(), size.height() - 36));
    QCOMPARE(Form1->Button1->geometry(), QRect(16, 7, 75, 25));
    QCOMPARE(Form1->CSpinEdit1->geometry(), QRect(120, 8, 121, 22));
}

// Each row gives the first and last lines of the listing and the number of variants; the report
// line is in none of them. An empty tail means that the head already holds the whole listing.
void TestForm::goListsEveryVariant_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("head");
    QTest::addColumn<QStringList>("tail");
    QTest::addColumn<int>("variants");

    QTest::newRow("two letters") << 2 << QStringList{"(ab)"} << QStringList{} << 1;
    QTest::newRow("three letters (the start value)")
        << 3 << QStringList{"(abc)", "((ab)c)", "(a(bc))"} << QStringList{} << 3;
    QTest::newRow("five letters") << 5
                                  << QStringList{"(abcde)", "((ab)cde)", "(a(bcde))", "(a((bc)de))"}
                                  << QStringList{"(((a(bc))d)e)", "((ab(cd))e)", "(abc(de))"} << 27;
}

void TestForm::goListsEveryVariant()
{
    QFETCH(int, count);
    QFETCH(QStringList, head);
    QFETCH(QStringList, tail);
    QFETCH(int, variants);

    // Three is the value the field starts with, so that row leaves it untouched and also tests Go
    // on a fresh window.
    if (count != 3)
        TypeCount(QString::number(count));
    PressGo();

    const TMemoLines& lines = *Form1->Memo1->Lines();
    // One line more than the variants: the report line at the end.
    QCOMPARE(lines.Count(), static_cast<std::uint64_t>(variants) + 1);
    for (qsizetype i = 0; i < head.size(); ++i)
        QCOMPARE(LineText(lines, static_cast<std::uint64_t>(i)), head[i]);
    const auto tailStart = static_cast<std::uint64_t>(variants - tail.size());
    for (qsizetype i = 0; i < tail.size(); ++i)
        QCOMPARE(LineText(lines, tailStart + static_cast<std::uint64_t>(i)), tail[i]);
    QVERIFY2(IsReportLine(lines.Line(lines.Count() - 1)),
             qPrintable(LineText(lines, lines.Count() - 1)));

    QVERIFY(m_errors.isEmpty());
    QCOMPARE(m_prompter.prompts, 1);
    // The prompt must come after the run has ended, not from within it.
    QVERIFY(!m_prompter.formRunningAtPrompt);
    QCOMPARE(m_prompter.title, QStringLiteral("Хотите сохранить все комбинации?"));
    QCOMPARE(m_prompter.filterLabel, QStringLiteral("Текстовые файлы (*.txt)"));
    QCOMPARE(m_prompter.pattern, QStringLiteral("*.txt"));
    VerifyIdleAfterRun();
}

// The memo keeps no line of a run; every line it gives back is computed from its number. They
// must be the lines the enumeration emitted, byte for byte, at sizes where the run goes on
// one thread and where it goes on every core.
void TestForm::theMemoGivesBackTheLinesTheRunEmitted_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("9 letters, one thread") << 9;
    QTest::newRow("14 letters, every core") << 14;
}

void TestForm::theMemoGivesBackTheLinesTheRunEmitted()
{
    QFETCH(int, count);
    // Collects the blocks of a run made without the window, as the reference for the memo. It has
    // no events to process, so ProcessMessages() does nothing.
    class Recorder : public BlockSink {
    public:
        std::string text;
        std::uint64_t lines = 0;
        void AddBlock(std::string_view block, std::uint64_t blockLines) override
        {
            text.append(block);
            lines += blockLines;
        }
        void ProcessMessages() override {}
    };
    Recorder emitted;
    SystemTicks ticks;
    RunBlocks(count, emitted, ticks);

    TypeCount(QString::number(count));
    PressGo();
    const TMemoLines& lines = *Form1->Memo1->Lines();
    QCOMPARE(lines.Count(), emitted.lines + 1);
    const std::string text = lines.Text();
    // The emitted text already has a line end after each of its lines, so only the report line and
    // its own two characters of line end are added.
    QCOMPARE(text.size(), emitted.text.size() + lines.Line(lines.Count() - 1).size() + 2);
    QVERIFY(text.compare(0, emitted.text.size(), emitted.text) == 0);
    // Line by line too, as the view and the screen reader read them.
    std::string scratch;
    std::size_t at = 0;
    // The bound leaves out the last line, the report, which the recorder never received. The
    // position moves by the line and its CR LF: after "(abc)" it goes from 0 to 7, where "((ab)c)"
    // begins. A line of the wrong length would shift all the comparisons after it.
    for (std::uint64_t i = 0; i + 1 < lines.Count(); ++i) {
        const std::string_view line = lines.Source().Line(LineIndex(i), scratch);
        QVERIFY2(emitted.text.compare(at, line.size(), line) == 0, qPrintable(QString::number(i)));
        at += line.size() + 2;
    }
}

void TestForm::emptyOrJunkCountRunsWithZero_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty field") << QString();
    QTest::newRow("lone minus") << QStringLiteral("-");
}

// A field that holds no number counts as zero. The run then lists nothing but its report line, the
// field is rewritten to "0", and the save is still offered, with no error box.
void TestForm::emptyOrJunkCountRunsWithZero()
{
    QFETCH(QString, text);
    TypeCount(text);
    PressGo();

    const TMemoLines& lines = *Form1->Memo1->Lines();
    QCOMPARE(lines.Count(), 1u);
    QVERIFY(IsReportLine(lines.Line(0)));
    QCOMPARE(Form1->CSpinEdit1->text(), QStringLiteral("0"));
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(m_prompter.prompts, 1);
    VerifyIdleAfterRun();
}

void TestForm::steppingUpTwiceFromThreeRunsFive_data()
{
    QTest::addColumn<bool>("useButton");
    QTest::newRow("up button clicked twice") << true;
    QTest::newRow("Up arrow key twice") << false;
}

void TestForm::steppingUpTwiceFromThreeRunsFive()
{
    QFETCH(bool, useButton);
    TCSpinEdit* field = Form1->CSpinEdit1;
    if (useButton) {
        // The style computes where the up button lies from this option, so it has to describe the
        // field as it is drawn: its size, frame, button symbols and subcontrols. With a different
        // description the centre found could miss the button.
        QStyleOptionSpinBox option;
        option.initFrom(field);
        option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField |
                             QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        option.buttonSymbols = field->buttonSymbols();
        option.frame = field->hasFrame();
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        const QPoint up =
            field->style()
                ->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, field)
                .center();
        QTest::mouseClick(field, Qt::LeftButton, {}, up);
        QTest::mouseClick(field, Qt::LeftButton, {}, up);
    } else {
        QTest::keyClick(field, Qt::Key_Up);
        QTest::keyClick(field, Qt::Key_Up);
    }
    QCOMPARE(field->text(), QStringLiteral("5"));
    // Through the interface the run reads it by.
    SpinCount count(*field);
    QCOMPARE(count.Value(), 5);
    PressGo();

    const TMemoLines& lines = *Form1->Memo1->Lines();
    // 27 variants of five letters and the report line.
    QCOMPARE(lines.Count(), 28u);
    QCOMPARE(LineText(lines, 0), QStringLiteral("(abcde)"));
}

void TestForm::cancelledSaveWritesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString workingFolder = QDir::currentPath();
    QDir::setCurrent(dir.path()); // nothing may land in the working folder either
    m_prompter.answer = std::nullopt;
    PressGo();
    // Restored before the first check, because a failed check returns from the test at once and
    // would leave the process in a folder about to be deleted.
    QDir::setCurrent(workingFolder);

    QCOMPARE(m_prompter.prompts, 1);
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    // A refused save leaves the listing in the window: three variants and the report.
    QCOMPARE(Form1->Memo1->Lines()->Count(), 4u);
    QCOMPARE(Form1->SaveDialog1->FileName(), QString());
    QVERIFY(m_errors.isEmpty());
}

void TestForm::confirmedSaveWritesTheListingAndIsOfferedAgain()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Without an extension the name gets ".txt".
    m_prompter.answer = dir.filePath(QStringLiteral("listing"));
    const QString saved = dir.filePath(QStringLiteral("listing.txt"));
    PressGo();

    QCOMPARE(m_prompter.prompts, 1);
    QVERIFY(QFileInfo::exists(saved));
    const TMemoLines& lines = *Form1->Memo1->Lines();
    QCOMPARE(lines.Count(), 4u);
    QVERIFY(IsReportLine(lines.Line(3)));
    // The saved file is the listing as the memo gives it, with CR LF after each line, the report
    // included.
    const QByteArray expected = "(abc)\r\n((ab)c)\r\n(a(bc))\r\n" + Bytes(lines.Line(3)) + "\r\n";
    QCOMPARE(Bytes(lines.Text()), expected);
    QCOMPARE(FileBytes(saved), expected);

    // The next prompt starts at the name just saved, and a confirm there replaces the file.
    TypeCount(QStringLiteral("2"));
    m_prompter.answer = saved;
    PressGo();
    QCOMPARE(m_prompter.prompts, 2);
    // The first prompt offers no name and the second the full path with the extension added, not
    // the name as answered.
    QCOMPARE(m_prompter.offeredNames, (QStringList{QString(), saved}));
    // The reference was taken before the second run, but it is to the memo's own lines, so it now
    // shows the listing for two letters.
    QVERIFY(lines.Text().starts_with("(ab)\r\n"));
    QCOMPARE(FileBytes(saved), Bytes(lines.Text()));
    QVERIFY(m_errors.isEmpty());
}

void TestForm::failingSaveShowsTheErrorAndKeepsTheListing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder "missing" is never made, so the file can't be created there.
    const QString path = dir.filePath(QStringLiteral("missing/listing.txt"));
    m_prompter.answer = path;
    PressGo();

    QCOMPARE(m_prompter.prompts, 1);
    QCOMPARE(m_errors, QStringList{QStringLiteral("Cannot create file %1.").arg(path)});
    QVERIFY(!QFileInfo::exists(path));
    const TMemoLines& lines = *Form1->Memo1->Lines();
    QCOMPARE(lines.Count(), 4u);
    QCOMPARE(LineText(lines, 0), QStringLiteral("(abc)"));
    VerifyIdleAfterRun();
}

void TestForm::stopEndsTheRunEarlyAndStillOffersSave()
{
    // Large enough that the run can't finish before the timers below fire.
    TypeCount(QStringLiteral("25"));
    QString buttonDuringRun;
    QString titleDuringRun;
    bool pressedStop = false;
    // The first timer fires at the run's first event pass; the second one passes later, when
    // the title already shows the progress.
    QTimer::singleShot(0, Form1, [&] {
        QTimer::singleShot(50, Form1, [&] {
            buttonDuringRun = Form1->Button1->text();
            titleDuringRun = Form1->windowTitle();
            pressedStop = Form1->Running();
            // The same button that started the run stops it; the click comes from inside the run's
            // event processing, while PressGo() is still waiting.
            QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        });
    });
    PressGo();

    QVERIFY(pressedStop);
    QCOMPARE(buttonDuringRun, QStringLiteral("Стоп"));
    QVERIFY2(titleDuringRun.contains(u'%'), qPrintable(titleDuringRun));
    QVERIFY(titleDuringRun.contains(Form1->Caption()));

    const TMemoLines& lines = *Form1->Memo1->Lines();
    QVERIFY(lines.Count() >= 2);
    // Below a hundredth of the full listing, which shows that the click ended the run and that it
    // didn't just finish.
    QVERIFY2(static_cast<double>(lines.Count()) < ExpectedLines(25) / 100,
             qPrintable(QString::number(lines.Count())));
    QCOMPARE(LineText(lines, 0), QStringLiteral("(abcdefghijklmnopqrstuvwxy)"));
    QVERIFY(IsReportLine(lines.Line(lines.Count() - 1)));
    // The report comes once, at the very end; the line before it must be one of the listing.
    QVERIFY(!IsReportLine(lines.Line(lines.Count() - 2)));
    QCOMPARE(m_prompter.prompts, 1);
    QVERIFY(m_errors.isEmpty());
    VerifyIdleAfterRun();
}

void TestForm::closeDuringARunEndsItOffersSaveThenCloses()
{
    TypeCount(QStringLiteral("25"));
    bool closedAtOnce = true;
    bool visibleAfterClose = false;
    // Fires during the run, inside PressGo(). The close is refused at that moment and the window
    // stays visible, since the save offer is still to come; the window goes away by itself once
    // that is done.
    QTimer::singleShot(20, Form1, [&] {
        closedAtOnce = Form1->close();
        visibleAfterClose = Form1->isVisible();
    });
    PressGo();

    QVERIFY(!closedAtOnce);
    QVERIFY(visibleAfterClose);
    QCOMPARE(m_prompter.prompts, 1);
    // The window must still be there when the save is offered, though its close was asked for
    // earlier.
    QVERIFY(m_prompter.formVisibleAtPrompt);
    QVERIFY(!m_prompter.formRunningAtPrompt);
    QVERIFY(!Form1->isVisible());

    const TMemoLines& lines = *Form1->Memo1->Lines();
    QVERIFY(static_cast<double>(lines.Count()) < ExpectedLines(25) / 100);
    QVERIFY(IsReportLine(lines.Line(lines.Count() - 1)));
    VerifyIdleAfterRun();
}

void TestForm::countAboveMaxCountIsRefusedAtOnce_data()
{
    QTest::addColumn<QString>("text");
    // Widened to 64 bits before the addition, so that adding one can't overflow the type of
    // MaxCount.
    QTest::newRow("one above the largest") << QString::number(static_cast<qint64>(MaxCount) + 1);
    QTest::newRow("two million") << QStringLiteral("2000000");
    // The field also takes hexadecimal with a dollar sign; this is 2147483647, the largest 32-bit
    // int.
    QTest::newRow("hex int32 max") << QStringLiteral("$7FFFFFFF");
}

void TestForm::countAboveMaxCountIsRefusedAtOnce()
{
    QFETCH(QString, text);
    TypeCount(QStringLiteral("3"));
    PressGo();
    // The first run makes a listing and one prompt. The refused run must leave both as they are,
    // hence the same count of prompts below.
    QCOMPARE(m_prompter.prompts, 1);

    TypeCount(text);
    PressGo();

    QCOMPARE(m_errors.size(), 1);
    // The word boundaries keep the limit from matching as part of a longer number in the message.
    const QRegularExpression largest(QStringLiteral("\\b%1\\b").arg(MaxCount));
    QVERIFY2(largest.match(m_errors.front()).hasMatch(), qPrintable(m_errors.front()));
    QCOMPARE(m_prompter.prompts, 1);
    // The listing of the run before is still there.
    const TMemoLines& lines = *Form1->Memo1->Lines();
    QCOMPARE(lines.Count(), 4u);
    QCOMPARE(LineText(lines, 0), QStringLiteral("(abc)"));
    QVERIFY(IsReportLine(lines.Line(3)));
    VerifyIdleAfterRun();
}

// Whatever runs out in a run, it ends with its report line, says why it stopped, and offers the
// save. The run goes in a child process (this program, asked for this one test) whose address
// space is limited to a little more than it has already taken.
void TestForm::runOutOfAddressSpaceEndsWithAMessageAndTheSaveOffer()
{
#if defined(COMBINATIONS_ASAN)
    QSKIP("AddressSanitizer reserves more address space than any limit leaves");
#endif
    const char* const childVariable = "COMBINATIONS_TEST_LIMITED_CHILD";
    // Without the variable this is the parent: it starts the child, waits up to four minutes and
    // passes on its result. The limit applies to the whole process, so setting it here would also
    // starve the tests that follow.
    if (qEnvironmentVariableIsEmpty(childVariable)) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Naming the test function makes the child run just this one, and the variable in its
        // environment sends it past this branch, so it starts no child of its own.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("-platform"), QStringLiteral("offscreen"),
                     QString::fromLatin1(QTest::currentTestFunction())});
        QVERIFY(child.waitForFinished(240'000));
        const QByteArray output = child.readAll();
        // The exit code is zero only if no check failed in the child; its merged output becomes
        // the failure message here.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 output.constData());
        return;
    }

    long pages = 0;
    QFile statm(QStringLiteral("/proc/self/statm"));
    QVERIFY(statm.open(QIODevice::ReadOnly));
    // The first number in statm is the size of the address space in pages.
    pages = statm.readAll().split(' ').front().toLong();
    // 400 << 20 adds 400 MiB to what is already mapped. With 100000 pages of 4096 bytes that is
    // 409600000 + 419430400 = 829030400 bytes.
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) +
                         (rlim_t{400} << 20);
    const rlimit rl{limit, limit};
    QCOMPARE(setrlimit(RLIMIT_AS, &rl), 0);

    TypeCount(QStringLiteral("20"));
    PressGo();

    const TMemoLines& lines = *Form1->Memo1->Lines();
    QVERIFY(lines.Count() >= 2);
    QCOMPARE(LineText(lines, 0), QStringLiteral("(abcdefghijklmnopqrst)"));
    QVERIFY(IsReportLine(lines.Line(lines.Count() - 1)));
    QCOMPARE(m_prompter.prompts, 1);
    // The report line is left out of the count. A run that got through all its lines within the
    // limit is accepted as well, and then no message is required.
    if (static_cast<double>(lines.Count() - 1) < ExpectedLines(20)) {
        // Stopped early: the reason first, then the save prompt for the lines listed.
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors.front().startsWith(QStringLiteral("Перечисление остановлено на строке")),
                 qPrintable(m_errors.front()));
        QCOMPARE(m_events, (QStringList{QStringLiteral("error"), QStringLiteral("prompt")}));
    }
    VerifyIdleAfterRun();
}

// The window needs a TApplication and its Initialize() before it can be built, so the program has
// its own main in place of QTEST_MAIN.
int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    Application->Initialize();
    TestForm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_form.moc"
