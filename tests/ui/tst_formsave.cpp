/*
 * Checks what the window, the progress dialog and the file do while a listing is being saved, with
 * saves slowed by injected faults so that there is time to act. SaveWhile presses Go and, from a
 * timer, calls the test's action once when the progress dialog is in the wanted state; it returns
 * when the run and the save are over. init() puts a known old file at the target path, so a test
 * can tell an untouched file from a replaced one. The faults are global and are cleared after each
 * test.
 */
#include "tests/support/FaultShim.h"
#include "tests/support/MessageBoxes.h"
#include "tests/ui/FakePrompter.h"
#include "toolkit/Application.h"
#include "ui/Unit1.h"

#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace combinations;

// A save in progress owns the window: nothing done there but the progress dialog's own Cancel
// ends it early or changes what it writes, and a cancel is truthful at every stage.
namespace {

QProgressDialog* ShownProgress()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QProgressDialog*>(window);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The marker keeps a file that can't be read apart from an empty one; neither the old content nor
// a listing equals it.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

enum class Action { EscapeOnProgress, CloseProgress, PressGo };

// Still writing: its Cancel can still stop it. Keys are pressed once the dialog is the active
// window, as the user's keys reach the window in front.
bool Writing(QProgressDialog& dialog)
{
    // The button is disabled once the commit begins, so an enabled one means that data is still
    // being written.
    const auto* button = dialog.findChild<QPushButton*>();
    return button && button->isEnabled() && dialog.isActiveWindow();
}

} // namespace

class TestFormSave : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aSaveInProgressOwnsTheWindow_data();
    void aSaveInProgressOwnsTheWindow();
    void aCancelDuringTheCommitIsRefusedAndTheSaveEnds();
    void aCancelledSaveNeverOverwritesALaterOne();
    void closingTheWindowDuringASaveClosesItAfterTheSave();
    void closingDuringARunClosesTheWindowAlsoAfterAFailedSave();

private:
    // Presses Go for `count` letters, and calls `act` once with the progress dialog, as soon
    // as it is up and `ready` says so.
    void SaveWhile(int count, const std::function<bool(QProgressDialog&)>& ready,
                   const std::function<void(QProgressDialog&)>& act);
    // True when the file holds the whole listing now in the window.
    bool HoldsTheListing() const;
    // Hidden entries are included, so that a temporary file left beside the listing would show up
    // whatever its name.
    QStringList Entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    FakePrompter m_prompter;
    QTemporaryDir m_dir;
    QString m_path;
    QStringList m_errors;
    MessageBoxAnswerer m_answerer{[this](const ShownBox& box) { m_errors.append(box.text); }};
    // Whether the action of SaveWhile has run. Set beforehand, it keeps the action from running at
    // all.
    bool m_acted = false;
};

void TestFormSave::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // One path in one folder serves all the tests, so init() has to rewrite the file each time.
    m_path = m_dir.filePath(QStringLiteral("listing.txt"));
}

void TestFormSave::init()
{
    Form1 = new TForm1;
    m_prompter = FakePrompter{};
    m_prompter.answer = m_path;
    m_errors.clear();
    m_acted = false;
    Form1->SaveDialog1->SetPrompter(&m_prompter);
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // The file is closed, and its content written out, when this local goes out of scope, before
    // the test starts.
    QFile old(m_path);
    QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.write("the old listing");
}

void TestFormSave::cleanup()
{
    // Done here and not at the end of a test, because a failed check returns early and would leave
    // the fault on for the next one.
    SetInjectedFaults(nullptr);
    delete Form1;
    Form1 = nullptr;
}

void TestFormSave::SaveWhile(int count, const std::function<bool(QProgressDialog&)>& ready,
                             const std::function<void(QProgressDialog&)>& act)
{
    Form1->CSpinEdit1->SetValue(count);
    // The timer and the references captured by its lambda can be local, because the click below
    // doesn't return until the save has ended. The timer fires from the event processing done
    // meanwhile.
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        QProgressDialog* dialog = ShownProgress();
        if (m_acted || !dialog || !ready(*dialog))
            return;
        // Set before the action, which may process events itself and let the timer fire again.
        m_acted = true;
        act(*dialog);
    });
    watch.start(10);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
}

// Compares the size with the byte count the listing reports, then the first line and the last with
// its line end. The middle isn't compared, so this shows a complete file, not one equal byte for
// byte.
bool TestFormSave::HoldsTheListing() const
{
    const TMemoLines& lines = *Form1->Memo1->Lines();
    const QByteArray bytes = FileBytes(m_path);
    const std::string last = lines.Line(lines.Count() - 1) + "\r\n";
    return static_cast<std::uint64_t>(bytes.size()) == lines.Source().TextBytes().get() &&
           bytes.startsWith(QByteArray::fromStdString(lines.Line(0))) &&
           bytes.endsWith(QByteArray::fromStdString(last));
}

// The second column tells whether the file must hold the new listing afterwards or still the old
// text.
void TestFormSave::aSaveInProgressOwnsTheWindow_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("saved");
    // Escape and the close button are the dialog's Cancel; the window takes nothing (keys
    // there reach the dialog, the active window, as Escape above does).
    QTest::newRow("Escape on the progress dialog") << Action::EscapeOnProgress << false;
    QTest::newRow("the progress dialog's close button") << Action::CloseProgress << false;
    QTest::newRow("Go in the window") << Action::PressGo << true;
}

void TestFormSave::aSaveInProgressOwnsTheWindow()
{
    QFETCH(Action, action);
    QFETCH(bool, saved);
    SetInjectedFaults("slowwrite"); // 588 MB at some 256 MB/s: the dialog comes mid-write
    bool shownAfter = false;
    std::uint64_t linesBefore = 0;
    std::uint64_t linesAfter = 0;
    SaveWhile(17, Writing, [&](QProgressDialog& dialog) {
        // Counted before and after the action, so that a click on Go that started another run
        // would show as a changed listing.
        linesBefore = Form1->Memo1->Lines()->Count();
        switch (action) {
        case Action::EscapeOnProgress:
            QTest::keyClick(&dialog, Qt::Key_Escape);
            break;
        case Action::CloseProgress:
            dialog.close();
            break;
        case Action::PressGo:
            QTest::mouseClick(Form1->Button1, Qt::LeftButton);
            break;
        }
        // Even after a cancel the dialog stays up for the moment: it must not vanish while the
        // writing behind it hasn't ended yet.
        shownAfter = dialog.isVisible();
        linesAfter = Form1->Memo1->Lines()->Count();
    });

    QVERIFY(m_acted);
    QVERIFY2(shownAfter, "the progress dialog went away while the save went on");
    QCOMPARE(linesAfter, linesBefore);
    QCOMPARE(m_prompter.prompts, 1);
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
    if (saved)
        QVERIFY(HoldsTheListing());
    else
        QCOMPARE(FileBytes(m_path), QByteArray("the old listing"));
    // The target is the one file in the folder, so a cancelled save leaves no partial file behind
    // and a finished one no temporary.
    QCOMPARE(Entries(), QStringList{QStringLiteral("listing.txt")});
    QVERIFY(!ShownProgress());
}

void TestFormSave::aCancelDuringTheCommitIsRefusedAndTheSaveEnds()
{
    SetInjectedFaults("slowsync"); // the final sync takes 1.5 s
    bool buttonEnabled = true;
    bool shownAfter = false;
    QString label;
    SaveWhile(
        16,
        [](QProgressDialog& dialog) {
            // The opposite of Writing: a disabled button marks the commit, when a cancel can no
            // longer be honoured.
            const auto* button = dialog.findChild<QPushButton*>();
            return button && !button->isEnabled();
        },
        [&](QProgressDialog& dialog) {
            buttonEnabled = dialog.findChild<QPushButton*>()->isEnabled();
            label = dialog.labelText();
            // Both ways of cancelling are tried during the commit. The dialog must stay, its label
            // must say that it can't be stopped, and the save must end with the full listing in
            // place.
            QTest::keyClick(&dialog, Qt::Key_Escape);
            dialog.close();
            shownAfter = dialog.isVisible();
        });

    QVERIFY(m_acted);
    QVERIFY(!buttonEnabled);
    QVERIFY2(label.contains(QStringLiteral("нельзя")), qPrintable(label));
    QVERIFY(shownAfter);
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
    QVERIFY(HoldsTheListing());
    QCOMPARE(Entries(), QStringList{QStringLiteral("listing.txt")});
}

void TestFormSave::aCancelledSaveNeverOverwritesALaterOne()
{
    SetInjectedFaults("slowwrite,slowsync");
    SaveWhile(17, Writing, [](QProgressDialog& dialog) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(), Qt::LeftButton);
    });
    QVERIFY(m_acted);
    // The cancelled save has left the old file alone, though the sync was set to be slow as well.
    QCOMPARE(FileBytes(m_path), QByteArray("the old listing"));

    SetInjectedFaults(nullptr);
    // With the flag already set, the timer in SaveWhile does nothing, whatever the dialog shows.
    m_acted = true; // no action in the second save
    SaveWhile(
        5, [](QProgressDialog&) { return false; }, [](QProgressDialog&) {});
    QVERIFY(HoldsTheListing());
    // Longer than the cancelled save's sync would have taken.
    QTest::qWait(2000);
    // Checked again after the wait, because work still going on from the cancelled save could
    // replace the file only later.
    QVERIFY(HoldsTheListing());
    QCOMPARE(Form1->Memo1->Lines()->Count(), 28u);
    QCOMPARE(Entries(), QStringList{QStringLiteral("listing.txt")});
}

void TestFormSave::closingTheWindowDuringASaveClosesItAfterTheSave()
{
    SetInjectedFaults("slowwrite");
    bool closedAtOnce = true;
    bool shownAfter = false;
    SaveWhile(
        17, [](QProgressDialog&) { return true; },
        [&](QProgressDialog& dialog) {
            closedAtOnce = Form1->close();
            shownAfter = dialog.isVisible() && Form1->isVisible();
        });

    QVERIFY(m_acted);
    // The close is put off, not lost: the window and the dialog stay until the whole listing is
    // written, and then the window closes without being asked again.
    QVERIFY(!closedAtOnce);
    QVERIFY(shownAfter);
    QVERIFY(HoldsTheListing());
    QVERIFY(!Form1->isVisible());
}

void TestFormSave::closingDuringARunClosesTheWindowAlsoAfterAFailedSave()
{
    // The folder doesn't exist, so the save offered after the run fails with one error box; the
    // window must close all the same and not stay open because of the failure.
    m_prompter.answer = m_dir.filePath(QStringLiteral("missing/listing.txt"));
    Form1->CSpinEdit1->SetValue(25);
    bool closedAtOnce = true;
    QTimer::singleShot(20, Form1, [&] { closedAtOnce = Form1->close(); });
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);

    QVERIFY(!closedAtOnce);
    QCOMPARE(m_prompter.prompts, 1);
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors.front().startsWith(QStringLiteral("Cannot create file")),
             qPrintable(m_errors.front()));
    QVERIFY(!Form1->isVisible());
}

int main(int argc, char** argv)
{
    // The application object comes first, as the windows made by the tests need it.
    TApplication app(argc, argv);
    Application->Initialize();
    TestFormSave test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_formsave.moc"
