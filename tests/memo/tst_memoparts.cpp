// The memo's parts without a widget: row layout, selection and the screen reader's window.
#include "tests/memo/MemoFixtures.h"
#include "tests/support/StoredLines.h"
#include "toolkit/memo/MemoLayout.h"
#include "toolkit/memo/MemoSelection.h"
#include "toolkit/memo/MemoTextWindow.h"

#include <QTest>
#include <string>

using namespace combinations;
using namespace combinations::detail;

// Lets Qt Test keep a TextPosition in a data column and QFETCH read it back.
Q_DECLARE_METATYPE(TextPosition)

namespace {

// Every byte 10 px wide, rows 5 bytes wide, rows 12 px high.
MemoLayout FiveAByRow()
{
    // With each advance at 10 px, the wrap width of 50 px gives 50 / 10 = 5 bytes to a row, so in
    // these tests rows start at multiples of 5.
    AdvanceTable advance{};
    advance.fill(10);
    MemoLayout layout;
    layout.SetMetrics(advance, 12, 9);
    layout.SetWrapWidth(50);
    return layout;
}

// Lines of letters of the given lengths, into `store`.
void Fill(StoredLines& store, const QList<int>& lengths)
{
    // A length of 0 adds an empty line, which still takes one row.
    for (int n : lengths)
        store.Add(std::string(static_cast<std::size_t>(n), 'a'));
}

} // namespace

class TestMemoParts : public QObject {
    Q_OBJECT
private slots:
    void topShowingEnd_data();
    void topShowingEnd();
    void rowStartAt_data();
    void rowStartAt();
    void visibleRowsFromALaterRow();
    void selection_data();
    void selection();
    void selectionFollowsTheListing();
    void window_data();
    void window();
};

// The expected top is found by counting rows up from the end of the last line until the capacity
// is used. It may fall inside a wrapped line, and then its offset is the start of a row.
void TestMemoParts::topShowingEnd_data()
{
    QTest::addColumn<QList<int>>("lengths");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<TextPosition>("top");
    using L = QList<int>;
    QTest::newRow("fewer lines than rows: the first line") << L{3, 3, 3} << 5 << TextPosition{0, 0};
    QTest::newRow("as many lines as rows") << L{3, 3, 3} << 3 << TextPosition{0, 0};
    QTest::newRow("one line more than rows") << L{3, 3, 3, 3} << 3 << TextPosition{1, 0};
    QTest::newRow("last line of two rows takes two") << L{3, 3, 3, 7} << 3 << TextPosition{2, 0};
    // The last line takes one row of three. The 23 bytes above it wrap at 0, 5, 10, 15 and 20, and
    // the two rows left show those from 15 and 20.
    QTest::newRow("a tall line above shows its last rows")
        << L{3, 23, 3} << 3 << TextPosition{1, 15};
    QTest::newRow("a last line taller than the view shows its end")
        << L{3, 3, 23} << 2 << TextPosition{2, 15};
    QTest::newRow("an empty last line is a row") << L{3, 3, 0} << 2 << TextPosition{1, 0};
    QTest::newRow("a line that exactly fills the view") << L{3, 15} << 3 << TextPosition{1, 0};
}

void TestMemoParts::topShowingEnd()
{
    QFETCH(QList<int>, lengths);
    QFETCH(int, capacity);
    QFETCH(TextPosition, top);
    StoredLines store;
    Fill(store, lengths);
    std::string scratch;
    const MemoLayout layout = FiveAByRow();
    // Count() - 1 is the last line's index, so a listing here needs at least one line: for an
    // empty one the subtraction would wrap around.
    const TextPosition got = layout.TopShowingEnd(store, store.Count().get() - 1,
                                                  static_cast<std::size_t>(capacity), scratch);
    QCOMPARE(got.line, top.line);
    QCOMPARE(got.offset, top.offset);
}

// An offset on the border of two rows belongs to the later one, except at the end of the line,
// where no later row exists.
void TestMemoParts::rowStartAt_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("start");
    QTest::newRow("first row") << QByteArray("abcdefghijkl") << 3 << 0;
    QTest::newRow("end of a wrapped row is the next row") << QByteArray("abcdefghijkl") << 5 << 5;
    QTest::newRow("third row") << QByteArray("abcdefghijkl") << 11 << 10;
    QTest::newRow("end of the line stays on the last row")
        << QByteArray("abcdefghijkl") << 12 << 10;
    // Ten bytes fill two rows exactly. Offset 10 is the line's end and stays on the row from 5, as
    // no empty third row is made.
    QTest::newRow("line that ends at a row's end") << QByteArray("abcdefghij") << 10 << 5;
    QTest::newRow("empty line") << QByteArray() << 0 << 0;
}

void TestMemoParts::rowStartAt()
{
    QFETCH(QByteArray, line);
    QFETCH(int, offset);
    QFETCH(int, start);
    const MemoLayout layout = FiveAByRow();
    QCOMPARE(layout.RowStartAt({line.constData(), static_cast<std::size_t>(line.size())},
                               static_cast<std::size_t>(offset)),
             static_cast<std::size_t>(start));
}

void TestMemoParts::visibleRowsFromALaterRow()
{
    StoredLines store;
    Fill(store, {12, 3});
    std::string scratch;
    const std::vector<MemoRow> rows = FiveAByRow().VisibleRows(store, {0, 5}, 10, scratch);
    QCOMPARE(rows.size(), std::size_t{3});
    QCOMPARE(rows[0].start, std::size_t{5});
    QCOMPARE(rows[1].start, std::size_t{10});
    QVERIFY(rows[1].lastOfLine);
    QCOMPARE(rows[2].line, std::uint64_t{1});

    // Without wrapping every line is one row, cut at the viewport's edge.
    MemoLayout plain = FiveAByRow();
    // The wrap width of 50 px is still set but no longer counts: wrapped, 100 bytes would take 20
    // rows.
    plain.SetWordWrap(false);
    QCOMPARE(plain.RowsOfLine(std::string(100, 'a'), 10), std::size_t{1});
}

// Positions refer to the three lines stored by the test: three bytes, none, and two. A line break
// counts as one byte and reads as one newline, so "c", two breaks and "я" make 4.
void TestMemoParts::selection_data()
{
    QTest::addColumn<TextPosition>("anchor");
    QTest::addColumn<TextPosition>("caret");
    QTest::addColumn<TextPosition>("start");
    QTest::addColumn<TextPosition>("end");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << TextPosition{0, 1} << TextPosition{0, 1} << TextPosition{0, 1}
                             << TextPosition{0, 1} << 0 << QString();
    QTest::newRow("backwards in a line") << TextPosition{0, 3} << TextPosition{0, 1}
                                         << TextPosition{0, 1} << TextPosition{0, 3} << 2 << "bc";
    QTest::newRow("across lines, the break counted once")
        << TextPosition{0, 2} << TextPosition{2, 1} << TextPosition{0, 2} << TextPosition{2, 1} << 4
        << "c\n\nя";
    QTest::newRow("offset past its line is its end")
        << TextPosition{0, 9} << TextPosition{1, 9} << TextPosition{0, 3} << TextPosition{1, 0} << 1
        << "\n";
    QTest::newRow("line past the listing is its end")
        << TextPosition{0, 0} << TextPosition{7, 0} << TextPosition{0, 0} << TextPosition{2, 2} << 7
        << "abc\n\nяz";
}

void TestMemoParts::selection()
{
    QFETCH(TextPosition, anchor);
    QFETCH(TextPosition, caret);
    QFETCH(TextPosition, start);
    QFETCH(TextPosition, end);
    QFETCH(int, bytes);
    QFETCH(QString, text);
    StoredLines store;
    store.Add("abc");
    store.Add("");
    // The hex escape ends before z, which is no hex digit, so this line is two bytes. The first
    // reads back as "я", one byte and one character.
    store.Add("\xFFz");
    MemoSelection selection;
    selection.Set(store, anchor, caret);
    // Start and end come in listing order whichever way the selection was made, and already moved
    // to places that exist.
    QCOMPARE(selection.Start(), start);
    QCOMPARE(selection.End(), end);
    QCOMPARE(selection.SelectedBytes(store), static_cast<std::uint64_t>(bytes));
    std::string scratch;
    // The limit of 1000 is above the size of each row's selection. The check below skips empty
    // selections, because 0 - 1 cast to unsigned would become a huge limit instead of one just too
    // small.
    QCOMPARE(selection.SelectedText(store, 1000, scratch), text);
    // Over the limit nothing is given.
    if (bytes > 0)
        QVERIFY(selection.SelectedText(store, static_cast<std::uint64_t>(bytes - 1), scratch)
                    .isEmpty());
}

// The selection does not learn of changes by itself: FollowListing has to be called after the
// listing changes. The steps share one store and one selection, so each expected position depends
// on those before it.
void TestMemoParts::selectionFollowsTheListing()
{
    StoredLines store;
    store.Add("abc");
    MemoSelection selection;
    selection.FollowListing(store);
    QCOMPARE(selection.Caret(), (TextPosition{0, 3}));
    store.Add("de");
    selection.FollowListing(store); // no selection: the caret goes to the new end
    QCOMPARE(selection.Caret(), (TextPosition{1, 2}));
    selection.Set(store, {0, 1}, {0, 2});
    store.Add("f");
    selection.FollowListing(store); // a selection stays where it is
    QCOMPARE(selection.Start(), (TextPosition{0, 1}));
    QCOMPARE(selection.End(), (TextPosition{0, 2}));
    // A caret the user put elsewhere stays there as lines come; back at the end, it follows.
    selection.MoveCaret(store, {1, 1}, false);
    store.Add("gh");
    selection.FollowListing(store);
    QCOMPARE(selection.Caret(), (TextPosition{1, 1}));
    QVERIFY(!selection.FollowsEnd());
    // Putting the caret at the end, here {3, 2} after "gh", turns following on again, so the next
    // line takes it to {4, 2}.
    selection.MoveCaret(store, EndPosition(store), false);
    store.Add("ij");
    selection.FollowListing(store);
    QCOMPARE(selection.Caret(), (TextPosition{4, 2}));
    // The caret is left away from the end on purpose: clearing removes its line, and it must
    // return to the start and follow the end again, since in an empty listing the two are the same
    // place.
    selection.MoveCaret(store, {2, 0}, false);
    store.Clear();
    selection.FollowListing(store);
    QCOMPARE(selection.Caret(), TextPosition{});
    QVERIFY(!selection.HasSelection());
    QVERIFY(selection.FollowsEnd());
}

void TestMemoParts::window_data()
{
    QTest::addColumn<qulonglong>("count");
    QTest::addColumn<TextPosition>("caret");
    QTest::addColumn<qulonglong>("firstShown");
    QTest::addColumn<qulonglong>("lastShown");
    QTest::addColumn<TextPosition>("start");
    QTest::addColumn<TextPosition>("end");
    // The margin is taken from the class, so the expected starts move with it. The expected ends
    // in the two large listings were worked out for particular values and need recounting if the
    // margin or the byte limit changes.
    const std::uint64_t m = MemoTextWindow::MarginLines;
    QTest::newRow("short listing: all of it")
        << 10ull << TextPosition{9, 6} << 0ull << 9ull << TextPosition{0, 0} << TextPosition{9, 6};
    QTest::newRow("caret at the end in sight: the margin above the view")
        << 1000ull << TextPosition{999, 8} << 980ull << 999ull << TextPosition{980 - m, 0}
        << TextPosition{999, 8};
    QTest::newRow("caret just above the view: both in")
        << 1000ull << TextPosition{970, 0} << 980ull << 999ull << TextPosition{970 - m, 0}
        << TextPosition{999, 8};
    // From line 50, "line 50" to "line 22806" with their CR LF are the whole lines within
    // 256 KiB.
    QTest::newRow("caret far away: around the caret, read ahead")
        << 40'000'000ull << TextPosition{100, 2} << 39'999'980ull << 39'999'999ull
        << TextPosition{100 - m, 0} << TextPosition{22'806, 10};
    QTest::newRow("caret and sight at the top: read ahead from the first line")
        << 40'000'000ull << TextPosition{0, 0} << 0ull << 20ull << TextPosition{0, 0}
        << TextPosition{22'770, 10};
}

void TestMemoParts::window()
{
    QFETCH(qulonglong, count);
    QFETCH(TextPosition, caret);
    QFETCH(qulonglong, firstShown);
    QFETCH(qulonglong, lastShown);
    QFETCH(TextPosition, start);
    QFETCH(TextPosition, end);
    const CountingSource source(count);
    // The shown lines are given as first and last, both included: 980 and 999 are the last twenty
    // of 1000.
    const MemoTextWindow w = MemoTextWindow::Around(source, caret, firstShown, lastShown);
    QCOMPARE(w.start, start);
    QCOMPARE(w.end, end);
}

QTEST_MAIN(TestMemoParts)
#include "tst_memoparts.moc"
