#include "lines/ComputedListing.h"
#include "tests/memo/MemoFixtures.h"
#include "tests/support/Waits.h"
#include "toolkit/memo/QueuedCall.h"
#include "toolkit/memo/ReaderNote.h"
#include "toolkit/memo/TMemo.h"
#include "toolkit/memo/TMemoLines.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <iconv.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace combinations;
using namespace combinations::detail;

namespace {

// Letters 10 px wide, 'W' 20 px, anything else 10 px unless a test says otherwise.
AdvanceTable FixedAdvances(qreal letter = 10)
{
    AdvanceTable a{};
    a.fill(letter);
    // One letter of double width lets the tests tell a sum of widths from a count of bytes.
    a['W'] = 2 * letter;
    return a;
}

// Gives WrapRows' result the type of the "ends" column, as QCOMPARE needs the same type on both
// sides.
QList<qsizetype> ToList(const std::vector<std::size_t>& v)
{
    QList<qsizetype> list;
    for (std::size_t x : v)
        list.append(static_cast<qsizetype>(x));
    return list;
}

// Borrows the bytes, so the array must outlive the view. The size is passed along so that a zero
// byte does not end the text.
std::string_view View(const QByteArray& bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// The character glibc's iconv gives for one Windows-1251 byte, or none when it has none.
std::optional<char16_t> IconvCp1251(unsigned char byte)
{
    // The byte order is named in the encoding, so iconv writes no byte order mark and one
    // character gives just two bytes.
    iconv_t cd = iconv_open("UTF-16LE", "CP1251");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[8] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    const std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // A good conversion uses 2 of the 8 output bytes and leaves 6; anything else counts as no
    // character.
    if (done == static_cast<std::size_t>(-1) || outLeft != sizeof out - 2)
        return std::nullopt;
    // The low byte comes first: 0xC0 gives the bytes 0x10 0x04, which make U+0410.
    return static_cast<char16_t>(out[0] | (out[1] << 8));
}

} // namespace

// Lets a TextPosition be a column of a data table, as selectedText_data needs. It has to stand
// outside any namespace.
Q_DECLARE_METATYPE(TextPosition)

class TestMemo : public QObject {
    Q_OBJECT
private slots:
    // Qt Test finds the tests by these slots and runs them in this order. A slot ending in _data
    // is not a test: it fills the table for the slot of the same name, which then runs once per
    // row.
    void wrapRows_data();
    void wrapRows();
    void wrapReadsOnlyTheRowsAskedFor();
    void hitTest_data();
    void hitTest();

    void characterTables();
    void drawnWidthMatchesAdvances();

    void showsLinesItDoesNotKeep();
    void linesAddedAreToldOncePerPass();
    void barFollowsSyncsASecondApart();
    void followsNewestLine();
    void lineTallerThanViewportIsTopLine();
    void wordWrapOffGivesOneRowALine();
    void shortListingDoesNotScroll();
    void tallLastLinesShowTheirEnd();

    void selectedText_data();
    void selectedText();
    void selectAllAndContextMenu();
    void actionsFollowTheSelection();
    void mouseSelectionIsOfferedForMiddleClick();
    void copyIsRefusedOverTheLimit();
    void aNoteIsANotificationThatShowsEachTimeItIsTold();
    void copyAndSelectAllArePressesAScreenReaderSees();
    void keyboardSelection();
    void keysAndWheelScroll();
    void mouseSelection();
    void selectionIsPainted();
};

void TestMemo::wrapRows_data()
{
    // The values of each row below must follow this order and these types. "ends" holds the offset
    // just past each row's last byte, so the final one is the line's length unless maxRows stops
    // the wrapping earlier.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<int>("maxRows");
    QTest::addColumn<qreal>("letter");
    QTest::addColumn<QList<qsizetype>>("ends");

    using L = QList<qsizetype>;
    QTest::newRow("empty line is one empty row") << QByteArray() << 50.0 << 10 << 10.0 << L{0};
    QTest::newRow("short line") << QByteArray("abc") << 50.0 << 10 << 10.0 << L{3};
    QTest::newRow("exact fit") << QByteArray("abcde") << 50.0 << 10 << 10.0 << L{5};
    QTest::newRow("exact fit of two rows")
        << QByteArray("abcdefghij") << 50.0 << 10 << 10.0 << L{5, 10};
    QTest::newRow("one byte over") << QByteArray("abcdef") << 50.0 << 10 << 10.0 << L{5, 6};
    // 7.3 has no exact binary form, so the sum of three may miss 21.9 by a rounding error. The
    // third letter must fit all the same.
    QTest::newRow("exact fit, fractional advances")
        << QByteArray("abcabc") << 21.9 << 10 << 7.3 << L{3, 6};
    // A row takes at least one byte however narrow it is; otherwise wrapping would never move on.
    QTest::newRow("narrower than one character")
        << QByteArray("abc") << 5.0 << 10 << 10.0 << L{1, 2, 3};
    QTest::newRow("zero width") << QByteArray("ab") << 0.0 << 10 << 10.0 << L{1, 2};
    // With no space to break at, a row is cut where it is full: 14 bytes at 4 a row end at 4, 8,
    // 12 and 14.
    QTest::newRow("brackets without spaces break at the edge")
        << QByteArray("((ab)c)((ab)c)") << 40.0 << 10 << 10.0 << L{4, 8, 12, 14};
    // Five bytes fit, "ab cd", but the row goes back to the space and ends at 3. "cdefg" then
    // fills the second row up to 8, and "h" is left for the third.
    QTest::newRow("break after the last space that fits")
        << QByteArray("ab cdefgh") << 50.0 << 10 << 10.0 << L{3, 8, 9};
    QTest::newRow("space as the last byte that fits")
        << QByteArray("abcd efgh") << 50.0 << 10 << 10.0 << L{5, 9};
    // The letters fill the row and the space would be the sixth byte. It stays on the row beyond
    // the edge, so the next row starts with "f" and not with a blank.
    QTest::newRow("space that does not fit hangs")
        << QByteArray("abcde fg") << 50.0 << 10 << 10.0 << L{6, 8};
    // "a" and "W" together need 30 of the 15 there are, and "W" alone needs 20, so it takes a row
    // of its own although it does not fit.
    QTest::newRow("wide byte alone on a row")
        << QByteArray("aWb") << 15.0 << 10 << 10.0 << L{1, 2, 3};
    // "W" and "a" would need 30 of 25, so the first row ends at 1; "ab" needs 20 and fits.
    QTest::newRow("wide byte fills a row") << QByteArray("Wab") << 25.0 << 10 << 10.0 << L{1, 3};
    QTest::newRow("maxRows stops early")
        << QByteArray("abcdefghij") << 30.0 << 2 << 10.0 << L{3, 6};
    QTest::newRow("maxRows zero") << QByteArray("abc") << 10.0 << 0 << 10.0 << L{};
    // The length is given because the constructor would otherwise stop at the zero byte.
    QTest::newRow("zero byte and 0xFF are ordinary bytes")
        << QByteArray("a\0b\xff", 4) << 20.0 << 10 << 10.0 << L{2, 4};
}

void TestMemo::wrapRows()
{
    QFETCH(QByteArray, line);
    QFETCH(qreal, width);
    QFETCH(int, maxRows);
    QFETCH(qreal, letter);
    QFETCH(QList<qsizetype>, ends);
    const AdvanceTable advance = FixedAdvances(letter);
    // The view points into `line`, which lives until the end of the test.
    QCOMPARE(ToList(WrapRows(View(line), advance, width, static_cast<std::size_t>(maxRows))), ends);
}

// A 3 MB line whose bytes past the first page cannot be read: wrapping a few rows of it must
// not touch them, or the test dies.
void TestMemo::wrapReadsOnlyTheRowsAskedFor()
{
    const std::size_t size = 3u << 20;
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // The mapping starts on a page boundary, which mprotect below needs of the address it is
    // given.
    void* mem = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    QVERIFY(mem != MAP_FAILED);
    char* bytes = static_cast<char*>(mem);
    // Only the first page is written, as it is the only one that stays readable.
    std::fill(bytes, bytes + page, '(');
    QCOMPARE(mprotect(bytes + page, size - page, PROT_NONE), 0);
    // The view claims all 3 MB, so the wrapping code cannot learn from the length that most of it
    // is out of reach.
    const std::string_view line(bytes, size);
    const AdvanceTable advance = FixedAdvances();

    // 40 bytes a row: 5 rows read 200 bytes, and a row end looks one byte further.
    const std::vector<std::size_t> ends = WrapRows(line, advance, 400, 5);
    QCOMPARE(ToList(ends), (QList<qsizetype>{40, 80, 120, 160, 200}));
    // Going on from the last end gives the same row as a longer wrap would: 200 and 40 more bytes.
    QCOMPARE(NextRowEnd(line, 200, advance, 400), std::size_t{240});
    munmap(mem, size);
}

void TestMemo::hitTest_data()
{
    // "offset" is the boundary between characters nearest to x, from 0 to the length of the row,
    // and not the character under x.
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<qreal>("x");
    QTest::addColumn<qsizetype>("offset");

    QTest::newRow("left of the row") << QByteArray("abcde") << -5.0 << qsizetype{0};
    QTest::newRow("left edge") << QByteArray("abcde") << 0.0 << qsizetype{0};
    QTest::newRow("left half of the first character") << QByteArray("abcde") << 4.9 << qsizetype{0};
    // The middle of a character already belongs to the boundary on its right: the first letter
    // spans 0 to 10, so 4.9 gives 0 and 5.0 gives 1.
    QTest::newRow("middle of the first character") << QByteArray("abcde") << 5.0 << qsizetype{1};
    QTest::newRow("right half of the second character")
        << QByteArray("abcde") << 15.0 << qsizetype{2};
    QTest::newRow("left half of the last character") << QByteArray("abcde") << 44.0 << qsizetype{4};
    QTest::newRow("right half of the last character")
        << QByteArray("abcde") << 46.0 << qsizetype{5};
    // Past the end the answer stays at the row's length, as left of the row it stays at 0.
    QTest::newRow("far right") << QByteArray("abcde") << 1000.0 << qsizetype{5};
    QTest::newRow("empty row") << QByteArray() << 30.0 << qsizetype{0};
    // The "W" spans 10 to 30, so its middle is 20: 19 goes to the boundary before it and 21 to the
    // one after.
    QTest::newRow("left half of a wide character") << QByteArray("aWb") << 19.0 << qsizetype{1};
    QTest::newRow("right half of a wide character") << QByteArray("aWb") << 21.0 << qsizetype{2};
}

void TestMemo::hitTest()
{
    QFETCH(QByteArray, row);
    QFETCH(qreal, x);
    QFETCH(qsizetype, offset);
    QCOMPARE(static_cast<qsizetype>(HitTestRow(View(row), FixedAdvances(), x)), offset);
}

void TestMemo::characterTables()
{
    // Two tables indexed by byte: the first gives the characters of copied text, the second those
    // that are drawn. They differ where a character has no picture of its own.
    const auto& copy = MemoCopyChars();
    const auto& glyphs = MemoGlyphs();
    // Bytes 0 and 0x98 are checked apart from the rest: both tables give the replacement character
    // for them, so the loop below leaves them out.
    QCOMPARE(copy[0].unicode(), u'\uFFFD');
    QCOMPARE(copy[0x98].unicode(), u'\uFFFD');
    QCOMPARE(glyphs[0].unicode(), u'\uFFFD');
    QCOMPARE(glyphs[0x98].unicode(), u'\uFFFD');
    for (int b = 1; b < 256; ++b) {
        if (b == 0x98)
            continue;
        const auto byte = static_cast<unsigned char>(b);
        const std::optional<char16_t> expected = IconvCp1251(byte);
        // glibc always has it; without its gconv modules this comparison cannot be made.
        QVERIFY2(expected,
                 "glibc's iconv cannot convert from CP1251: its gconv modules are missing");
        QCOMPARE(copy[byte].unicode(), *expected);
        // Control characters are copied as they are but drawn as a hollow square, so that they can
        // be seen in the listing.
        const bool control = b < 0x20 || b == 0x7F;
        if (control)
            QCOMPARE(glyphs[byte].unicode(), u'\u25A1');
        else if (b == 0xAD) // the soft hyphen draws nothing of its own
            QCOMPARE(glyphs[byte].unicode(), u'\u2010');
        else
            QCOMPARE(glyphs[byte], copy[byte]);
    }

    // Qt quietly takes another font when the one asked for is missing, so the check below asks
    // which family was really found.
    QFont dejaVu(QStringLiteral("DejaVu Sans"));
    // fonts-dejavu-core is among what running the program installs.
    QVERIFY2(QFontInfo(dejaVu).family() == QStringLiteral("DejaVu Sans"),
             "DejaVu Sans is not installed (Debian's fonts-dejavu-core)");
    const QFontMetricsF fm(dejaVu);
    for (std::size_t b = 0; b < 256; ++b) {
        if (b == 0xA0)
            continue; // the no-break space is blank by nature
        QVERIFY2(fm.inFont(glyphs[b]), qPrintable(QString::number(b, 16)));
    }
}

// The advance table comes from the memo's own font; the whole row as drawn must be as wide
// as its bytes summed, or wrapping and hit testing drift away from the picture.
void TestMemo::drawnWidthMatchesAdvances()
{
    StoredMemo memo;
    for (const char* family : {"DejaVu Sans", "DejaVu Sans Mono"}) {
        QFont font(QString::fromLatin1(family));
        font.setPointSize(11);
        memo.setFont(font);
        // A long row lets small errors add up: over its 560 letters and brackets, half a pixel in
        // all is less than a thousandth of a pixel each.
        std::string row;
        for (int i = 0; i < 40; ++i)
            row += "((ab)c)(a(bc))";
        // The report prefix brings in Cyrillic, that is, bytes above 0x7F.
        row += ReportPrefix + "0:0:1.250";
        qreal sum = 0;
        QString text;
        for (char c : row) {
            // Without the cast such a byte would be negative where char is signed, and would index
            // outside the table.
            sum += memo.Advances()[static_cast<unsigned char>(c)];
            text += MemoGlyphs()[static_cast<unsigned char>(c)];
        }
        // Measured with the font the memo draws with, not with the one set above.
        const qreal drawn = QFontMetricsF(memo.DrawFont()).horizontalAdvance(text);
        QVERIFY2(qAbs(drawn - sum) < 0.5, qPrintable(QStringLiteral("%1: drawn %2, summed %3")
                                                         .arg(QString::fromLatin1(family))
                                                         .arg(drawn)
                                                         .arg(sum)));
    }
}

// The memo shows lines it does not keep: given later, as the window's listing is, and named by
// Lines(); emptied, the view is back at its start.
void TestMemo::showsLinesItDoesNotKeep()
{
    TMemo memo;
    QVERIFY(memo.Lines() == nullptr);
    QCOMPARE(memo.Source().Count().get(), std::uint64_t{0});
    // Lines kept as the window keeps them: computed, then a report line.
    struct Kept final : TMemoLines {
        explicit Kept(TMemo& view) : memo(view) {}
        void Clear() override
        {
            listing.Reset(0);
            memo.LinesChanged();
        }
        void Add(std::string_view line) override
        {
            listing.SetReport(line);
            memo.LinesAdded();
        }
        const LineSource& Source() const noexcept override { return listing; }
        ComputedListing listing;
        TMemo& memo;
    } lines(memo);
    lines.listing.Reset(3);
    lines.listing.AddReached(LineCount(3));
    memo.SetLines(lines);
    QCOMPARE(memo.Lines(), &lines);
    QCOMPARE(memo.Source().Count().get(), std::uint64_t{3});
    QVERIFY(memo.SelectAllAction()->isEnabled());
    lines.Add("report");
    QCOMPARE(lines.Line(1), std::string("((ab)c)"));
    QCOMPARE(lines.Text(), std::string("(abc)\r\n((ab)c)\r\n(a(bc))\r\nreport\r\n"));
    QCoreApplication::processEvents();
    memo.SelectAll();
    // Each line break counted once, the last line's not selected.
    QCOMPARE(memo.SelectedBytes(), lines.Text().size() - 5);

    lines.Clear();
    QCOMPARE(lines.Count(), std::uint64_t{0});
    QVERIFY(lines.Text().empty());
    QCOMPARE(memo.verticalScrollBar()->maximum(), 0);
    QCOMPARE(memo.TopLine(), std::uint64_t{0});
    QVERIFY(memo.SelectedText().isEmpty());
    QVERIFY(!memo.SelectAllAction()->isEnabled());
}

// Lines that come are told to the view once for all the changes between two event passes; a
// change told at once is seen at once, and a change still due is told as well.
void TestMemo::linesAddedAreToldOncePerPass()
{
    QObject context;
    int told = 0;
    detail::QueuedCall call(context, [&] { ++told; });
    for (int i = 0; i < 5; ++i)
        call.Request();
    QCOMPARE(told, 0);
    QCoreApplication::processEvents();
    QCOMPARE(told, 1);
    QCoreApplication::processEvents();
    QCOMPARE(told, 1);
    call.Request();
    call.CallNow();
    QCOMPARE(told, 2);
    QCoreApplication::processEvents();
    QCOMPARE(told, 3);

    ComputedListing listing(4);
    TMemo memo(listing);
    listing.AddReached(LineCount(2));
    memo.LinesAdded();
    memo.LinesAdded();
    QVERIFY(!memo.SelectAllAction()->isEnabled()); // not yet: at the next pass
    QCoreApplication::processEvents();
    QVERIFY(memo.SelectAllAction()->isEnabled());
    memo.SelectAll();
    QCOMPARE(memo.Caret(), (TextPosition{1, 8})); // the end of "((ab)cd)"
}

void TestMemo::barFollowsSyncsASecondApart()
{
    StoredMemo memo;
    QVERIFY(ShowMemo(memo));
    QScrollBar* bar = memo.verticalScrollBar();
    const int rows = memo.VisibleRowCount();

    // The bar ends where the last line is at the bottom.
    for (int i = 0; i < 500; ++i)
        memo.Lines()->Add("(ab)");
    QCOMPARE(bar->maximum(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(bar->maximum(), 500 - rows);

    for (int i = 0; i < 500; ++i)
        memo.Lines()->Add("(ab)");
    QCOMPARE(bar->maximum(), 500 - rows);
    QCoreApplication::processEvents();
    QCOMPARE(memo.TopLine(), std::uint64_t(1000 - rows));
    // Syncs close together move the bar a second apart at the most.
    QCOMPARE(bar->maximum(), 500 - rows);
    WAIT_COMPARE(bar->maximum(), 1000 - rows);

    // Clear empties the view at once.
    memo.Lines()->Add("(ab)");
    memo.Lines()->Clear();
    QCOMPARE(bar->maximum(), 0);
    memo.Lines()->Add("(ab)");
    QCoreApplication::processEvents();
    QCOMPARE(memo.Source().Count().get(), std::uint64_t{1});
}

void TestMemo::followsNewestLine()
{
    StoredMemo memo;
    QVERIFY(ShowMemo(memo));
    QScrollBar* bar = memo.verticalScrollBar();
    const int rows = memo.VisibleRowCount();
    QVERIFY(rows > 3);

    for (int i = 0; i < 5000; ++i)
        memo.Lines()->Add("((ab)c)");
    QCoreApplication::processEvents();
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 5000 - rows);
    QCOMPARE(bar->value(), 5000 - rows);
    QCOMPARE(memo.TopLine(), std::uint64_t(5000 - rows));
    QCOMPARE(memo.Caret(), (TextPosition{4999, 7}));
    QVERIFY(!memo.HasSelection());

    // The user scrolls away; the next lines bring the view back to the end.
    bar->setValue(10);
    QCOMPARE(memo.TopLine(), std::uint64_t{10});
    memo.Lines()->Add("(a(bc))");
    QCoreApplication::processEvents();
    QCOMPARE(memo.TopLine(), std::uint64_t(5001 - rows));
    WAIT_COMPARE(bar->value(), 5001 - rows);

    // A caret the user moved off the end stays, in view, as more lines come; Ctrl+End takes
    // it back to the end, which it follows again.
    memo.setFocus();
    QTest::keyClick(&memo, Qt::Key_Up);
    const TextPosition moved = memo.Caret();
    QCOMPARE(moved.line, std::uint64_t{4999});
    for (int i = 0; i < 100; ++i)
        memo.Lines()->Add("((ab)c)");
    QCoreApplication::processEvents();
    QCOMPARE(memo.Caret(), moved);
    QCOMPARE(memo.TopLine(), std::uint64_t(5001 - rows));
    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
    memo.Lines()->Add("(a(bc))");
    QCoreApplication::processEvents();
    QCOMPARE(memo.Caret(), (TextPosition{5101, 7}));
    QCOMPARE(memo.TopLine(), std::uint64_t(5102 - rows));

    // Fewer lines than rows: the first line is at the top, and there is nothing to scroll.
    memo.Lines()->Clear();
    memo.Lines()->Add("(ab)");
    memo.Lines()->Add("(ab)");
    QCoreApplication::processEvents();
    QCOMPARE(bar->value(), 0);
    QCOMPARE(bar->maximum(), 0);

    // A taller viewport while at the end still shows the end.
    memo.Lines()->Clear();
    for (int i = 0; i < 5000; ++i)
        memo.Lines()->Add("((ab)c)");
    QCoreApplication::processEvents();
    memo.resize(memo.width(), memo.height() + 100);
    QCoreApplication::processEvents();
    QVERIFY(memo.VisibleRowCount() > rows);
    QCOMPARE(bar->value(), 5000 - memo.VisibleRowCount());
}

void TestMemo::lineTallerThanViewportIsTopLine()
{
    StoredMemo memo;
    QVERIFY(ShowMemo(memo, 300, 200));
    for (int i = 0; i < 100; ++i)
        memo.Lines()->Add("(ab)");
    // One line of 3 MB: thousands of rows, far more than the viewport holds.
    std::string huge(3u << 20, '(');
    memo.Lines()->Add(huge);
    QCoreApplication::processEvents();
    QCOMPARE(memo.verticalScrollBar()->value(), 100);

    // A line of two rows ends at the bottom: one line fewer fits above it.
    memo.Lines()->Clear();
    for (int i = 0; i < 100; ++i)
        memo.Lines()->Add("(ab)");
    const qreal width = memo.viewport()->width() - 2 * TMemo::TextMargin;
    const auto perRow = static_cast<std::size_t>(width / memo.Advances()['(']);
    memo.Lines()->Add(std::string(perRow + 1, '('));
    QCoreApplication::processEvents();
    QCOMPARE(memo.TopLine(), std::uint64_t(101 - (memo.VisibleRowCount() - 1)));
    WAIT_COMPARE(memo.verticalScrollBar()->value(), 101 - (memo.VisibleRowCount() - 1));

    (void)memo.grab(); // paints with the long line at the bottom
}

void TestMemo::wordWrapOffGivesOneRowALine()
{
    StoredMemo memo;
    QVERIFY(memo.WordWrap());
    QVERIFY(ShowMemo(memo, 300, 200));
    const int rows = memo.VisibleRowCount();
    const std::string wide(2000, 'a');
    for (int i = 0; i < 50; ++i)
        memo.Lines()->Add(wide);
    QCoreApplication::processEvents();
    // Wrapped, each line is taller than the viewport: the last line alone is in sight.
    QCOMPARE(memo.verticalScrollBar()->value(), 49);

    // Takes effect without an event pass: each line is one row again, and the view still shows the
    // end.
    memo.SetWordWrap(false);
    QVERIFY(!memo.WordWrap());
    QCOMPARE(memo.verticalScrollBar()->value(), 50 - rows);
    // The lines are wider than the view, yet no horizontal bar appears.
    QCOMPARE(memo.horizontalScrollBar()->isVisible(), false);
    (void)memo.grab();
}

// The listing of N = 4 fits in the window: the wheel, the keys and the bar leave it as it is.
void TestMemo::shortListingDoesNotScroll()
{
    StoredMemo memo;
    // The size is chosen so that all ten lines fit; the check of the row count below guards this.
    QVERIFY(ShowMemo(memo, 265, 256));
    memo.setFocus();
    for (int i = 0; i < 10; ++i)
        memo.Lines()->Add("(a(b(cd)))");
    QCoreApplication::processEvents();
    QVERIFY(memo.VisibleRowCount() > 10);
    QScrollBar* bar = memo.verticalScrollBar();
    QCOMPARE(bar->maximum(), 0);

    // One notch of the wheel downwards, sent to the viewport.
    QWheelEvent wheel(QPointF(20, 20), memo.viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(memo.viewport(), &wheel);
    QCOMPARE(memo.TopLine(), std::uint64_t{0});
    QTest::keyClick(&memo, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(&memo, Qt::Key_PageDown);
    QCOMPARE(memo.TopLine(), std::uint64_t{0});
    // A top line asked for directly is held to the same limit as the bar.
    memo.SetTopLine(5);
    QCOMPARE(memo.TopLine(), std::uint64_t{0});
    // The end is in sight all along, so none of these attempts counts as scrolling away from it.
    QVERIFY(memo.FollowsEnd());
}

// Lines of megabytes, as N = 1,000,000 gives, end with the report line: the view shows the
// end of the last long line above the report line, not the report line alone.
void TestMemo::tallLastLinesShowTheirEnd()
{
    StoredMemo memo;
    QVERIFY(ShowMemo(memo, 265, 256));
    const std::string tall(3u << 20, '(');
    memo.Lines()->Add(tall);
    // One byte longer than the line before it, so the row end checked below can only come from
    // this line.
    memo.Lines()->Add(tall + ")");
    memo.Lines()->Add("\xC2\xF0\xE5\xEC\xFF: 0:0:1.0");
    QCoreApplication::processEvents();
    const std::vector<MemoRow> rows = memo.VisibleRows();
    // There may be more rows than VisibleRowCount, so the checks below count back from the last
    // full row and not from the end of the list.
    QVERIFY(rows.size() >= static_cast<std::size_t>(memo.VisibleRowCount()));
    QCOMPARE(memo.TopLine(), std::uint64_t{1});
    // The view starts inside the long line, so a top position is a line and an offset, and a line
    // number alone is not enough.
    QVERIFY(memo.Top().offset > 0);
    const std::size_t full = static_cast<std::size_t>(memo.VisibleRowCount());
    QCOMPARE(rows[full - 1].line, std::uint64_t{2});
    QCOMPARE(rows[full - 2].line, std::uint64_t{1});
    QCOMPARE(rows[full - 2].end, tall.size() + 1); // the end of the long line
    QCOMPARE(rows[0].line, std::uint64_t{1});

    // Scrolled up a line and back down to the end, it is the same picture.
    QTest::keyClick(&memo, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(memo.Top(), (TextPosition{0, 0}));
    QVERIFY(!memo.FollowsEnd());
    // The bar's last position stands for the end of the listing, not for the start of the line
    // with that number, so the offset is above 0 again.
    memo.verticalScrollBar()->setValue(memo.verticalScrollBar()->maximum());
    QCOMPARE(memo.TopLine(), std::uint64_t{1});
    QVERIFY(memo.Top().offset > 0);
    (void)memo.grab();
}

void TestMemo::selectedText_data()
{
    // The anchor is where a selection began and the caret where it ended, so the anchor may come
    // after the caret. Positions are a line and a byte offset in it.
    QTest::addColumn<TextPosition>("anchor");
    QTest::addColumn<TextPosition>("caret");
    QTest::addColumn<QString>("text");

    QTest::newRow("nothing") << TextPosition{1, 1} << TextPosition{1, 1} << QString();
    QTest::newRow("within a line")
        << TextPosition{0, 1} << TextPosition{0, 3} << QStringLiteral("bc");
    QTest::newRow("backwards") << TextPosition{0, 3} << TextPosition{0, 1} << QStringLiteral("bc");
    // A line break comes out as a single LF, although the listing's own text has CR LF.
    QTest::newRow("across a line break, Cyrillic")
        << TextPosition{0, 2} << TextPosition{1, 2} << QStringLiteral("c\nАб");
    QTest::newRow("zero, 0x98 and 0xFF")
        << TextPosition{2, 0} << TextPosition{2, 4} << QStringLiteral("\uFFFDx\uFFFDя");
    QTest::newRow("up to the empty last line")
        << TextPosition{2, 3} << TextPosition{3, 0} << QStringLiteral("я\n");
    QTest::newRow("whole line break only")
        << TextPosition{0, 3} << TextPosition{1, 0} << QStringLiteral("\n");
    QTest::newRow("clamped to the listing")
        << TextPosition{0, 99} << TextPosition{99, 99} << QStringLiteral("\nАбв\n\uFFFDx\uFFFDя\n");
}

void TestMemo::selectedText()
{
    QFETCH(TextPosition, anchor);
    QFETCH(TextPosition, caret);
    QFETCH(QString, text);
    StoredMemo memo;
    memo.Lines()->Add("abc");
    memo.Lines()->Add("\xC0\xE1\xE2"); // Абв
    memo.Lines()->Add(std::string_view("\0x\x98\xFF", 4));
    memo.Lines()->Add("");
    // No event pass is needed before this: the selection is limited by the lines as they are now.
    memo.SetSelection(anchor, caret);
    QCOMPARE(memo.SelectedText(), text);
    // Each byte becomes one QString unit and a line break counts as one, so both sizes agree: "c",
    // the break and two Cyrillic letters make 4.
    QCOMPARE(memo.SelectedBytes(), static_cast<std::uint64_t>(text.size()));

    // A marker for the empty case: copying nothing must leave the clipboard as it was.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    memo.CopyToClipboard();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             text.isEmpty() ? QStringLiteral("before") : text);
}

void TestMemo::selectAllAndContextMenu()
{
    StoredMemo memo;
    // The caller owns the menu. It is declared after the memo and so goes first, as it shows
    // actions that belong to the memo.
    std::unique_ptr<QMenu> menu(memo.CreateContextMenu(nullptr));
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Копировать"));
    QCOMPARE(menu->actions()[1]->text(), QStringLiteral("Выделить всё"));
    QVERIFY(!menu->actions()[0]->isEnabled());
    QVERIFY(!menu->actions()[1]->isEnabled());

    memo.Lines()->Add("(ab)");
    memo.Lines()->Add("\xC2\xF0\xE5\xEC\xFF: 0:0:0.5"); // Время
    QCoreApplication::processEvents();
    // With lines but no selection there is something to select and still nothing to copy.
    menu.reset(memo.CreateContextMenu(nullptr));
    QVERIFY(!menu->actions()[0]->isEnabled());
    QVERIFY(menu->actions()[1]->isEnabled());
    menu->actions()[1]->trigger();
    QVERIFY(memo.HasSelection());
    // No line break follows the last line, as the selection ends at that line's end.
    QCOMPARE(memo.SelectedText(), QStringLiteral("(ab)\nВремя: 0:0:0.5"));

    menu.reset(memo.CreateContextMenu(nullptr));
    QVERIFY(menu->actions()[0]->isEnabled());
    // Emptied so that the text found below can only come from the menu's action.
    QGuiApplication::clipboard()->clear();
    menu->actions()[0]->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("(ab)\nВремя: 0:0:0.5"));
}

void TestMemo::actionsFollowTheSelection()
{
    StoredMemo memo;
    // Connected before the first change, so that the counts below cover all the signals from here
    // on.
    QSignalSpy copyAvailable(&memo, &TMemo::copyAvailable);
    QVERIFY(!memo.CopyAction()->isEnabled());
    QCOMPARE(memo.CopyAction()->shortcut(), QKeySequence(QKeySequence::Copy));
    QCOMPARE(memo.SelectAllAction()->shortcut(), QKeySequence(QKeySequence::SelectAll));
    memo.Lines()->Add("(ab)");
    QCoreApplication::processEvents();
    QVERIFY(memo.SelectAllAction()->isEnabled());
    // New lines alone make nothing copyable, so there is no signal yet.
    QCOMPARE(copyAvailable.count(), 0);

    memo.SelectAllAction()->trigger();
    QCOMPARE(copyAvailable.count(), 1);
    QCOMPARE(copyAvailable.at(0).at(0).toBool(), true);
    QVERIFY(memo.CopyAction()->isEnabled());
    memo.SelectAll(); // still a selection: no new signal
    QCOMPARE(copyAvailable.count(), 1);

    // The menu holds the very actions the keys trigger.
    std::unique_ptr<QMenu> menu(memo.CreateContextMenu(nullptr));
    QCOMPARE(menu->actions().value(0), memo.CopyAction());
    QCOMPARE(menu->actions().value(1), memo.SelectAllAction());

    // An empty selection: the signal goes out once more, this time with false.
    memo.SetSelection({0, 1}, {0, 1});
    QCOMPARE(copyAvailable.count(), 2);
    QCOMPARE(copyAvailable.at(1).at(0).toBool(), false);
    QVERIFY(!memo.CopyAction()->isEnabled());
    // Clear turns the action off at once; no event pass comes in between.
    memo.Lines()->Clear();
    QVERIFY(!memo.SelectAllAction()->isEnabled());
}

void TestMemo::mouseSelectionIsOfferedForMiddleClick()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        QSKIP("this platform has no primary selection");
    StoredMemo memo;
    QVERIFY(ShowMemo(memo));
    memo.Lines()->Add("((ab)c)");
    QCoreApplication::processEvents();
    QWidget* view = memo.viewport();
    const int y = qRound(memo.RowHeight() / 2);
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(TMemo::TextMargin + 1, y));
    QTest::mouseMove(view, QPoint(view->width() - 5, y));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(view->width() - 5, y));
    QCOMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("((ab)c)"));

    // A selection too large to offer takes the earlier one back: a paste must not give text
    // that is no longer selected.
    memo.SetCopyLimit(3);
    memo.SelectAll();
    QCOMPARE(clipboard->text(QClipboard::Selection), QString());
}

void TestMemo::copyIsRefusedOverTheLimit()
{
    StoredMemo memo;
    QCOMPARE(memo.CopyLimit(), TMemo::MaxCopyBytes);
    // 65 lines of 1 MiB: over the default limit.
    const std::string mib(1u << 20, 'a');
    for (int i = 0; i < 65; ++i)
        memo.Lines()->Add(mib);
    memo.SelectAll();
    QVERIFY(memo.SelectedBytes() > TMemo::MaxCopyBytes);
    QVERIFY(memo.SelectedText().isEmpty());
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    memo.CopyToClipboard();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    // Said, not only beeped.
    QVERIFY(QToolTip::isVisible());
    QVERIFY2(QToolTip::text().contains(QStringLiteral("64 МБ")), qPrintable(QToolTip::text()));
    const ReaderNote* note = ReaderNote::Of(*memo.window());
    QVERIFY(note);
    QCOMPARE(note->Text(), QToolTip::text()); // and told to screen readers

    // At the limit exactly the copy goes through; one byte over, it does not.
    memo.Lines()->Clear();
    memo.Lines()->Add("abc");
    memo.Lines()->Add("de");
    memo.SelectAll();
    QCOMPARE(memo.SelectedBytes(), std::uint64_t{6});
    memo.SetCopyLimit(6);
    memo.CopyToClipboard();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("abc\nde"));
    memo.SetCopyLimit(5);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    memo.CopyToClipboard();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    QVERIFY(memo.SelectedText().isEmpty());
}

void TestMemo::keyboardSelection()
{
    StoredMemo memo;
    QVERIFY(ShowMemo(memo));
    memo.setFocus();
    for (const char* line : {"first", "second", "third"})
        memo.Lines()->Add(line);
    QCoreApplication::processEvents();
    // The caret has followed the new lines to the end of "third".
    QCOMPARE(memo.Caret(), (TextPosition{2, 5}));

    QTest::keyClick(&memo, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(memo.Caret(), (TextPosition{0, 0}));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&memo, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(memo.SelectedText(), QStringLiteral("fir"));
    // The anchor stays at the start and the caret moves down to the same place in the next line.
    QTest::keyClick(&memo, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(memo.SelectedText(), QStringLiteral("first\nsec"));
    QTest::keyClick(&memo, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(memo.SelectedText(), QStringLiteral("first\nsecond"));
    // From the end of a line one step right crosses the line break, so the caret is now at the
    // start of "third".
    QTest::keyClick(&memo, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(memo.SelectedText(), QStringLiteral("first\nsecond\n"));
    // Without Shift the selection is dropped and the caret steps back from where it was, over the
    // line break to the end of "second". It does not jump to the start of the old selection.
    QTest::keyClick(&memo, Qt::Key_Left);
    QVERIFY(!memo.HasSelection());
    QCOMPARE(memo.Caret(), (TextPosition{1, 6}));
    // "first" is shorter than "second", so the caret stops at its end and only the line break and
    // "second" are selected.
    QTest::keyClick(&memo, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(memo.SelectedText(), QStringLiteral("\nsecond"));
    // The anchor is still the end of "second", so the selection now runs the other way, down to
    // the end of the listing.
    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(memo.SelectedText(), QStringLiteral("\nthird"));
    QTest::keyClick(&memo, Qt::Key_Home, Qt::ShiftModifier);
    QCOMPARE(memo.SelectedText(), QStringLiteral("\n"));
    // A page up goes beyond the first line and stops at the start of the listing.
    QTest::keyClick(&memo, Qt::Key_PageUp, Qt::ShiftModifier);
    QCOMPARE(memo.Caret(), (TextPosition{0, 0}));

    // Ctrl+A and Ctrl+C from the keyboard.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("first\nsecond\nthird"));

    // Keys never edit: the listing stays as it was.
    QTest::keyClicks(&memo, QStringLiteral("xy"));
    QTest::keyClick(&memo, Qt::Key_Backspace);
    QTest::keyClick(&memo, Qt::Key_Delete);
    QTest::keyClick(&memo, Qt::Key_Return);
    QCOMPARE(memo.Lines()->Text(), std::string("first\r\nsecond\r\nthird\r\n"));
}

void TestMemo::keysAndWheelScroll()
{
    StoredMemo memo;
    QVERIFY(ShowMemo(memo));
    memo.setFocus();
    for (int i = 0; i < 1000; ++i)
        memo.Lines()->Add("(ab)");
    QCoreApplication::processEvents();
    const int rows = memo.VisibleRowCount();
    const auto end = static_cast<std::uint64_t>(1000 - rows);
    // The starting point: the view has followed the lines to the end, so the keys below really do
    // move it.
    QCOMPARE(memo.TopLine(), end);

    QTest::keyClick(&memo, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(memo.TopLine(), std::uint64_t{0});
    QCOMPARE(memo.verticalScrollBar()->value(), 0);
    // The caret walks down to the last row in sight; one more and the view follows it.
    for (int i = 0; i < rows - 1; ++i)
        QTest::keyClick(&memo, Qt::Key_Down);
    QCOMPARE(memo.TopLine(), std::uint64_t{0});
    // The caret was on line rows - 1, the last in sight. It goes to line `rows`, and the view
    // moves by just one line.
    QTest::keyClick(&memo, Qt::Key_Down);
    QCOMPARE(memo.TopLine(), std::uint64_t{1});
    // The view and the caret both move by a full page: the top from 1 to 1 + rows, the caret from
    // `rows` to 2 * rows.
    QTest::keyClick(&memo, Qt::Key_PageDown);
    QCOMPARE(memo.TopLine(), std::uint64_t(1 + rows));
    QCOMPARE(memo.Caret().line, std::uint64_t(2 * rows));
    QTest::keyClick(&memo, Qt::Key_PageUp);
    QCOMPARE(memo.TopLine(), std::uint64_t{1});
    // With Ctrl the view scrolls alone: the caret stays on line `rows`, where the page up left it.
    QTest::keyClick(&memo, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(memo.TopLine(), std::uint64_t{2});
    QCOMPARE(memo.Caret().line, std::uint64_t(rows));
    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(memo.TopLine(), end);
    QCOMPARE(memo.Caret(), (TextPosition{999, 4}));

    // One notch upwards, which moves the view by the number of lines set for the application.
    QWheelEvent wheel(QPointF(20, 20), memo.viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(memo.viewport(), &wheel);
    QCOMPARE(memo.TopLine(), end - static_cast<std::uint64_t>(QApplication::wheelScrollLines()));
}

void TestMemo::mouseSelection()
{
    StoredMemo memo;
    QVERIFY(ShowMemo(memo));
    for (const char* line : {"((ab)c)", "(a(bc))", "last"})
        memo.Lines()->Add(line);
    QCoreApplication::processEvents();
    QCOMPARE(memo.TopLine(), std::uint64_t{0});
    const AdvanceTable& adv = memo.Advances();
    const qreal rowHeight = QFontMetricsF(memo.DrawFont()).lineSpacing();
    // Just right of the boundary after `bytes` bytes of `line`, in the middle of its row.
    const auto at = [&](int line, std::string_view bytes) {
        qreal x = TMemo::TextMargin;
        for (char c : bytes)
            x += adv[static_cast<unsigned char>(c)];
        // One pixel to the right still lies in the left half of the next character, so the hit
        // goes to the intended boundary whatever the rounding.
        return QPoint(qRound(x + 1), qRound((line + 0.5) * rowHeight));
    };
    QWidget* view = memo.viewport();
    QCOMPARE(memo.PositionAt(at(0, "((")), (TextPosition{0, 2}));

    QTest::mousePress(view, Qt::LeftButton, {}, at(0, "(("));
    // The drag runs from {0, 2} to {1, 3}, so it takes in the line break between them.
    QTest::mouseMove(view, at(1, "(a("));
    QTest::mouseRelease(view, Qt::LeftButton, {}, at(1, "(a("));
    QCOMPARE(memo.SelectedText(), QStringLiteral("ab)c)\n(a("));

    // Shift keeps the anchor where the drag began and moves only the caret.
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, at(2, "la"));
    QCOMPARE(memo.SelectedText(), QStringLiteral("ab)c)\n(a(bc))\nla"));

    // A double click selects the whole line, without its line break.
    QTest::mouseDClick(view, Qt::LeftButton, {}, at(1, "("));
    QCOMPARE(memo.SelectedText(), QStringLiteral("(a(bc))"));

    // Below the last line is the end of the listing.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, view->height() - 2));
    QCOMPARE(memo.Caret(), (TextPosition{2, 4}));
    QVERIFY(!memo.HasSelection());
}

void TestMemo::selectionIsPainted()
{
    StoredMemo memo;
    QVERIFY(ShowMemo(memo));
    for (int i = 0; i < 3; ++i)
        memo.Lines()->Add("((ab)c)((ab)c)");
    QCoreApplication::processEvents();
    memo.SetSelection({1, 0}, {1, 7});
    const QImage image = memo.viewport()->grab().toImage();
    const int rowHeight = qCeil(QFontMetricsF(memo.DrawFont()).lineSpacing());
    // The test gives the memo no focus, so the colour expected is that of an inactive selection.
    const QColor highlight = memo.palette().color(QPalette::Inactive, QPalette::Highlight);
    const QColor base = memo.palette().color(QPalette::Base);
    const int x = TMemo::TextMargin + 1; // the left edge of the first selected byte
    QCOMPARE(image.pixelColor(x, rowHeight).rgb(), highlight.rgb()); // top edge of line 1
    QCOMPARE(image.pixelColor(x, 0).rgb(), base.rgb());
    // The lines above and below keep the plain background: the highlight must not spill over the
    // edges of its row.
    QCOMPARE(image.pixelColor(x, 2 * rowHeight).rgb(), base.rgb());
}

QTEST_MAIN(TestMemo)
// What a screen reader meets of a note: a notification of the window, named with the note,
// told each time (Orca speaks a notification as it comes to show), hidden before the first.
void TestMemo::aNoteIsANotificationThatShowsEachTimeItIsTold()
{
    QWidget window;
    QWidget field(&window);
    ReaderNote& note = ReaderNote::In(window);
    QCOMPARE(&ReaderNote::In(window), &note);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&note);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Notification);
    QVERIFY(iface->state().invisible);
    QVERIFY(QAccessible::queryAccessibleInterface(&window)->indexOfChild(iface) >= 0);

    QSignalSpy told(&note, &ReaderNote::told);
    ReaderNote::Tell(field, QStringLiteral("Поиск продолжен с начала листинга."));
    ReaderNote::Tell(field, QStringLiteral("Поиск продолжен с начала листинга."));
    QCOMPARE(told.count(), 2); // the same note twice is said twice
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Поиск продолжен с начала листинга."));
    QVERIFY(!iface->state().invisible);
    QVERIFY(note.isHidden()); // nothing on the screen
}

// The key presses that reach the application's event filters, where Qt's bridge hands each
// to a screen reader: a shortcut's press never gets there.
class PressesSeen : public QObject {
public:
    PressesSeen() { qApp->installEventFilter(this); }
    ~PressesSeen() override { qApp->removeEventFilter(this); }
    PressesSeen(const PressesSeen&) = delete;
    PressesSeen& operator=(const PressesSeen&) = delete;
    QList<QKeyCombination> pressed;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && event->spontaneous())
            pressed << static_cast<QKeyEvent*>(event)->keyCombination();
        return false;
    }
};

// Copy and Select All from the keyboard, as the window system delivers them: a screen reader
// hears of the key (Orca tells a copy or a select-all by it), and the actions still do theirs.
// A key the memo does not take for itself, Ctrl+G, stays a shortcut for the window.
void TestMemo::copyAndSelectAllArePressesAScreenReaderSees()
{
    StoredMemo memo;
    QVERIFY(ShowMemo(memo));
    memo.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&memo));
    memo.setFocus();
    for (const char* line : {"first", "second"})
        memo.Lines()->Add(line);
    QCoreApplication::processEvents();
    int goTo = 0;
    QAction go(&memo);
    go.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    memo.addAction(&go);
    connect(&go, &QAction::triggered, [&goTo] { ++goTo; });

    QGuiApplication::clipboard()->clear();
    PressesSeen seen;
    QTest::keyClick(memo.windowHandle(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(memo.windowHandle(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(memo.windowHandle(), Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("first\nsecond"));
    QVERIFY(seen.pressed.contains(QKeyCombination(Qt::ControlModifier, Qt::Key_A)));
    QVERIFY(seen.pressed.contains(QKeyCombination(Qt::ControlModifier, Qt::Key_C)));
    QVERIFY(!seen.pressed.contains(QKeyCombination(Qt::ControlModifier, Qt::Key_G)));
    QCOMPARE(goTo, 1);
}

#include "tst_memo.moc"
