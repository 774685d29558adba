#include "index/ListingIndex.h"
#include "reference/Reference.h"
#include "tests/memo/HeardEvents.h"
#include "tests/support/Waits.h"
#include "tests/ui/DialogDriver.h"
#include "tests/ui/FakePrompter.h"
#include "text/CodePage1251.h"
#include "toolkit/Application.h"
#include "ui/FindText.h"
#include "ui/GoToLine.h"
#include "ui/ListingCommands.h"
#include "ui/Unit1.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <optional>
#include <string>

using namespace combinations;

namespace {

QString Latin1(const std::string& bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The last line of the enumeration but its first bracket: in no other line, and no line.
QString InLastLineOnly(int count)
{
    const ListingIndex index(count);
    return Latin1(index.Line(index.Lines() - 1).substr(1));
}

} // namespace

class TestGoToFind : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void goesToTheLineAndShowsIt_data();
    void goesToTheLineAndShowsIt();
    void refusesABadOrOutOfRangeNumber_data();
    void refusesABadOrOutOfRangeNumber();
    void theContextMenuOffersBothCommands();
    void theMenuEnablesTheCommandsAsTheyStand_data();
    void theMenuEnablesTheCommandsAsTheyStand();
    void findsAWholeLineAtOnce_data();
    void findsAWholeLineAtOnce();
    void findsATextForwardThenBackward();
    void aFirstShiftF3FindsBackward();
    void wrapsPastTheEndOnlyWhenAsked();
    void aScreenReaderHearsOnlyWhereItEnded_data();
    void aScreenReaderHearsOnlyWhereItEnded();
    void notFoundIsSaid();
    void aTextTheEncodingCannotHoldIsRefused();
    void aLineCopiedFromTheListingIsFoundWhateverItsBytes();
    void aLongSearchShowsProgressAndCancels();
    void aLongTextLeavesTheDialogsOnTheScreen_data();
    void aLongTextLeavesTheDialogsOnTheScreen();
    void aCloseDuringASearchStopsItFirst();
    void nothingToGoToOrFindIsRefused();
    void duringARunBothAreRefused();

private:
    // The window's listing: every line of a run on `count` letters, then a report line.
    void List(int count);
    // A run on `count` letters stopped after `reached` lines, then its report line.
    void ListPart(int count, std::uint64_t reached);
    ListingCommands& Commands() { return Form1->Commands(); }
    TMemo& Memo() { return *Form1->Memo1; }
    // Asks the dialog for `text` and finds it forward, with wrapping as given.
    void FindText(const QString& text, bool wrap);
    // Asks the dialog for line `line` (1-based) and goes there.
    void GoTo(std::uint64_t line);
    bool CaretLineInView() const
    {
        const TMemo& memo = *Form1->Memo1;
        const std::uint64_t line = memo.Caret().line;
        return line >= memo.TopLine() &&
               line < memo.TopLine() + static_cast<std::uint64_t>(memo.VisibleRowCount());
    }
    QString SelectedText() const { return Form1->Memo1->SelectedText(); }
    // A key on the window, as a user presses it there (after a dialog it is active again).
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QTest::keyClick(Form1->Memo1, key, modifiers);
    }
    QString m_told;
};

void TestGoToFind::init()
{
    Form1 = new TForm1;
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    m_told.clear();
}

void TestGoToFind::cleanup()
{
    delete Form1;
    Form1 = nullptr;
}

void TestGoToFind::List(int count)
{
    ListPart(count, ListingIndex(count).Lines());
}

void TestGoToFind::ListPart(int count, std::uint64_t reached)
{
    ListingSession& session = Form1->Session();
    session.StartRun(count);
    session.AddReached(reached);
    session.AddReport(std::string(ReportPrefixCp1251) + "0:0:0.001");
    QCoreApplication::sendPostedEvents();
}

void TestGoToFind::FindText(const QString& text, bool wrap)
{
    WhenShown<FindTextDialog>([text, wrap](FindTextDialog& dialog) {
        dialog.WrapBox()->setChecked(wrap);
        Enter(*dialog.Field(), text);
    });
    Commands().AskAndFind();
}

void TestGoToFind::GoTo(std::uint64_t line)
{
    WhenShown<GoToLineDialog>(
        [line](GoToLineDialog& dialog) { Enter(*dialog.Field(), QString::number(line)); });
    Commands().GoToLine();
}

void TestGoToFind::goesToTheLineAndShowsIt_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<quint64>("line"); // 1-based; 0: the report line, the last
    QTest::addColumn<bool>("grouped"); // typed in groups of three, as the dialog shows numbers
    QTest::newRow("N=5 first") << 5 << quint64{1} << false;
    QTest::newRow("N=5 middle") << 5 << quint64{14} << false;
    QTest::newRow("N=5 last enumeration line") << 5 << quint64{ListingIndex(5).Lines()} << false;
    QTest::newRow("N=5 the report line") << 5 << quint64{0} << false;
    QTest::newRow("N=25 first") << 25 << quint64{1} << false;
    QTest::newRow("N=25 middle, grouped") << 25 << quint64{47'000'000'007} << true;
    QTest::newRow("N=25 last enumeration line") << 25 << quint64{ListingIndex(25).Lines()} << false;
    QTest::newRow("N=25 the report line") << 25 << quint64{0} << true;
}

void TestGoToFind::goesToTheLineAndShowsIt()
{
    QFETCH(int, count);
    QFETCH(quint64, line);
    QFETCH(bool, grouped);
    List(count);
    const std::uint64_t wanted = line == 0 ? Memo().Lines()->Count() : line;
    const QString typed = grouped ? GroupedNumber(wanted) : QString::number(wanted);
    QString refusal;
    WhenShown<GoToLineDialog>([&](GoToLineDialog& dialog) {
        Enter(*dialog.Field(), typed);
        refusal = dialog.Refusal();
        if (dialog.isVisible())
            dialog.reject();
    });
    Commands().GoToLine();
    QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
    QCOMPARE(Memo().Caret(), (TextPosition{wanted - 1, 0}));
    QVERIFY(!Memo().HasSelection());
    QCOMPARE(Form1->focusWidget(), Form1->Memo1); // where the caret is seen and read
    QVERIFY(CaretLineInView());
    if (count == 5 && line != 0) {
        QCOMPARE(Memo().Lines()->Line(wanted - 1), ReferenceLines(count)[wanted - 1]);
    } else if (line == 0) {
        QVERIFY(Memo().Lines()->Line(wanted - 1).starts_with(ReportPrefixCp1251));
    }
}

void TestGoToFind::refusesABadOrOutOfRangeNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("zero") << "0";
    QTest::newRow("past the report line") << "29";
    QTest::newRow("far past") << "99999999999999999999999";
    QTest::newRow("negative") << "-3";
    QTest::newRow("not a number") << "abc";
    QTest::newRow("empty") << "";
    QTest::newRow("fraction") << "2.5";
}

void TestGoToFind::refusesABadOrOutOfRangeNumber()
{
    QFETCH(QString, typed);
    List(5);
    Memo().MoveCaret({3, 2}, false);
    const Refused refused = EnterRefused<GoToLineDialog>(typed, [this] { Commands().GoToLine(); });
    QVERIFY(refused.stayedOpen);
    QVERIFY2(refused.refusal.contains(QStringLiteral("от 1 до 28")), qPrintable(refused.refusal));
    // Screen readers hear the reason too, not only the beep.
    QCOMPARE(refused.toldReaders, refused.refusal);
    QCOMPARE(Memo().Caret(), (TextPosition{3, 2}));
}

void TestGoToFind::theContextMenuOffersBothCommands()
{
    List(5);
    std::unique_ptr<QMenu> menu(Memo().CreateContextMenu(nullptr));
    QStringList texts;
    for (QAction* action : menu->actions())
        texts.append(action->text());
    QVERIFY2(texts.contains(QStringLiteral("Перейти к строке…")), qPrintable(texts.join('|')));
    QVERIFY(texts.contains(QStringLiteral("Найти…")));
    QCOMPARE(Commands().GoToLineAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
    QCOMPARE(Commands().FindAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));

    // The window's key opens the dialog wherever the focus is.
    Form1->CSpinEdit1->setFocus();
    bool seen = false;
    WhenShown<GoToLineDialog>([](GoToLineDialog& dialog) { dialog.reject(); }, &seen);
    QTest::keyClick(Form1, Qt::Key_G, Qt::ControlModifier);
    QVERIFY(seen);
}

void TestGoToFind::theMenuEnablesTheCommandsAsTheyStand_data()
{
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("right click") << true;
    QTest::newRow("menu key") << false;
}

void TestGoToFind::theMenuEnablesTheCommandsAsTheyStand()
{
    QFETCH(bool, byMouse);
    // The menu as a user opens it: a right click reaches the memo's viewport, the menu key the
    // memo itself. The answer is whether both commands were enabled in it.
    const auto open = [byMouse]() -> std::optional<bool> {
        TMemo& memo = *Form1->Memo1;
        QWidget* target = byMouse ? memo.viewport() : static_cast<QWidget*>(&memo);
        const QPoint at = target->rect().center();
        QContextMenuEvent event(byMouse ? QContextMenuEvent::Mouse : QContextMenuEvent::Keyboard,
                                at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
        std::optional<bool> enabled;
        for (QMenu* menu : memo.findChildren<QMenu*>()) {
            if (!menu->isVisible())
                continue;
            enabled = menu->actions().contains(Form1->Commands().GoToLineAction()) &&
                      Form1->Commands().GoToLineAction()->isEnabled() &&
                      Form1->Commands().FindAction()->isEnabled();
            menu->close();
        }
        return enabled;
    };
    QCOMPARE(open(), std::optional(false)); // nothing listed yet
    List(5);
    QCOMPARE(open(), std::optional(true));
    Form1->Session().StartRun(3);
    QCOMPARE(open(), std::optional(false));
}

void TestGoToFind::findsAWholeLineAtOnce_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<quint64>("line");
    QTest::newRow("N=5 first") << 5 << quint64{0};
    QTest::newRow("N=5 last") << 5 << quint64{13};
    QTest::newRow("N=25 deep") << 25 << quint64{77'777'777'777};
}

void TestGoToFind::findsAWholeLineAtOnce()
{
    QFETCH(int, count);
    QFETCH(quint64, line);
    List(count);
    // From past it, so that only wrapping finds it.
    Memo().MoveCaret({line + 1, 0}, false);
    const std::string text = ListingIndex(count).Line(line);
    FindText(Latin1(text), true);
    QCOMPARE(Memo().Anchor(), (TextPosition{line, 0}));
    QCOMPARE(Memo().Caret(), (TextPosition{line, text.size()}));
    QVERIFY(CaretLineInView());
    QCOMPARE(Form1->focusWidget(), Form1->Memo1);
}

void TestGoToFind::findsATextForwardThenBackward()
{
    List(5);
    // "((ab)" stands in lines whose text starts with it; the reference says where.
    const std::vector<std::string> lines = ReferenceLines(5);
    std::vector<TextPosition> places;
    for (std::uint64_t i = 0; i < lines.size(); ++i) {
        for (std::size_t at = lines[i].find("(ab)"); at != std::string::npos;
             at = lines[i].find("(ab)", at + 1))
            places.push_back({i, at});
    }
    QVERIFY(places.size() >= 3);
    Memo().MoveCaret({}, false);
    FindText(QStringLiteral("(ab)"), false);
    QCOMPARE(Memo().Anchor(), places[0]);
    QCOMPARE(SelectedText(), QStringLiteral("(ab)"));
    Press(Qt::Key_F3);
    QCOMPARE(Memo().Anchor(), places[1]);
    Press(Qt::Key_F3);
    QCOMPARE(Memo().Anchor(), places[2]);
    Press(Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(Memo().Anchor(), places[1]);
    QCOMPARE(Memo().Caret(), (TextPosition{places[1].line, places[1].offset + 4}));
    QVERIFY(CaretLineInView());
}

void TestGoToFind::aFirstShiftF3FindsBackward()
{
    // With no query yet, Shift+F3 asks for one and finds the previous match, as it does later.
    List(5);
    const std::vector<std::string> lines = ReferenceLines(5);
    std::uint64_t last = 0;
    for (std::uint64_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("(ab)") != std::string::npos)
            last = i;
    }
    Memo().MoveCaret({Memo().Lines()->Count() - 1, 0}, false);
    QObject watching; // a message instead of the match ends the test rather than hanging it
    WhenShown<QMessageBox>(
        [this](QMessageBox& box) {
            m_told = box.text();
            box.accept();
        },
        nullptr, &watching);
    WhenShown<FindTextDialog>([](FindTextDialog& dialog) {
        dialog.WrapBox()->setChecked(false);
        Enter(*dialog.Field(), QStringLiteral("(ab)"));
    });
    Press(Qt::Key_F3, Qt::ShiftModifier);
    QVERIFY2(m_told.isEmpty(), qPrintable(m_told));
    QCOMPARE(Memo().Anchor(), (TextPosition{last, lines[last].rfind("(ab)")}));
    QCOMPARE(SelectedText(), QStringLiteral("(ab)"));
}

void TestGoToFind::wrapsPastTheEndOnlyWhenAsked()
{
    List(5);
    const std::string first = ReferenceLines(5)[0]; // "(((((ab)c)d)e)" and the like
    const QString needle = Latin1(first.substr(0, 4));
    const std::uint64_t last = Memo().Lines()->Count() - 1;
    Memo().MoveCaret({last, 0}, false);
    WhenShown<QMessageBox>([this](QMessageBox& box) {
        m_told = box.text();
        box.accept();
    });
    FindText(needle, false);
    QVERIFY2(m_told.contains(QStringLiteral("не найден до конца")), qPrintable(m_told));
    QCOMPARE(Memo().Caret(), (TextPosition{last, 0}));

    // The wrap is shown as a tooltip, and told to screen readers as a note of the window;
    // a find that does not wrap tells nothing.
    QStringList notes;
    QObject::connect(&ReaderNote::In(*Form1), &ReaderNote::told,
                     [&notes](const QString& text) { notes << text; });
    FindText(needle, true);
    QCOMPARE(Memo().Anchor(), (TextPosition{0, 0}));
    QCOMPARE(SelectedText(), needle);
    QVERIFY(Commands().LastQuery().wrap);
    QCOMPARE(notes, QStringList{QStringLiteral("Поиск продолжен с начала листинга.")});
    Memo().MoveCaret({0, 0}, false);
    FindText(needle, true);
    QCOMPARE(notes.size(), 1);
}

void TestGoToFind::aScreenReaderHearsOnlyWhereItEnded_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<quint64>("from");       // the caret's line before
    QTest::addColumn<QStringList>("before"); // commands done before, unheard
    QTest::addColumn<QString>("command");    // "find", "next", "previous" or "go N"
    const QString deep = Latin1(ListingIndex(25).Line(77'777'777'777));
    QTest::newRow("find from the caret") << 5 << "(ab)" << quint64{0} << QStringList{} << "find";
    QTest::newRow("F3 from a match") << 5 << "(ab)" << quint64{0} << QStringList{"find"} << "next";
    QTest::newRow("Shift+F3 from a match")
        << 5 << "(ab)" << quint64{0} << QStringList{"find", "next"} << "previous";
    QTest::newRow("a line far out of sight")
        << 25 << deep << quint64{77'777'777'778} << QStringList{} << "find";
    QTest::newRow("go to a line") << 5 << "" << quint64{0} << QStringList{} << "go 12";
    QTest::newRow("go to a line from a match")
        << 5 << "(ab)" << quint64{0} << QStringList{"find"} << "go 12";
}

// A match is selected, or a line gone to, in one move as a screen reader hears it: the
// selection where it ended (when there is one or was one), then the caret there, once each;
// nothing of the way there. From a dialog, it is told once the listing has the focus again.
void TestGoToFind::aScreenReaderHearsOnlyWhereItEnded()
{
    QFETCH(int, count);
    QFETCH(QString, needle);
    QFETCH(quint64, from);
    QFETCH(QStringList, before);
    QFETCH(QString, command);
    List(count);
    Memo().MoveCaret({from, 0}, false);
    const auto run = [&](const QString& step) {
        if (step == QLatin1String("find"))
            FindText(needle, true);
        else if (step == QLatin1String("next"))
            Press(Qt::Key_F3);
        else if (step == QLatin1String("previous"))
            Press(Qt::Key_F3, Qt::ShiftModifier);
        else
            GoTo(step.section(u' ', 1).toULongLong());
    };
    for (const QString& step : before)
        run(step);
    const bool hadSelection = Memo().HasSelection();
    const TextPosition wasAt = Memo().Caret();

    QStringList heard;
    const HeardEvents reader(Memo(), [&heard](const QAccessibleEvent& event) {
        if (const QString move = CaretOrSelection(event); !move.isEmpty())
            heard << move;
    });
    run(command);
    // The window is active again, as a window manager makes it once the dialog is gone, and
    // the listing has the focus: after its focus event the reader hears where the caret is.
    Form1->activateWindow();
    WAIT_VERIFY(Form1->isActiveWindow() && Memo().hasFocus());
    WAIT_VERIFY2(!heard.isEmpty() && heard.last().startsWith(QLatin1String("caret")),
                 qPrintable(heard.join(u'|')));
    QVERIFY(Memo().Caret() != wasAt);

    QAccessibleTextInterface* text =
        QAccessible::queryAccessibleInterface(&Memo())->textInterface();
    const int caret = text->cursorPosition();
    int start = caret;
    int end = caret;
    if (text->selectionCount() > 0)
        text->selection(0, &start, &end);
    QStringList expected;
    if (hadSelection || start != end)
        expected << QStringLiteral("selection %1-%2 caret %3").arg(start).arg(end).arg(caret);
    expected << QStringLiteral("caret %1").arg(caret);
    QCOMPARE(heard.join(u'|'), expected.join(u'|'));
    // And what the reader reads there is the match, or the line.
    if (command.startsWith(QLatin1String("go"))) {
        QVERIFY(!Memo().HasSelection());
        int lineStart = -1;
        int lineEnd = -1;
        const QString line =
            text->textAtOffset(caret, QAccessible::LineBoundary, &lineStart, &lineEnd);
        QCOMPARE(lineStart, caret);
        QCOMPARE(line, Latin1(Memo().Lines()->Line(Memo().Caret().line)));
    } else {
        QCOMPARE(text->text(start, end), needle);
        QCOMPARE(caret, end);
    }
}

void TestGoToFind::notFoundIsSaid()
{
    List(5);
    Memo().MoveCaret({4, 1}, false);
    WhenShown<QMessageBox>([this](QMessageBox& box) {
        m_told = box.text();
        box.accept();
    });
    FindText(QStringLiteral("ba"), true);
    QCOMPARE(m_told, QStringLiteral("Текст «ba» не найден."));
    QCOMPARE(Memo().Caret(), (TextPosition{4, 1}));
}

void TestGoToFind::aTextTheEncodingCannotHoldIsRefused()
{
    List(5);
    const Refused refused =
        EnterRefused<FindTextDialog>(QStringLiteral("ab☺"), [this] { Commands().AskAndFind(); });
    QVERIFY(refused.stayedOpen);
    QVERIFY2(refused.refusal.contains(QStringLiteral("«☺»")), qPrintable(refused.refusal));
    QVERIFY(refused.refusal.contains(QStringLiteral("Windows-1251")));
    QCOMPARE(refused.toldReaders, refused.refusal);
    QVERIFY(Commands().LastQuery().text.isEmpty());

    // Cyrillic is held, so it is searched for: the report line has it.
    Memo().MoveCaret({}, false);
    FindText(QStringLiteral("работы"), false);
    QCOMPARE(Memo().Anchor(), (TextPosition{Memo().Lines()->Count() - 1, 6}));
    QCOMPARE(SelectedText(), QStringLiteral("работы"));

    QString why;
    QCOMPARE(ListingBytes(QStringLiteral("a😀b"), 5, &why), std::nullopt);
    QVERIFY2(why.contains(QStringLiteral("«😀»")), qPrintable(why));
}

void TestGoToFind::aLineCopiedFromTheListingIsFoundWhateverItsBytes()
{
    // From 56 letters on every line holds 0x98, the code page's byte with no character, which
    // the listing shows and copies as U+FFFD: a line copied from it is found all the same.
    // (A run so long is stopped: its first thousand lines.)
    ListPart(60, 1000);
    const std::uint64_t line = 7;
    Memo().MoveCaret({line, 0}, false);
    Memo().MoveCaret({line, Memo().Lines()->Line(line).size()}, true);
    const QString copied = SelectedText();
    QVERIFY2(copied.contains(QChar(ReplacementChar)), qPrintable(copied));
    Memo().MoveCaret({}, false);
    FindText(copied, false);
    QCOMPARE(Memo().Anchor(), (TextPosition{line, 0}));
    QCOMPARE(SelectedText(), copied);
    // As is a part of a line around it.
    Memo().MoveCaret({}, false);
    const QString part = copied.mid(copied.indexOf(QChar(ReplacementChar)) - 3, 6);
    FindText(part, false);
    QCOMPARE(SelectedText(), part);

    // From 160 letters on byte 0 is shown as U+FFFD too: a text with one is refused, and
    // says why; a query made before is made again for the new listing, and refused there.
    ListPart(160, 1000);
    m_told.clear();
    WhenShown<QMessageBox>([this](QMessageBox& box) {
        m_told = box.text();
        box.accept();
    });
    Commands().FindAgain(SearchDirection::Forward);
    QVERIFY2(m_told.contains(QStringLiteral("и за байт 0x98, и за байт 0x00")), qPrintable(m_told));
    QString why;
    QCOMPARE(ListingBytes(part, 160, &why), std::nullopt);
    QCOMPARE(why, m_told);
    QCOMPARE(ListingBytes(part, 159)->size(), 6u);
}

void TestGoToFind::aLongSearchShowsProgressAndCancels()
{
    // At N = 25 the text is tens of terabytes: from the top, a text that stands only in the
    // last line is searched for long.
    List(25);
    Memo().MoveCaret({5, 0}, false);
    bool seen = false;
    bool another = false;
    QObject watching;
    WhenShown<QProgressDialog>(
        [&](QProgressDialog& dialog) {
            const auto reject = [](QDialog& other) { other.reject(); };
            WhenShown<GoToLineDialog>(reject, &another, &watching);
            WhenShown<FindTextDialog>(reject, &another, &watching);
            // The listing is read meanwhile: no other command starts, and Go does nothing.
            QTest::keyClick(Form1->Memo1, Qt::Key_G, Qt::ControlModifier);
            Commands().GoToLine();
            Commands().AskAndFind();
            QTest::mouseClick(Form1->Button1, Qt::LeftButton);
            QVERIFY(!Form1->Running());
            QTest::keyClick(&dialog, Qt::Key_Escape);
        },
        &seen);
    FindText(InLastLineOnly(25), true);
    QVERIFY(seen);
    QVERIFY(!another);
    QVERIFY(!Commands().Searching());
    QCOMPARE(Memo().Caret(), (TextPosition{5, 0}));
    QVERIFY(Form1->isVisible());
}

void TestGoToFind::aLongTextLeavesTheDialogsOnTheScreen_data()
{
    QTest::addColumn<QChar>("letter");
    QTest::newRow("a narrow letter") << QChar(u'a');
    QTest::newRow("a wide letter") << QChar(u'm');
}

void TestGoToFind::aLongTextLeavesTheDialogsOnTheScreen()
{
    // A long text (lines of large counts are hundreds of characters) is named in the search's
    // progress and in the message after it: both stay within the screen, Cancel and the whole
    // message in sight, however wide its letters.
    QFETCH(QChar, letter);
    List(25);
    Memo().MoveCaret({5, 0}, false);
    const QString letters(300, letter); // in no line: each letter stands once in each
    bool fits = false;
    QString sizes;
    WhenShown<QProgressDialog>([&](QProgressDialog& dialog) {
        const QRect screen = dialog.screen()->availableGeometry();
        QPushButton* cancel = dialog.findChild<QPushButton*>();
        fits = cancel != nullptr && dialog.frameGeometry().width() <= screen.width() &&
               screen.contains(cancel->mapToGlobal(cancel->rect().center()));
        sizes = QStringLiteral("dialog %1 wide on a screen %2 wide")
                    .arg(dialog.frameGeometry().width())
                    .arg(screen.width());
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    FindText(letters, true);
    QVERIFY2(fits, qPrintable(sizes));

    // A letter past the count's is only looked for in the report line: not found at once.
    bool readable = false;
    WhenShown<QMessageBox>([&](QMessageBox& box) {
        const QLabel* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QStringList words = box.text().split(u' ');
        readable = label != nullptr;
        for (const QString& word : words)
            readable = readable && label->fontMetrics().horizontalAdvance(word) <= label->width();
        m_told = box.text();
        box.accept();
    });
    FindText(letters + u'z', true);
    QVERIFY2(readable, qPrintable(m_told));
    QVERIFY2(m_told.startsWith(QStringLiteral("Текст «") + QString(4, letter)), qPrintable(m_told));
}

void TestGoToFind::aCloseDuringASearchStopsItFirst()
{
    List(25);
    bool seen = false;
    bool searchingAtClose = false;
    WhenShown<QProgressDialog>(
        [&](QProgressDialog&) {
            searchingAtClose = Commands().Searching();
            Form1->close();
        },
        &seen);
    FindText(InLastLineOnly(25), true);
    QVERIFY(seen);
    QVERIFY(searchingAtClose);
    QVERIFY(!Commands().Searching());
    QVERIFY(!Form1->isVisible());
}

void TestGoToFind::nothingToGoToOrFindIsRefused()
{
    // An empty listing: no dialog comes up.
    bool seen = false;
    QObject watching; // the watch ends with the test, as no dialog comes
    WhenShown<QDialog>([](QDialog& dialog) { dialog.reject(); }, &seen, &watching);
    Commands().GoToLine();
    Commands().AskAndFind();
    QTest::qWait(50);
    QVERIFY(!seen);
}

void TestGoToFind::duringARunBothAreRefused()
{
    // A run changes the listing: neither command opens its dialog while it goes.
    FakePrompter prompter;
    Form1->SaveDialog1->SetPrompter(&prompter);
    List(5);
    Form1->CSpinEdit1->SetValue(22);
    bool seen = false;
    bool tried = false;
    QObject watching; // the watch ends with the test, as no dialog comes
    WhenShown<QDialog>([](QDialog& dialog) { dialog.reject(); }, &seen, &watching);
    QTimer::singleShot(100, Form1, [&] {
        QVERIFY(Form1->Running());
        Commands().GoToLine();
        Commands().AskAndFind();
        Commands().FindAgain(SearchDirection::Forward);
        tried = true;
        Form1->Button1Click(Form1->Button1); // stops the run
    });
    Form1->Button1Click(Form1->Button1);
    QVERIFY(tried);
    QVERIFY(!seen);
    QCOMPARE(prompter.prompts, 1);
    Form1->SaveDialog1->SetPrompter(nullptr);
}

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    Application->Initialize();
    TestGoToFind test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_gotofind.moc"
