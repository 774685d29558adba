// What a screen reader gets from the memo, driven through its QAccessibleInterface as an
// assistive technology drives it: a small listing, and a computed one of 40 million lines.
#include "MemoFixtures.h"
#include "TMemo.h"
#include "TextBoundaries.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QTest>

namespace {

// The listing of N = 4 and its report line.
const char* const Four[] = {"(abcd)",     "((ab)cd)",
                            "(a(bcd))",   "(a((bc)d))",
                            "(a(b(cd)))", "((abc)d)",
                            "(((ab)c)d)", "((a(bc))d)",
                            "(ab(cd))",   "\xC2\xF0\xE5\xEC\xFF \xF0\xE0\xE1\xEE\xF2\xFB: 0:0:0.0"};
const QString FourText = QStringLiteral("(abcd)\n((ab)cd)\n(a(bcd))\n(a((bc)d))\n(a(b(cd)))\n"
                                        "((abc)d)\n(((ab)c)d)\n((a(bc))d)\n(ab(cd))\n"
                                        "Время работы: 0:0:0.0");

// The event pass at the end lets work the memo has posted run before a test reads the text.
void AddFour(TMemo& memo)
{
    for (const char* line : Four)
        memo.Lines()->Add(line);
    QCoreApplication::processEvents();
}

// The interface belongs to Qt's accessibility cache, so callers must not delete it.
QAccessibleTextInterface* TextOf(TMemo& memo)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&memo);
    return iface ? iface->textInterface() : nullptr;
}

// A piece of text with its offsets; end is one past the last character. Both numbers are unset
// until textAtOffset fills them.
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

// Each test makes its own TMemo, apart from sentencesAndWordsInProse, which calls the boundary
// functions directly on a string. Expected offsets count characters from the start of the exposed
// text, with one for each line break.
class TestMemoAccess : public QObject {
    Q_OBJECT
private slots:
    void roleNameAndStates();
    void smallListingReadsWhole();
    void boundaries_data();
    void boundaries();
    void sentencesAndWordsInProse();
    void caretAndSelectionBothWays();
    void geometryMatchesOffsets();
    void hugeListingIsReadThroughABoundedWindow();
    void windowFollowsTheCaretWithConsistentOffsets();
    void eventsFollowTheListingAtABoundedRate();
    void eventsTellInsertsAndCaretMoves();
};

void TestMemoAccess::roleNameAndStates()
{
    TMemo memo;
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
    // Without this interface a reader has no way to ask for a change of the text.
    QVERIFY(!iface->editableTextInterface());
    // An empty memo still answers: zero characters and a caret at 0, not -1.
    QCOMPARE(iface->textInterface()->characterCount(), 0);
    QCOMPARE(iface->textInterface()->cursorPosition(), 0);
}

void TestMemoAccess::smallListingReadsWhole()
{
    TMemo memo;
    QVERIFY(ShowMemo(memo));
    AddFour(memo);
    QAccessibleTextInterface* text = TextOf(memo);
    QCOMPARE(text->characterCount(), FourText.size());
    QCOMPARE(text->text(0, text->characterCount()), FourText);
    // The end offset is exclusive: 7 to 15 are the eight characters of the second line, and its
    // line break at 15 stays out.
    QCOMPARE(text->text(7, 15), QStringLiteral("((ab)cd)"));
    // The caret is after the newest line, at the end.
    QCOMPARE(text->cursorPosition(), FourText.size());
    QCOMPARE(text->selectionCount(), 0);
}

// What a reader gets for each kind of boundary at the first, an inner and the last offset
// of the listing of N = 4, at its end, and past both ends.
void TestMemoAccess::boundaries_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("ask"); // at, before or after
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    const int size = int(FourText.size()); // 108; the report line starts at 87
    const QString report = QStringLiteral("Время работы: 0:0:0.0");
    struct Row {
        QAccessible::TextBoundaryType type;
        const char* ask;
        int offset;
        QString text;
        int start;
        int end;
    };
    // Builds a row that expects no answer: an empty text, with both offsets at -1.
    const auto none = [](QAccessible::TextBoundaryType type, const char* ask, int offset) {
        return Row{type, ask, offset, QString(), -1, -1};
    };
    const QAccessible::TextBoundaryType C = QAccessible::CharBoundary;
    const QAccessible::TextBoundaryType W = QAccessible::WordBoundary;
    const QAccessible::TextBoundaryType S = QAccessible::SentenceBoundary;
    const QAccessible::TextBoundaryType L = QAccessible::LineBoundary;
    const QAccessible::TextBoundaryType P = QAccessible::ParagraphBoundary;
    // The end of the text is a special offset. There is no character at 108, but asking for the
    // word, sentence or line there gives the last one. A line break belongs to the line it ends:
    // offset 6 still gives "(abcd)", and offset 7 gives the next line. "Before" and "after" count
    // from the whole piece around the offset, so the line before offset 2 does not exist, as 2 is
    // in the first line.
    const Row rows[] = {
        {C, "at", 0, "(", 0, 1},
        {C, "at", 50, "b", 50, 51},
        {C, "at", size - 1, "0", size - 1, size},
        none(C, "at", size),
        none(C, "at", -1),
        none(C, "at", size + 1),
        none(C, "before", 0),
        {C, "before", size, "0", size - 1, size},
        {C, "after", 0, "a", 1, 2},
        none(C, "after", size - 1),
        none(C, "after", -1),
        // Words: runs of letters and digits, and what lies between them on a line.
        {W, "at", 0, "(", 0, 1},
        {W, "at", 1, "abcd", 1, 5},
        {W, "at", 6, "\n", 6, 7},
        {W, "at", 7, "((", 7, 9},
        {W, "at", 89, "Время", 87, 92},
        {W, "at", 99, ": ", 99, 101},
        {W, "at", size - 1, "0", size - 1, size},
        {W, "at", size, "0", size - 1, size},
        none(W, "at", -1),
        none(W, "at", size + 1),
        none(W, "before", 0),
        {W, "before", 1, "(", 0, 1},
        {W, "before", 87, "\n", 86, 87},
        none(W, "before", size + 1),
        {W, "after", 0, "abcd", 1, 5},
        none(W, "after", size - 1),
        none(W, "after", size),
        none(W, "after", -1),
        // Sentences: each line with its line break; "0.0" ends none.
        {S, "at", 0, "(abcd)\n", 0, 7},
        {S, "at", 50, "((abc)d)\n", 47, 56},
        {S, "at", size - 1, report, 87, size},
        {S, "at", size, report, 87, size},
        none(S, "at", -1),
        none(S, "at", size + 1),
        none(S, "before", 0),
        {S, "before", 7, "(abcd)\n", 0, 7},
        {S, "after", 0, "((ab)cd)\n", 7, 16},
        none(S, "after", 100),
        none(S, "after", -1),
        // Lines, without their line break; a paragraph is a line.
        {L, "at", 0, "(abcd)", 0, 6},
        {L, "at", 3, "(abcd)", 0, 6},
        {L, "at", 6, "(abcd)", 0, 6},
        {L, "at", 7, "((ab)cd)", 7, 15},
        {L, "at", 90, report, 87, size},
        {L, "at", size, report, 87, size},
        none(L, "at", -1),
        none(L, "at", size + 1),
        none(L, "before", 0),
        none(L, "before", 2),
        {L, "before", 9, "(abcd)", 0, 6},
        {L, "before", size, "(ab(cd))", 78, 86},
        none(L, "before", size + 1),
        {L, "after", 3, "((ab)cd)", 7, 15},
        none(L, "after", size - 1),
        none(L, "after", -1),
        {P, "at", 0, "(abcd)", 0, 6},
        {P, "at", size, report, 87, size},
        none(P, "at", size + 1),
        {P, "after", 0, "((ab)cd)", 7, 15},
        none(P, "before", -1),
    };
    // Indexed by the numeric value of the boundary type, so the order must follow Qt's
    // enumeration, where paragraph comes before line.
    const char* const names[] = {"char", "word", "sentence", "paragraph", "line"};
    for (const Row& row : rows) {
        // The tag is made from the question itself, for example "word at 89", so a failing row
        // names its case. The type is stored as an int, and boundaries() casts it back.
        QTest::addRow("%s %s %d", names[row.type], row.ask, row.offset)
            << int(row.type) << QString::fromLatin1(row.ask) << row.offset << row.text << row.start
            << row.end;
    }
}

void TestMemoAccess::boundaries()
{
    QFETCH(int, type);
    QFETCH(QString, ask);
    QFETCH(int, offset);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);
    TMemo memo;
    AddFour(memo);
    QAccessibleTextInterface* iface = TextOf(memo);
    QCOMPARE(iface->characterCount(), FourText.size());
    const auto boundary = static_cast<QAccessible::TextBoundaryType>(type);
    // Neither an offset nor the -1 of an empty answer, so a call that leaves its outputs untouched
    // is noticed.
    int gotStart = -2;
    int gotEnd = -2;
    QString got;
    if (ask == u"at")
        got = iface->textAtOffset(offset, boundary, &gotStart, &gotEnd);
    else if (ask == u"before")
        got = iface->textBeforeOffset(offset, boundary, &gotStart, &gotEnd);
    else
        got = iface->textAfterOffset(offset, boundary, &gotStart, &gotEnd);
    QCOMPARE(got, text);
    QCOMPARE(gotStart, start);
    QCOMPARE(gotEnd, end);
}

// Sentences and words where the text has them: a sentence ends over its spaces.
void TestMemoAccess::sentencesAndWordsInProse()
{
    // Offsets for the checks below: "Two!" starts at 5, "Three" at 11, "0.5" at 17, the line break
    // is at 20 and "x" at 21.
    const QString prose = QStringLiteral("One. Two!  Three 0.5\nx");
    // Gives "-" when there is no span, which differs from an empty span.
    const auto at = [&](int offset, QAccessible::TextBoundaryType type) {
        const std::optional<TextSpan> span = SpanAt(prose, offset, type);
        return span ? prose.mid(span->start, span->end - span->start) : QStringLiteral("-");
    };
    QCOMPARE(at(0, QAccessible::SentenceBoundary), QStringLiteral("One. "));
    // Offset 4 is the space after "One.", which still belongs to the first sentence.
    QCOMPARE(at(4, QAccessible::SentenceBoundary), QStringLiteral("One. "));
    QCOMPARE(at(5, QAccessible::SentenceBoundary), QStringLiteral("Two!  "));
    // The point inside 0.5 has no space after it and ends nothing; the line break does, and is
    // part of the sentence.
    QCOMPARE(at(12, QAccessible::SentenceBoundary), QStringLiteral("Three 0.5\n"));
    QCOMPARE(at(21, QAccessible::SentenceBoundary), QStringLiteral("x"));
    // A number with a point is three pieces for the word boundary: "0", "." and "5".
    QCOMPARE(at(17, QAccessible::WordBoundary), QStringLiteral("0"));
    QCOMPARE(at(18, QAccessible::WordBoundary), QStringLiteral("."));
    // Offset 12 is inside the third sentence, so the next one starts at 21. From there nothing
    // follows.
    const std::optional<TextSpan> after = SpanAfter(prose, 12, QAccessible::SentenceBoundary);
    QVERIFY(after);
    QCOMPARE(after->start, 21);
    QVERIFY(!SpanAfter(prose, 21, QAccessible::SentenceBoundary));
    // In an empty text there is no character at 0, yet a word request gives the empty span 0 to 0.
    // This matches the answers at the end of a longer text.
    QVERIFY(!SpanAt(QString(), 0, QAccessible::CharBoundary));
    const std::optional<TextSpan> empty = SpanAt(QString(), 0, QAccessible::WordBoundary);
    QVERIFY(empty && empty->start == 0 && empty->end == 0);
}

void TestMemoAccess::caretAndSelectionBothWays()
{
    TMemo memo;
    QVERIFY(ShowMemo(memo));
    AddFour(memo);
    QAccessibleTextInterface* text = TextOf(memo);

    // The memo moves, the reader sees it.
    memo.MoveCaret({1, 2}, false);
    // The second line starts at 7, so column 2 is offset 9.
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
    // The first argument is the index of the selection, and the memo has at most one here. The
    // other two are the start and the exclusive end.
    text->setSelection(0, 7, 15);
    QCOMPARE(memo.SelectedText(), QStringLiteral("((ab)cd)"));
    text->removeSelection(0);
    QVERIFY(!memo.HasSelection());
    text->addSelection(0, 6);
    QCOMPARE(memo.SelectedText(), QStringLiteral("(abcd)"));
}

void TestMemoAccess::geometryMatchesOffsets()
{
    TMemo memo;
    QVERIFY(ShowMemo(memo));
    AddFour(memo);
    QAccessibleTextInterface* text = TextOf(memo);
    // The offsets lie in the first three lines, and none is a line break.
    for (int offset : {0, 3, 9, 20}) {
        const QRect rect = text->characterRect(offset);
        QVERIFY2(!rect.isEmpty(), qPrintable(QString::number(offset)));
        // The point is a quarter of the width left of the centre, well inside the left half of the
        // character. A hit test that rounds to the nearest gap between characters gives the same
        // offset there as one that takes the whole cell.
        QCOMPARE(text->offsetAtPoint(rect.center() - QPoint(rect.width() / 4, 0)), offset);
    }
    // A point outside the memo has no offset.
    QCOMPARE(text->offsetAtPoint(memo.mapToGlobal(QPoint(-50, -50))), -1);
}

void TestMemoAccess::hugeListingIsReadThroughABoundedWindow()
{
    // Declared before the memo, so it outlives it: the memo is handed only a pointer.
    const CountingSource huge(40'000'000);
    TMemo memo;
    QVERIFY(ShowMemo(memo));
    memo.Lines()->Attach(&huge);
    QAccessibleTextInterface* text = TextOf(memo);
    // The count covers the window, not the listing, and all offsets are relative to the window's
    // start.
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
    // The caret is at the end of the listing, which is also the end of the window.
    QCOMPARE(text->cursorPosition(), count);
    QCOMPARE(At(text, count, QAccessible::LineBoundary).text, QStringLiteral("line 39999999"));
    memo.Lines()->Attach(nullptr);
}

void TestMemoAccess::windowFollowsTheCaretWithConsistentOffsets()
{
    const CountingSource huge(40'000'000);
    TMemo memo;
    QVERIFY(ShowMemo(memo));
    memo.Lines()->Attach(&huge);
    QAccessibleTextInterface* text = TextOf(memo);

    // The caret goes far from the lines in sight: the window goes with it.
    memo.MoveCaret({20'000'000, 3}, false);
    const int caret = text->cursorPosition();
    const Span line = At(text, caret, QAccessible::LineBoundary);
    QCOMPARE(line.text, QStringLiteral("line 20000000"));
    // The offset itself depends on where the window starts. The distance from the start of the
    // line does not, and has to equal the column.
    QCOMPARE(caret - line.start, 3);
    QVERIFY(static_cast<std::uint64_t>(text->characterCount()) <= MemoTextWindow::MaxBytes);

    // Every offset names the position it came from, and back.
    const MemoTextWindow& window = memo.AccessNotifier().Window();
    for (TextPosition p : {window.start, TextPosition{20'000'000, 0}, TextPosition{20'000'000, 13},
                           TextPosition{20'000'010, 4}, window.end}) {
        const std::uint64_t offset = window.OffsetOf(huge, p);
        QCOMPARE(window.PositionOf(huge, offset), p);
    }
    // The line the reader moves to is the line the memo's caret is on.
    text->setCursorPosition(At(text, caret, QAccessible::LineBoundary).end + 1);
    QCOMPARE(memo.Caret(), (TextPosition{20'000'001, 0}));
    // The caret offset is asked for again, because the window may have moved with the caret and
    // the old number would then mean another place.
    QCOMPARE(At(text, text->cursorPosition(), QAccessible::LineBoundary).text,
             QStringLiteral("line 20000001"));
    memo.Lines()->Attach(nullptr);
}

// Lines arrive as a run adds them, an event pass after every few: the text events stay at
// about four a second however fast the lines come.
void TestMemoAccess::eventsFollowTheListingAtABoundedRate()
{
    TMemo memo;
    QVERIFY(ShowMemo(memo));
    int textEvents = 0;
    int otherEvents = 0;
    // The sink holds references to the counters, which are destroyed before the memo. It has to be
    // removed before the test ends, or a late event would write to dead variables.
    memo.AccessNotifier().SetEventSink([&](QAccessibleEvent& event) {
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
    // Long enough for several announcements, with 100 lines added before each event pass.
    while (clock.elapsed() < 1200) {
        for (int i = 0; i < 100; ++i)
            memo.Lines()->Add("((ab)c)");
        QCoreApplication::processEvents();
        ++passes;
    }
    QTest::qWait(2 * MemoAccessNotifier::MinIntervalMs); // the last state is told too
    // Read after the wait, so the bound also covers the announcements made during it.
    const double seconds = static_cast<double>(clock.elapsed()) / 1000;
    // Each announcement is at most a removal, an insertion and a caret move.
    const double announcements = seconds * 1000 / MemoAccessNotifier::MinIntervalMs + 2;
    // With only a few passes the bound would hold even without a limit on the rate, and the test
    // would prove nothing.
    QVERIFY2(passes > 20, qPrintable(QString::number(passes)));
    QVERIFY2(textEvents <= 2 * announcements, qPrintable(QString::number(textEvents)));
    QVERIFY2(otherEvents <= announcements, qPrintable(QString::number(otherEvents)));
    // After the last one, the reader's text is the listing's end.
    QAccessibleTextInterface* text = TextOf(memo);
    // Events may be skipped, but the text must not be: however few were sent, the reader ends with
    // the newest lines and the caret after them.
    QCOMPARE(text->cursorPosition(), text->characterCount());
    QVERIFY(text->text(0, text->characterCount()).endsWith(QStringLiteral("((ab)c)\n((ab)c)")));
    memo.AccessNotifier().SetEventSink({});
}

void TestMemoAccess::eventsTellInsertsAndCaretMoves()
{
    TMemo memo;
    QVERIFY(ShowMemo(memo));
    QStringList seen;
    // Writes each event down as a short text in order of arrival, so the checks can compare order
    // and content together. The event type decides which class the cast may use.
    memo.AccessNotifier().SetEventSink([&](QAccessibleEvent& event) {
        switch (event.type()) {
        case QAccessible::TextInserted: {
            const auto& e = static_cast<QAccessibleTextInsertEvent&>(event);
            seen << QStringLiteral("insert %1 %2").arg(e.changePosition()).arg(e.textInserted());
            break;
        }
        case QAccessible::TextRemoved:
            seen << QStringLiteral("remove %1")
                        .arg(static_cast<QAccessibleTextRemoveEvent&>(event).textRemoved());
            break;
        case QAccessible::TextUpdated:
            seen << QStringLiteral("update");
            break;
        case QAccessible::TextCaretMoved:
            seen << QStringLiteral("caret %1")
                        .arg(static_cast<QAccessibleTextCursorEvent&>(event).cursorPosition());
            break;
        case QAccessible::TextSelectionChanged:
            seen << QStringLiteral("selection");
            break;
        default:
            break;
        }
    });
    memo.Lines()->Add("(ab)");
    memo.Lines()->Add("cd");
    QCoreApplication::processEvents();
    // Both lines were added before the event pass, so they are told as one insertion. Its text has
    // 4 + 1 + 2 = 7 characters, which puts the caret at 7.
    QCOMPARE(seen, (QStringList{QStringLiteral("insert 0 (ab)\ncd"), QStringLiteral("caret 7")}));

    seen.clear();
    memo.MoveCaret({0, 1}, false);
    // A caret move is told within the call, with no event pass or wait.
    QCOMPARE(seen, QStringList{QStringLiteral("caret 1")});
    seen.clear();
    // With true the caret takes the selection along; this is told as a selection change alone,
    // with no caret event beside it.
    memo.MoveCaret({1, 1}, true);
    QCOMPARE(seen, QStringList{QStringLiteral("selection")});

    // Clear: the old text goes at once; other lines replace it.
    seen.clear();
    memo.Lines()->Clear();
    // value(0) gives an empty string if nothing was recorded, so the check fails cleanly where an
    // index would run past the end.
    QCOMPARE(seen.value(0), QStringLiteral("remove (ab)\ncd"));
    memo.Lines()->Add("ef");
    // Unlike the removal, the new line may be held back by the rate limit, so two intervals are
    // allowed for it.
    QTest::qWait(2 * MemoAccessNotifier::MinIntervalMs);
    // Searches the whole list, since the removal and a caret event can be in it as well.
    QVERIFY2(seen.contains(QStringLiteral("insert 0 ef")), qPrintable(seen.join(u'|')));
    // The list is destroyed before the memo, so the sink that refers to it is removed here.
    memo.AccessNotifier().SetEventSink({});
}

// Creates a full QApplication, which the memo needs as a widget.
QTEST_MAIN(TestMemoAccess)
#include "tst_memoaccess.moc"
