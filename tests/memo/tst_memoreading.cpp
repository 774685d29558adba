// Reading a long listing line by line and page by page, as a screen reader hears it: each
// move is told as one change at most, then the caret where it ended, at an offset other than
// the one before, so that no move goes unspoken.
#include "lines/ComputedListing.h"
#include "tests/memo/MemoFixtures.h"
#include "tests/support/Waits.h"
#include "toolkit/memo/MemoSelection.h"
#include "toolkit/memo/TMemo.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

using namespace combinations;

namespace {

struct Heard {
    int removals = 0;
    int insertions = 0;
    int updates = 0;
    int caretEvents = 0;
    int caret = -1;
    bool caretLast = false;
};

// A memo beside a line edit that has the focus.
struct UnfocusedMemo {
    QWidget window;
    StoredMemo* memo = new StoredMemo(&window);
    QLineEdit* other = new QLineEdit(&window);

    bool Show()
    {
        memo->setGeometry(0, 0, 265, 220);
        other->setGeometry(0, 230, 100, 20);
        window.resize(265, 256);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        other->setFocus();
        return !memo->hasFocus();
    }
};

} // namespace

class TestMemoReading : public QObject {
    Q_OBJECT
private slots:
    void everyMoveIsToldOnce_data();
    void everyMoveIsToldOnce();
    void anUnfocusedListingIsToldWhenItTakesTheFocus();
    void aMoveWhileUnfocusedIsToldAfterTheFocusEvent();
    void readingOnGoesOnFromTheCaret_data();
    void readingOnGoesOnFromTheCaret();
};

void TestMemoReading::everyMoveIsToldOnce_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("mostChanges"); // presses that may change the text
    // Pages of about 13 lines through a window of 50 lines before the view and thousands
    // read ahead: going up it slides every third page or so, by lines every 30 lines or more;
    // going down, only where the read-ahead ends.
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 40 << 20;
    QTest::newRow("Up") << int(Qt::Key_Up) << 200 << 8;
    QTest::newRow("Page Down from the top") << int(Qt::Key_PageDown) << 40 << 20;
    QTest::newRow("Down from the top") << int(Qt::Key_Down) << 200 << 8;
}

void TestMemoReading::everyMoveIsToldOnce()
{
    QFETCH(int, key);
    QFETCH(int, presses);
    QFETCH(int, mostChanges);
    // N = 20's count of lines, each computed from its number.
    const CountingSource listing(387'420'489);
    TMemo memo(listing);
    QVERIFY(ShowMemo(memo, 265, 256));
    QCoreApplication::processEvents();
    const bool down = key == Qt::Key_PageDown || key == Qt::Key_Down;
    if (down)
        QTest::keyClick(&memo, Qt::Key_Home, Qt::ControlModifier);
    QAccessibleTextInterface* text = TextOf(memo);

    Heard heard;
    const HeardEvents events(memo, [&](const QAccessibleEvent& event) {
        switch (event.type()) {
        case QAccessible::TextInserted:
            ++heard.insertions;
            heard.caretLast = false;
            break;
        case QAccessible::TextRemoved:
            ++heard.removals;
            heard.caretLast = false;
            break;
        case QAccessible::TextUpdated:
            ++heard.updates;
            heard.caretLast = false;
            break;
        case QAccessible::TextCaretMoved:
            ++heard.caretEvents;
            heard.caret = static_cast<const QAccessibleTextCursorEvent&>(event).cursorPosition();
            heard.caretLast = true;
            break;
        default:
            heard.caretLast = false;
            break;
        }
    });
    int changes = 0;
    int before = text->cursorPosition();
    for (int i = 0; i < presses; ++i) {
        const std::uint64_t line = memo.Caret().line;
        heard = Heard();
        QTest::keyClick(&memo, Qt::Key(key));
        const QString where = QStringLiteral("press %1, line %2").arg(i + 1).arg(line);
        QVERIFY2(memo.Caret().line != line, qPrintable(where));
        // One change: the lines that left one end and came at the other, never the whole text.
        QVERIFY2(heard.removals <= 1 && heard.insertions <= 1 && heard.updates == 0,
                 qPrintable(where));
        QVERIFY2(heard.caretEvents == 1 && heard.caretLast, qPrintable(where));
        QVERIFY2(heard.caret == text->cursorPosition(), qPrintable(where));
        QVERIFY2(heard.caret != before, qPrintable(where));
        // The line the reader reads there is the caret's line.
        int start = 0;
        int end = 0;
        const QString read =
            text->textAtOffset(heard.caret, QAccessible::LineBoundary, &start, &end);
        QCOMPARE(read, QStringLiteral("line %1").arg(memo.Caret().line));
        changes += heard.removals + heard.insertions > 0 ? 1 : 0;
        before = heard.caret;
    }
    QVERIFY2(changes <= mostChanges, qPrintable(QString::number(changes)));
}

// Lines pour in while another control has the focus: nothing is told until the listing takes
// the focus, and then, after the focus event, the new text once and the caret. A reader that
// read the listing meanwhile has heard it all already.
void TestMemoReading::anUnfocusedListingIsToldWhenItTakesTheFocus()
{
    UnfocusedMemo shown;
    QVERIFY(shown.Show());
    StoredMemo* memo = shown.memo;
    memo->Lines()->Add("(abcd)");
    QCoreApplication::processEvents();

    QStringList seen;
    const HeardEvents events(
        *memo, [&](const QAccessibleEvent& event) { seen << QString::number(event.type(), 16); });
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1000) {
        for (int i = 0; i < 1000; ++i)
            memo->Lines()->Add("((ab)cd)");
        QCoreApplication::processEvents();
    }
    // Past the interval in which a focused memo would have told the last lines.
    QTest::qWait(2 * detail::MemoAccessNotifier::QuietMs);
    QVERIFY2(seen.isEmpty(), qPrintable(seen.join(u' ')));

    memo->setFocus();
    QVERIFY(memo->hasFocus());
    QVERIFY2(seen.isEmpty(), qPrintable(seen.join(u' '))); // the focus event is first
    const QString update = QString::number(QAccessible::TextUpdated, 16);
    const QString caret = QString::number(QAccessible::TextCaretMoved, 16);
    WAIT_COMPARE(seen, (QStringList{update, caret}));
    QAccessibleTextInterface* text = TextOf(*memo);
    QCOMPARE(text->cursorPosition(), text->characterCount());
    QVERIFY(text->text(0, text->characterCount()).endsWith(QStringLiteral("\n((ab)cd)")));

    // Away again, more lines; a reader that asks meanwhile reads the text as it is, and so
    // hears nothing more of it when the listing takes the focus.
    shown.other->setFocus();
    for (int i = 0; i < 1000; ++i)
        memo->Lines()->Add("(a(bcd))");
    QCoreApplication::processEvents();
    seen.clear();
    QCOMPARE(text->cursorPosition(), text->characterCount());
    QVERIFY(text->text(0, text->characterCount()).endsWith(QStringLiteral("\n(a(bcd))")));
    memo->setFocus();
    QTest::qWait(2 * detail::MemoAccessNotifier::QuietMs);
    QVERIFY2(seen.isEmpty(), qPrintable(seen.join(u' ')));
}

// A dialog's command selects in the listing while the dialog has the focus: nothing is told
// until the listing has the focus again, and then, after the focus event, only where it ended.
// Told before the focus event, a reader would take the listing's events for its focus and say
// nothing of it.
void TestMemoReading::aMoveWhileUnfocusedIsToldAfterTheFocusEvent()
{
    UnfocusedMemo shown;
    QVERIFY(shown.Show());
    StoredMemo* memo = shown.memo;
    memo->Lines()->Add("(abcd)");
    memo->Lines()->Add("((ab)cd)");
    QCoreApplication::processEvents();
    QStringList seen;
    const HeardEvents events(*memo, [&](const QAccessibleEvent& event) {
        const QString move = CaretOrSelection(event);
        seen << (move.isEmpty() ? QString::number(event.type(), 16) : move);
    });
    memo->SelectAndShow({1, 1}, {1, 5});
    memo->MoveCaret({1, 3}, true);
    QVERIFY2(seen.isEmpty(), qPrintable(seen.join(u'|')));
    memo->setFocus();
    QVERIFY2(seen.isEmpty(), qPrintable(seen.join(u'|')));
    // The text is as it was: only the selection and the caret are told.
    WAIT_COMPARE(seen.join(u'|'), (QStringList{QStringLiteral("selection 8-10 caret 10"),
                                               QStringLiteral("caret 10")})
                                      .join(u'|'));
}

void TestMemoReading::readingOnGoesOnFromTheCaret_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<qulonglong>("from");
    QTest::addColumn<qulonglong>("atLeast"); // lines read, the report line included
    QTest::newRow("10 letters from the top: every line, then the report line")
        << 10 << 0ull << 6562ull;
    QTest::newRow("10 letters from the middle") << 10 << 3000ull << 3562ull;
    QTest::newRow("20 letters from line 1,000,000") << 20 << 1'000'000ull << 2000ull;
}

// Reading on (Orca's say-all): the reader fixes the text's length when it starts, then asks
// for each line at the offset after the one before, scrolls it into view and puts the caret
// there as it is spoken. Every line from the caret's comes once, in order, as far as the
// length goes: to the end of a listing of 10 letters, thousands of lines into one of 20.
void TestMemoReading::readingOnGoesOnFromTheCaret()
{
    QFETCH(int, count);
    QFETCH(qulonglong, from);
    QFETCH(qulonglong, atLeast);
    ComputedListing listing(count);
    listing.SetReached(LineCount(~std::uint64_t{0}));
    listing.SetReport("\xC2\xF0\xE5\xEC\xFF \xF0\xE0\xE1\xEE\xF2\xFB: 0:0:0.1");
    TMemo memo(listing);
    QVERIFY(ShowMemo(memo, 265, 256));
    memo.setFocus();
    memo.MoveCaret({from, 0}, false);
    QAccessibleTextInterface* text = TextOf(memo);

    const int told = text->characterCount();
    int offset = text->cursorPosition();
    std::uint64_t line = from;
    std::string scratch;
    while (offset < told) {
        int start = 0;
        int end = 0;
        const QString read = text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
        QVERIFY2(end > offset, qPrintable(QStringLiteral("offset %1").arg(offset)));
        const std::uint64_t length =
            listing.Offset(LineIndex(line + 1)) - listing.Offset(LineIndex(line)) - 2;
        QCOMPARE(read, detail::DecodedText(listing, {line, 0}, {line, length}, scratch));
        QCOMPARE(memo.Caret().line, line == from ? from : line - 1);
        text->scrollToSubstring(start, end);
        text->setCursorPosition(start);
        QCOMPARE(memo.Caret(), (TextPosition{line, 0}));
        offset = end + 1;
        ++line;
    }
    QVERIFY2(line - from >= atLeast, qPrintable(QString::number(line - from)));
}

QTEST_MAIN(TestMemoReading)
#include "tst_memoreading.moc"
