// What a screen reader gets from the memo, driven through its QAccessibleInterface as an
// assistive technology drives it: a small listing, and a computed one of 40 million lines.
#include "tests/memo/MemoFixtures.h"
#include "tests/support/Waits.h"
#include "toolkit/memo/TMemo.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QTest>

using namespace combinations;
using namespace combinations::detail;

namespace {

struct Span {
    QString text;
    int start;
    int end;
};

Span At(QAccessibleTextInterface* text, int offset, QAccessible::TextBoundaryType type)
{
    Span s;
    s.text = text->textAtOffset(offset, type, &s.start, &s.end);
    return s;
}

} // namespace

class TestMemoAccess : public QObject {
    Q_OBJECT
private slots:
    void roleNameAndStates();
    void smallListingReadsWhole();
    void caretAndSelectionBothWays();
    void geometryMatchesOffsets();
    void hugeListingIsReadThroughABoundedWindow();
    void windowFollowsTheCaretWithConsistentOffsets();
    void eventsFollowTheListingAtABoundedRate();
    void eventsTellInsertsAndCaretMoves();
};

void TestMemoAccess::roleNameAndStates()
{
    StoredMemo memo;
    memo.setAccessibleName(QStringLiteral("Комбинации"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&memo);
    QVERIFY(iface);
    // As a read-only plain text widget reports itself.
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Комбинации"));
    const QAccessible::State state = iface->state();
    QVERIFY(state.readOnly);
    QVERIFY(!state.editable);
    QVERIFY(state.multiLine);
    QVERIFY(state.selectableText);
    QVERIFY(state.focusable);
    QVERIFY(iface->textInterface());
    QVERIFY(!iface->editableTextInterface());
    QCOMPARE(iface->textInterface()->characterCount(), 0);
    QCOMPARE(iface->textInterface()->cursorPosition(), 0);
}

void TestMemoAccess::smallListingReadsWhole()
{
    StoredMemo memo;
    QVERIFY(ShowMemo(memo));
    AddFour(memo);
    QAccessibleTextInterface* text = TextOf(memo);
    QCOMPARE(text->characterCount(), FourText.size());
    QCOMPARE(text->text(0, text->characterCount()), FourText);
    QCOMPARE(text->text(7, 15), QStringLiteral("((ab)cd)"));
    // The caret is after the newest line, at the end.
    QCOMPARE(text->cursorPosition(), FourText.size());
    QCOMPARE(text->selectionCount(), 0);
}

void TestMemoAccess::caretAndSelectionBothWays()
{
    StoredMemo memo;
    QVERIFY(ShowMemo(memo));
    AddFour(memo);
    QAccessibleTextInterface* text = TextOf(memo);

    // The memo moves, the reader sees it.
    memo.MoveCaret({1, 2}, false);
    QCOMPARE(text->cursorPosition(), 9);
    memo.SetSelection({0, 1}, {1, 3});
    QCOMPARE(text->selectionCount(), 1);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    QCOMPARE(start, 1);
    QCOMPARE(end, 10);
    QCOMPARE(text->cursorPosition(), 10);

    // The reader moves, the memo follows.
    text->setCursorPosition(16);
    QCOMPARE(memo.Caret(), (TextPosition{2, 0}));
    QVERIFY(!memo.HasSelection());
    text->setSelection(0, 7, 15);
    QCOMPARE(memo.SelectedText(), QStringLiteral("((ab)cd)"));
    text->removeSelection(0);
    QVERIFY(!memo.HasSelection());
    text->addSelection(0, 6);
    QCOMPARE(memo.SelectedText(), QStringLiteral("(abcd)"));
}

void TestMemoAccess::geometryMatchesOffsets()
{
    StoredMemo memo;
    QVERIFY(ShowMemo(memo));
    AddFour(memo);
    QAccessibleTextInterface* text = TextOf(memo);
    for (int offset : {0, 3, 9, 20}) {
        const QRect rect = text->characterRect(offset);
        QVERIFY2(!rect.isEmpty(), qPrintable(QString::number(offset)));
        QCOMPARE(text->offsetAtPoint(rect.center() - QPoint(rect.width() / 4, 0)), offset);
    }
    QCOMPARE(text->offsetAtPoint(memo.mapToGlobal(QPoint(-50, -50))), -1);
}

void TestMemoAccess::hugeListingIsReadThroughABoundedWindow()
{
    const CountingSource huge(40'000'000);
    TMemo memo(huge);
    QVERIFY(ShowMemo(memo));
    QAccessibleTextInterface* text = TextOf(memo);
    const int count = text->characterCount();
    QVERIFY(count > 0);
    QVERIFY(static_cast<std::uint64_t>(count) <= MemoTextWindow::MaxBytes);
    // The lines in sight and the margin above them, ending with the newest line.
    const QString all = text->text(0, count);
    QVERIFY(all.endsWith(QStringLiteral("\nline 39999999")));
    const auto rows = static_cast<std::uint64_t>(memo.VisibleRowCount());
    const std::uint64_t firstLine = 40'000'000 - rows - MemoTextWindow::MarginLines;
    QVERIFY2(all.startsWith(QStringLiteral("line %1\n").arg(firstLine)), qPrintable(all.left(20)));
    QCOMPARE(all.count(u'\n'), qsizetype(rows + MemoTextWindow::MarginLines - 1));
    QCOMPARE(text->cursorPosition(), count);
    QCOMPARE(At(text, count, QAccessible::LineBoundary).text, QStringLiteral("line 39999999"));
}

void TestMemoAccess::windowFollowsTheCaretWithConsistentOffsets()
{
    const CountingSource huge(40'000'000);
    TMemo memo(huge);
    QVERIFY(ShowMemo(memo));
    QAccessibleTextInterface* text = TextOf(memo);

    // The caret goes far from the lines in sight: the window goes with it.
    memo.MoveCaret({20'000'000, 3}, false);
    const int caret = text->cursorPosition();
    const Span line = At(text, caret, QAccessible::LineBoundary);
    QCOMPARE(line.text, QStringLiteral("line 20000000"));
    QCOMPARE(caret - line.start, 3);
    QVERIFY(static_cast<std::uint64_t>(text->characterCount()) <= MemoTextWindow::MaxBytes);

    // Every offset names the position it came from, and back.
    const MemoTextWindow& window = detail::MemoPeer::AccessNotifier(memo).Window();
    for (TextPosition p : {window.start, TextPosition{20'000'000, 0}, TextPosition{20'000'000, 13},
                           TextPosition{20'000'010, 4}, window.end}) {
        const std::uint64_t offset = window.OffsetOf(huge, p);
        QCOMPARE(window.PositionOf(huge, offset), p);
    }
    // The line the reader moves to is the line the memo's caret is on.
    text->setCursorPosition(At(text, caret, QAccessible::LineBoundary).end + 1);
    QCOMPARE(memo.Caret(), (TextPosition{20'000'001, 0}));
    QCOMPARE(At(text, text->cursorPosition(), QAccessible::LineBoundary).text,
             QStringLiteral("line 20000001"));
}

// Lines arrive as a run adds them, an event pass after every few: the first change is told
// at once, the rest once they stop coming, however long they pour in.
void TestMemoAccess::eventsFollowTheListingAtABoundedRate()
{
    StoredMemo memo;
    QVERIFY(ShowMemo(memo));
    int textEvents = 0;
    int otherEvents = 0;
    const HeardEvents heard(memo, [&](const QAccessibleEvent& event) {
        switch (event.type()) {
        case QAccessible::TextInserted:
        case QAccessible::TextRemoved:
        case QAccessible::TextUpdated:
            ++textEvents;
            break;
        default:
            ++otherEvents;
        }
    });
    QElapsedTimer clock;
    clock.start();
    int passes = 0;
    while (clock.elapsed() < 1200) {
        for (int i = 0; i < 100; ++i)
            memo.Lines()->Add("((ab)c)");
        QCoreApplication::processEvents();
        ++passes;
    }
    // The last state is told once the lines stop: a last line shows it.
    memo.Lines()->Add("(end)");
    QVERIFY2(passes > 20, qPrintable(QString::number(passes)));
    // The first lines, told at once: a change and a caret move at most.
    QVERIFY2(textEvents <= 2, qPrintable(QString::number(textEvents)));
    QVERIFY2(otherEvents <= 1, qPrintable(QString::number(otherEvents)));
    WAIT_VERIFY(textEvents > 0 && otherEvents > 1);
    QVERIFY2(textEvents <= 4, qPrintable(QString::number(textEvents)));
    QAccessibleTextInterface* text = TextOf(memo);
    const auto told = [text] { return text->text(0, text->characterCount()); };
    // After the last one, the reader's text is the listing's end.
    QCOMPARE(text->cursorPosition(), text->characterCount());
    QVERIFY(told().endsWith(QStringLiteral("((ab)c)\n((ab)c)\n(end)")));
}

void TestMemoAccess::eventsTellInsertsAndCaretMoves()
{
    StoredMemo memo;
    QVERIFY(ShowMemo(memo));
    QStringList seen;
    const HeardEvents heard(memo, [&](const QAccessibleEvent& event) {
        switch (event.type()) {
        case QAccessible::TextInserted: {
            const auto& e = static_cast<const QAccessibleTextInsertEvent&>(event);
            seen << QStringLiteral("insert %1 %2").arg(e.changePosition()).arg(e.textInserted());
            break;
        }
        case QAccessible::TextRemoved:
            seen << QStringLiteral("remove %1")
                        .arg(static_cast<const QAccessibleTextRemoveEvent&>(event).textRemoved());
            break;
        case QAccessible::TextUpdated:
            seen << QStringLiteral("update");
            break;
        default:
            if (const QString move = CaretOrSelection(event); !move.isEmpty())
                seen << move;
        }
    });
    memo.Lines()->Add("(ab)");
    memo.Lines()->Add("cd");
    QCoreApplication::processEvents();
    QCOMPARE(seen, (QStringList{QStringLiteral("insert 0 (ab)\ncd"), QStringLiteral("caret 7")}));

    seen.clear();
    memo.MoveCaret({0, 1}, false);
    QCOMPARE(seen, QStringList{QStringLiteral("caret 1")});
    seen.clear();
    // A selection is told as it is, then the caret where it ended.
    memo.MoveCaret({1, 1}, true);
    QCOMPARE(seen,
             (QStringList{QStringLiteral("selection 1-6 caret 6"), QStringLiteral("caret 6")}));
    // Selected anew in one move, far from the caret: nothing of the way there.
    seen.clear();
    memo.SelectAndShow({1, 2}, {0, 2});
    QCOMPARE(seen,
             (QStringList{QStringLiteral("selection 2-7 caret 2"), QStringLiteral("caret 2")}));
    // Deselected: the selection goes, and the caret is told where it is.
    seen.clear();
    memo.MoveCaret({1, 0}, false);
    QCOMPARE(seen,
             (QStringList{QStringLiteral("selection 5-5 caret 5"), QStringLiteral("caret 5")}));

    // Clear: the old text goes at once; other lines replace it.
    seen.clear();
    memo.Lines()->Clear();
    QCOMPARE(seen.value(0), QStringLiteral("remove (ab)\ncd"));
    memo.Lines()->Add("ef");
    WAIT_VERIFY2(seen.contains(QStringLiteral("insert 0 ef")), qPrintable(seen.join(u'|')));
}

QTEST_MAIN(TestMemoAccess)
#include "tst_memoaccess.moc"
