/*
 * Runs TSaveDialog::Execute against a scripted prompter and, in realDialogs, against real Qt
 * windows. The scripted tests queue answers in FakePrompter, call Execute, then compare its result
 * and FileName with the requests that were recorded. In realDialogs a timer in ModalDriver acts
 * while Execute is still blocked inside a window; what it sees is copied into plain records and
 * checked after both Execute calls. Answers and records live in the prompter, so a test that
 * reuses one has to refill the first and clear the second between runs.
 */
#include "toolkit/TSaveDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <functional>
#include <vector>

using namespace combinations;

namespace {

// Answers from a script and records what the dialog asked.
class FakePrompter : public SaveDialogPrompter {
public:
    // Holds copies of one call's arguments, so they can be compared after Execute has returned.
    struct NameRequest {
        QString title, filterLabel, pattern, initialName;
    };

    // Used from the front, one per AskFileName call; nullopt is the user's cancel.
    std::deque<std::optional<QString>> names;
    std::deque<bool> overwriteAnswers;
    std::vector<NameRequest> nameRequests;
    // Keeps one path per question, so comparing the whole vector checks how often the dialog asked
    // as well as about what.
    std::vector<QString> overwriteQuestions;

    // The request is recorded before the script is consulted, so a call past the end of the script
    // still shows up in the count.
    std::optional<QString> AskFileName(QWidget*, const QString& title, const QString& filterLabel,
                                       const QString& pattern, const QString& initialName) override
    {
        nameRequests.push_back({title, filterLabel, pattern, initialName});
        if (names.empty()) {
            return std::nullopt; // a script that ran out cancels
        }
        // Copied out first, because pop_front destroys the element that front() refers to.
        std::optional<QString> name = names.front();
        names.pop_front();
        return name;
    }

    // A script that ran out answers "no". Execute then goes back to AskFileName, where an empty
    // queue cancels, so a test with too few answers ends instead of looping.
    bool AskOverwrite(QWidget*, const QString&, const QString& path) override
    {
        overwriteQuestions.push_back(path);
        if (overwriteAnswers.empty()) {
            return false;
        }
        const bool answer = overwriteAnswers.front();
        overwriteAnswers.pop_front();
        return answer;
    }
};

// Creates an empty file, or empties an existing one. A failing QVERIFY leaves just this helper:
// the test is marked as failed, but the caller carries on.
void MakeFile(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// True when a file dialog is ready for typing as a person would: its folder listing has
// arrived and its file-name field has the focus (only then does typing replace the initial
// file's selection in the list, which otherwise wins over the typed name). Other windows: true.
bool ReadyForTyping(QWidget* modal)
{
    auto* fileDialog = qobject_cast<QFileDialog*>(modal);
    if (fileDialog == nullptr) {
        return true;
    }
    auto* model = fileDialog->findChild<QFileSystemModel*>();
    auto* edit = fileDialog->findChild<QLineEdit*>("fileNameEdit");
    if (model == nullptr || edit == nullptr) {
        return true; // the step's checks report it
    }
    // QFileSystemModel fills its rows in the background, so zero rows means "not yet". It also
    // means that the folder must hold at least one entry the dialog lists; for an empty folder
    // this would stay false until the driver's time limit.
    if (model->rowCount(model->index(fileDialog->directory().absolutePath())) == 0) {
        return false;
    }
    // A widget has the focus only while its window is active, and the window system may activate
    // it later than this call. In that case the result is false and the caller tries again.
    fileDialog->activateWindow();
    edit->setFocus(Qt::OtherFocusReason);
    return edit->hasFocus();
}

// Handles the modal windows a real Execute opens, one step per window, from a timer, so the
// test never waits on a dialog: after the time limit every modal window is rejected. A step
// returns false when the window is not ready yet; it is tried again on the next tick.
class ModalDriver : public QObject {
public:
    using Step = std::function<bool(QWidget*)>;

    // Clock and timer start here, so a driver should be built just before the Execute it serves.
    // The time limit covers all steps together, not each one.
    explicit ModalDriver(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        m_clock.start();
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::Poll);
        // The ticks arrive only while an event loop runs; during a test that is the loop of the
        // open modal window.
        m_timer.start(20);
    }

    // Counts the steps that returned true, which is also the index of the next one.
    std::size_t StepsDone() const { return m_next; }
    bool TimedOut() const { return m_timedOut; }

private:
    // Gives the open modal window to the next step, or rejects it when the script can't go on. The
    // window object has to outlive the step, even a step that closes it, because it is marked
    // afterwards.
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            return;
        }
        // A window that was answered can still be the active modal one at the next tick. Without
        // this mark the following step would be run on the wrong window.
        const bool handled = modal->property("handledByDriver").toBool();
        m_timedOut = m_clock.elapsed() > 60000; // a safety net, not a speed check
        // Three cases end a window without a step: time is up, a check has already failed, or a
        // new window appears after the last step. Rejecting it lets the blocked Execute return, so
        // the test can report.
        if (m_timedOut || QTest::currentTestFailed() || (!handled && m_next >= m_steps.size())) {
            if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->reject();
            } else {
                modal->close();
            }
            return;
        }
        // Testing handled first also protects the index: after the last step m_next equals
        // m_steps.size(), and the branch above has caught just the windows not yet handled.
        if (!handled && m_steps[m_next](modal)) {
            modal->setProperty("handledByDriver", true);
            ++m_next;
        }
    }

    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_timedOut = false;
};

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data, which supply the rows
// for the slot named before the suffix.
class SaveDialogTest : public QObject {
    Q_OBJECT

private slots:
    void cancelKeepsFileName();
    void defaultExtension_data();
    void defaultExtension();
    void overwriteNoAsksAgainYesAccepts();
    void noOverwriteQuestion_data();
    void noOverwriteQuestion();
    void secondExecuteOffersConfirmedName();
    void filterParsed_data();
    void filterParsed();
    void realDialogs();
};

// The name set beforehand is offered as the starting point, and a cancel returns false without
// touching it. One request in the record shows that a cancel is not followed by another question.
void SaveDialogTest::cancelKeepsFileName()
{
    FakePrompter prompter;
    prompter.names = {std::nullopt};
    TSaveDialog dialog;
    dialog.SetPrompter(&prompter);
    dialog.SetDefaultExt("txt");
    dialog.SetFileName("/data/old.txt");

    QVERIFY(!dialog.Execute());
    QCOMPARE(dialog.FileName(), QString("/data/old.txt"));
    QCOMPARE(prompter.nameRequests.size(), std::size_t{1});
    QCOMPARE(prompter.nameRequests[0].initialName, QString("/data/old.txt"));
}

// The extension is looked for after the last slash: "/d/dir.v2/name" has its dot in the folder
// part and still becomes "/d/dir.v2/name.txt". A trailing dot, as in "/d/name.", is enough to keep
// the name as typed.
void SaveDialogTest::defaultExtension_data()
{
    QTest::addColumn<QString>("defaultExt");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no extension gets .txt") << "txt"
                                            << "/d/list"
                                            << "/d/list.txt";
    QTest::newRow("an extension is kept") << "txt"
                                          << "/d/a.dat"
                                          << "/d/a.dat";
    QTest::newRow("a dot in a folder only") << "txt"
                                            << "/d/dir.v2/name"
                                            << "/d/dir.v2/name.txt";
    QTest::newRow("relative name") << "txt"
                                   << "name"
                                   << "name.txt";
    QTest::newRow("trailing dot counts as extension") << "txt"
                                                      << "/d/name."
                                                      << "/d/name.";
    // The dot of ".txt" must not be doubled: the result is "list.txt", the same as for "txt".
    QTest::newRow("given with a dot") << ".txt"
                                      << "/d/list"
                                      << "/d/list.txt";
    QTest::newRow("no default extension") << ""
                                          << "/d/list"
                                          << "/d/list";
}

// The rows' folders need not exist, since the answers come from the script. An unexpected
// overwrite question would be answered "no", the next request would cancel, and Execute would
// return false.
void SaveDialogTest::defaultExtension()
{
    QFETCH(QString, defaultExt);
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    FakePrompter prompter;
    prompter.names = {answer};
    TSaveDialog dialog;
    dialog.SetPrompter(&prompter);
    dialog.SetDefaultExt(defaultExt);

    QVERIFY(dialog.Execute());
    QCOMPARE(dialog.FileName(), expected);
}

// One dialog goes through three runs, so each starts from the name that the run before left in it.
void SaveDialogTest::overwriteNoAsksAgainYesAccepts()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString taken = dir.filePath("taken.txt");
    MakeFile(taken);
    FakePrompter prompter;
    TSaveDialog dialog;
    dialog.SetPrompter(&prompter);
    dialog.SetTitle("Сохранить");
    dialog.SetDefaultExt("txt");
    dialog.SetOptions({.OverwritePrompt = true});

    // "No": back to the file dialog at the refused name; a free name then needs no question.
    prompter.names = {dir.filePath("taken"), dir.filePath("free")};
    prompter.overwriteAnswers = {false};
    QVERIFY(dialog.Execute());
    QCOMPARE(dialog.FileName(), dir.filePath("free.txt"));
    // The answer was "taken" but the question names "taken.txt": the extension is added before the
    // dialog looks for an existing file. Checked the other way round, the file would be replaced
    // without a question.
    QCOMPARE(prompter.overwriteQuestions, std::vector<QString>{taken});
    QCOMPARE(prompter.nameRequests.size(), std::size_t{2});
    QCOMPARE(prompter.nameRequests[1].initialName, taken);

    // "Yes": the existing file is the answer.
    prompter.nameRequests.clear();
    // The prompter keeps adding to its records, so the first run's entries would spoil the counts
    // below.
    prompter.overwriteQuestions.clear();
    prompter.names = {taken};
    prompter.overwriteAnswers = {true};
    QVERIFY(dialog.Execute());
    QCOMPARE(dialog.FileName(), taken);
    QCOMPARE(prompter.overwriteQuestions, std::vector<QString>{taken});
    QCOMPARE(prompter.nameRequests.size(), std::size_t{1});

    // "No" and then cancel: nothing confirmed, the name stays.
    prompter.names = {taken, std::nullopt};
    prompter.overwriteAnswers = {false};
    QVERIFY(!dialog.Execute());
    QCOMPARE(dialog.FileName(), taken);
}

// A question needs both an existing file and the option; each row takes one of the two away.
void SaveDialogTest::noOverwriteQuestion_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("overwritePrompt");
    QTest::newRow("file does not exist, prompt on") << false << true;
    QTest::newRow("file exists, prompt off") << true << false;
}

void SaveDialogTest::noOverwriteQuestion()
{
    QFETCH(bool, fileExists);
    QFETCH(bool, overwritePrompt);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("list.txt");
    if (fileExists) {
        MakeFile(path);
    }
    FakePrompter prompter;
    // The typed name lacks the extension, so in the second row it is the completed name that meets
    // the file on disk.
    prompter.names = {dir.filePath("list")};
    TSaveDialog dialog;
    dialog.SetPrompter(&prompter);
    dialog.SetDefaultExt("txt");
    dialog.SetOptions({.OverwritePrompt = overwritePrompt});

    QVERIFY(dialog.Execute());
    QCOMPARE(dialog.FileName(), path);
    QVERIFY(prompter.overwriteQuestions.empty());
}

// The first answer, "/d/first", is confirmed as "/d/first.txt", and that completed name is what
// the second run offers. Cancelling the second run leaves it in place.
void SaveDialogTest::secondExecuteOffersConfirmedName()
{
    FakePrompter prompter;
    prompter.names = {QString("/d/first"), std::nullopt};
    TSaveDialog dialog;
    dialog.SetPrompter(&prompter);
    dialog.SetDefaultExt("txt");

    QVERIFY(dialog.Execute());
    QVERIFY(!dialog.Execute());
    QCOMPARE(prompter.nameRequests.size(), std::size_t{2});
    // A null QString equals an empty one in Qt, so this accepts either form of "no name".
    QCOMPARE(prompter.nameRequests[0].initialName, QString());
    QCOMPARE(prompter.nameRequests[1].initialName, QString("/d/first.txt"));
    QCOMPARE(dialog.FileName(), QString("/d/first.txt"));
}

// The first bar-separated field is the label and the second the pattern. Later entries are ignored
// by both, though Filter() still returns the whole text.
void SaveDialogTest::filterParsed_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("label and pattern") << "Текстовые файлы (*.txt)|*.txt"
                                       << "Текстовые файлы (*.txt)"
                                       << "*.txt";
    QTest::newRow("only the first entry") << "Text|*.txt|All|*"
                                          << "Text"
                                          << "*.txt";
    QTest::newRow("no bar: label only") << "Все файлы"
                                        << "Все файлы"
                                        << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void SaveDialogTest::filterParsed()
{
    QFETCH(QString, filter);
    QFETCH(QString, label);
    QFETCH(QString, pattern);
    FakePrompter prompter;
    TSaveDialog dialog;
    dialog.SetPrompter(&prompter);
    dialog.SetTitle("Сохранить как");
    dialog.SetFilter(filter);

    QCOMPARE(dialog.Filter(), filter);
    QCOMPARE(dialog.FilterLabel(), label);
    QCOMPARE(dialog.FilterPattern(), pattern);
    // No answers are queued, so the prompter cancels; the request it recorded is all that this
    // test needs.
    QVERIFY(!dialog.Execute());
    QCOMPARE(prompter.nameRequests.size(), std::size_t{1});
    QCOMPARE(prompter.nameRequests[0].title, QString("Сохранить как"));
    QCOMPARE(prompter.nameRequests[0].filterLabel, label);
    QCOMPARE(prompter.nameRequests[0].pattern, pattern);
}

// The real Qt dialogs, driven from a timer: type a taken name, refuse to replace it, type a
// free one; then a second Execute starts at that name and is cancelled.
void SaveDialogTest::realDialogs()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Besides being the name to refuse, this file gives the folder the one entry that
    // ReadyForTyping waits for.
    MakeFile(dir.filePath("taken.txt"));
    // With no name yet the dialog opens in the current folder; make that one known.
    const QString oldCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    // Locals are destroyed in reverse order, so the old current folder is back before dir deletes
    // its own. The guard also runs when a failed check returns early.
    const auto restoreCurrent = qScopeGuard([&] { QDir::setCurrent(oldCurrent); });
    // The dialog writes nothing into the user's configuration.
    QTemporaryDir config;
    QVERIFY(config.isValid());
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const auto restoreConfig = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", oldConfig); });
    // No prompter is set, so Execute opens the real windows.
    TSaveDialog dialog;
    dialog.SetTitle("Сохранить листинг");
    dialog.SetFilter("Текстовые файлы (*.txt)|*.txt");
    dialog.SetDefaultExt("txt");
    dialog.SetOptions({.OverwritePrompt = true, .HideReadOnly = true, .EnableSizing = true});

    // One record per window, in order: file dialog, overwrite question, file dialog again, and the
    // file dialog of the second Execute. The windows are gone by the time of the checks, hence the
    // copies. Fields that don't apply to a window keep their defaults.
    struct Seen {
        QString title, filter, initialDir, initialName, question, yesText, noText, defaultText;
        QStringList history;
        bool save = false, widgetDialog = false, noConfirm = false, sizeGrip = false, modal = false,
             warning = false;
    } seen[4];
    // A failed check in here returns from this lambda alone and the step still reports success.
    // The driver then sees the failed test at its next tick and rejects the window.
    auto typeName = [](QWidget* modal, const QString& name) {
        auto* edit = modal->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(edit != nullptr);
        edit->setText(name);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    auto recordFileDialog = [](QWidget* modal, Seen& s) {
        auto* fileDialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY2(fileDialog != nullptr, modal->metaObject()->className());
        s.title = fileDialog->windowTitle();
        auto* combo = fileDialog->findChild<QComboBox*>("fileTypeCombo");
        // The placeholder can't match an expected filter, so a missing widget shows up as a
        // readable difference rather than a crash.
        s.filter = combo != nullptr ? combo->currentText() : QString("<no combo>");
        s.initialDir = fileDialog->directory().absolutePath();
        auto* edit = fileDialog->findChild<QLineEdit*>("fileNameEdit");
        s.initialName = edit != nullptr ? edit->text() : QString("<no edit>");
        s.save = fileDialog->acceptMode() == QFileDialog::AcceptSave;
        s.widgetDialog = fileDialog->testOption(QFileDialog::DontUseNativeDialog);
        s.noConfirm = fileDialog->testOption(QFileDialog::DontConfirmOverwrite);
        s.sizeGrip = fileDialog->isSizeGripEnabled();
        s.modal = fileDialog->isModal();
        s.history = fileDialog->history();
    };
    // Needs a box with Yes, No and a default button. Everything is read before the click, because
    // the click closes the box.
    auto refuseReplacing = [](QWidget* modal, Seen& s) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY2(box != nullptr, modal->metaObject()->className());
        s.title = box->windowTitle();
        s.question = box->text();
        s.warning = box->icon() == QMessageBox::Warning;
        s.yesText = box->button(QMessageBox::Yes)->text();
        s.noText = box->button(QMessageBox::No)->text();
        s.defaultText = box->defaultButton()->text();
        box->button(QMessageBox::No)->click();
    };
    // The order of the steps must be the order in which the windows open. They capture locals by
    // reference, so the driver is declared after everything they use.
    ModalDriver driver({
        [&](QWidget* modal) {
            if (!ReadyForTyping(modal)) {
                return false;
            }
            // Recorded before typing, which overwrites the initial name.
            recordFileDialog(modal, seen[0]);
            typeName(modal, dir.filePath("taken"));
            return true;
        },
        [&](QWidget* modal) {
            refuseReplacing(modal, seen[1]);
            return true;
        },
        [&](QWidget* modal) {
            if (!ReadyForTyping(modal)) {
                return false;
            }
            recordFileDialog(modal, seen[2]);
            typeName(modal, dir.filePath("free"));
            return true;
        },
        [&](QWidget* modal) {
            if (!ReadyForTyping(modal)) {
                return false;
            }
            recordFileDialog(modal, seen[3]);
            qobject_cast<QDialog*>(modal)->reject();
            return true;
        },
    });

    // Both runs finish before the first check. A check between them could return early and leave
    // the fourth step without its window.
    const bool confirmed = dialog.Execute();
    const bool confirmedAgain = dialog.Execute();
    // Checked first, since a timeout or a missed step explains most differences further down.
    QVERIFY(!driver.TimedOut());
    QCOMPARE(driver.StepsDone(), std::size_t{4});
    QVERIFY(confirmed);
    QVERIFY(!confirmedAgain);
    QCOMPARE(dialog.FileName(), dir.filePath("free.txt"));

    QCOMPARE(seen[0].initialDir, QDir(dir.path()).absolutePath());
    QCOMPARE(seen[0].initialName, QString());
    QCOMPARE(seen[0].title, QString("Сохранить листинг"));
    QCOMPARE(seen[0].filter, QString("Текстовые файлы (*.txt)"));
    QVERIFY(seen[0].save);
    // The steps find child widgets by name, and a native dialog would not have them.
    QVERIFY(seen[0].widgetDialog);
    // Qt's own overwrite question must be off, or the user would be asked twice about the same
    // file.
    QVERIFY(seen[0].noConfirm);
    QVERIFY(seen[0].sizeGrip);
    QVERIFY(seen[0].modal);

    QCOMPARE(seen[1].title, QString("Сохранить листинг"));
    QCOMPARE(seen[1].question, QString("Файл taken.txt уже существует.\nЗаменить его?"));
    QVERIFY(seen[1].warning);
    QCOMPARE(seen[1].yesText, QString("Да"));
    QCOMPARE(seen[1].noText, QString("Нет"));
    // With "no" as the default button, pressing Return by habit keeps the existing file.
    QCOMPARE(seen[1].defaultText, QString("Нет"));

    // After "no" and on the next Execute the dialog starts at the last name.
    QCOMPARE(seen[2].initialDir, QDir(dir.path()).absolutePath());
    QCOMPARE(seen[2].initialName, QString("taken.txt"));
    QCOMPARE(seen[3].initialDir, QDir(dir.path()).absolutePath());
    QCOMPARE(seen[3].initialName, QString("free.txt"));
    // The dialog's state lasts the session, and is kept nowhere else.
    QVERIFY2(seen[3].history.contains(QDir(dir.path()).absolutePath()),
             qPrintable(seen[3].history.join(u'|')));
    QCOMPARE(QDir(config.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// Q_OBJECT classes defined in a .cpp file need moc's output included at its end, after the class.
QTEST_MAIN(SaveDialogTest)
#include "tst_savedialog.moc"
