#include "reference/Reference.h"
#include "tests/support/FaultShim.h"
#include "tests/support/MessageBoxes.h"
#include "tests/ui/FakePrompter.h"
#include "toolkit/Application.h"
#include "ui/ListingCommands.h"
#include "ui/Unit1.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>

using namespace combinations;

Q_DECLARE_METATYPE(TextPosition)

// Saving the selected lines: the lines the selection touches, whole, without the report line,
// through the save of the whole listing, from a dialog titled for what it saves.
class TestSaveLines : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void savesTheLinesTheSelectionTouches_data();
    void savesTheLinesTheSelectionTouches();
    void theMenuItemIsEnabledWhileLinesAreSelected();
    void aFailedSaveSaysWhyAndLeavesTheFile();
    void aLongSaveShowsItsProgressAndCancels();

private:
    // Go for `count` letters, the save prompt after the run declined.
    static void Run(int count);
    // The item as the context menu shows it, opened as a user opens it; nothing when no menu
    // came up.
    static std::optional<bool> ItemEnabled();
    static QByteArray FileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    FakePrompter m_listingPrompter; // the whole listing's save prompt: declined
    FakePrompter m_linesPrompter;
    QTemporaryDir m_dir;
    QString m_path;
};

void TestSaveLines::init()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("lines.txt"));
    QFile::remove(m_path);
    Form1 = new TForm1;
    m_listingPrompter = FakePrompter{};
    m_linesPrompter = FakePrompter{};
    m_linesPrompter.answer = m_path;
    Form1->SaveDialog1->SetPrompter(&m_listingPrompter);
    Form1->Commands().LinesDialog().SetPrompter(&m_linesPrompter);
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}

void TestSaveLines::cleanup()
{
    SetInjectedFaults(nullptr);
    delete Form1;
    Form1 = nullptr;
}

void TestSaveLines::Run(int count)
{
    Form1->CSpinEdit1->SetValue(count);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    QCoreApplication::processEvents();
}

std::optional<bool> TestSaveLines::ItemEnabled()
{
    TMemo& memo = *Form1->Memo1;
    QWidget* target = memo.viewport();
    const QPoint at = target->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    std::optional<bool> enabled;
    QAction* item = Form1->Commands().SaveLinesAction();
    for (QMenu* menu : memo.findChildren<QMenu*>()) {
        if (!menu->isVisible())
            continue;
        enabled = menu->actions().contains(item) && item->isEnabled();
        menu->close();
    }
    return enabled;
}

void TestSaveLines::savesTheLinesTheSelectionTouches_data()
{
    QTest::addColumn<TextPosition>("anchor");
    QTest::addColumn<TextPosition>("caret");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("three lines, from within one to within another")
        << TextPosition{3, 2} << TextPosition{5, 1} << 3 << 5;
    QTest::newRow("the same, selected upward")
        << TextPosition{5, 1} << TextPosition{3, 2} << 3 << 5;
    QTest::newRow("three whole lines, to the start of the next")
        << TextPosition{10, 0} << TextPosition{13, 0} << 10 << 12;
    QTest::newRow("a line break alone") << TextPosition{7, 9} << TextPosition{8, 0} << 7 << 7;
    QTest::newRow("into the report line") << TextPosition{24, 3} << TextPosition{27, 4} << 24 << 26;
}

void TestSaveLines::savesTheLinesTheSelectionTouches()
{
    QFETCH(TextPosition, anchor);
    QFETCH(TextPosition, caret);
    QFETCH(int, first);
    QFETCH(int, last);
    Run(5);
    QCOMPARE(Form1->Memo1->Lines()->Count(), std::uint64_t{28});
    Form1->Memo1->SetSelection(anchor, caret);
    Form1->Commands().SaveLinesAction()->trigger();

    const std::vector<std::string> lines = ReferenceLines(5);
    QByteArray expected;
    for (int i = first; i <= last; ++i)
        expected += QByteArray::fromStdString(lines[static_cast<std::size_t>(i)]) + "\r\n";
    QCOMPARE(FileBytes(m_path), expected);
    QCOMPARE(m_linesPrompter.prompts, 1);
    QCOMPARE(m_linesPrompter.title, QStringLiteral("Сохранить выделенные строки"));
    QCOMPARE(m_linesPrompter.filterLabel, QStringLiteral("Текстовые файлы (*.txt)"));
    // The whole listing's prompt came once, after the run, and keeps its own name.
    QCOMPARE(m_listingPrompter.prompts, 1);
    QVERIFY(Form1->SaveDialog1->FileName().isEmpty());
    // A second save offers the name chosen for the first.
    Form1->Commands().SaveSelectedLines();
    QCOMPARE(m_linesPrompter.offeredNames.last(), m_path);
}

void TestSaveLines::theMenuItemIsEnabledWhileLinesAreSelected()
{
    QCOMPARE(ItemEnabled(), std::optional(false)); // nothing listed
    Run(5);
    QCOMPARE(ItemEnabled(), std::optional(false)); // nothing selected
    Form1->Memo1->SetSelection({2, 0}, {2, 1});
    QCOMPARE(ItemEnabled(), std::optional(true));
    Form1->Memo1->SelectAll();
    QCOMPARE(ItemEnabled(), std::optional(true));
    // The report line alone is not one of the lines saved.
    Form1->Memo1->SetSelection({27, 0}, {27, 5});
    QCOMPARE(ItemEnabled(), std::optional(false));
    Form1->Memo1->MoveCaret({3, 1}, false);
    QCOMPARE(ItemEnabled(), std::optional(false));
    // Triggered all the same (its key is the menu's only), it saves nothing.
    Form1->Commands().SaveSelectedLines();
    QCOMPARE(m_linesPrompter.prompts, 0);
}

void TestSaveLines::aFailedSaveSaysWhyAndLeavesTheFile()
{
    QStringList errors;
    MessageBoxAnswerer answerer([&](const ShownBox& box) { errors.append(box.text); });
    Run(4);
    const QString path = m_dir.filePath(QStringLiteral("missing/lines.txt"));
    m_linesPrompter.answer = path;
    Form1->Memo1->SetSelection({0, 0}, {2, 1});
    Form1->Commands().SaveSelectedLines();
    QCOMPARE(errors, QStringList{QStringLiteral("Cannot create file %1.").arg(path)});
    QVERIFY(!QFile::exists(path));
    QCOMPARE(Form1->Session().State(), SessionState::Idle);
    QCOMPARE(Form1->Memo1->Lines()->Count(), std::uint64_t{10});
}

// A save of many lines is the listing's save: its progress dialog comes, its Cancel stops it,
// and the old file stays as it was, with nothing left beside it.
void TestSaveLines::aLongSaveShowsItsProgressAndCancels()
{
    {
        QFile old(m_path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the old lines");
    }
    Run(17);                        // 588 MB
    SetInjectedFaults("slowwrite"); // at some 256 MB/s: the dialog comes mid-write
    Form1->Memo1->SelectAll();
    bool cancelled = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(window);
            auto* button = dialog ? dialog->findChild<QPushButton*>() : nullptr;
            if (cancelled || !dialog || !dialog->isVisible() || !button || !button->isEnabled())
                continue;
            cancelled = true;
            QTest::mouseClick(button, Qt::LeftButton);
        }
    });
    watch.start(10);
    Form1->Commands().SaveSelectedLines();
    QVERIFY(cancelled);
    QCOMPARE(FileBytes(m_path), QByteArray("the old lines"));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("lines.txt")});
    QCOMPARE(Form1->Session().State(), SessionState::Idle);
}

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    Application->Initialize();
    TestSaveLines test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_savelines.moc"
