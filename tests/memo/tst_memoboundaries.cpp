// The boundaries a screen reader asks the memo for, read through its QAccessibleInterface.
#include "tests/memo/MemoFixtures.h"
#include "toolkit/memo/TMemo.h"
#include "toolkit/memo/TextBoundaries.h"

#include <QAccessible>
#include <QTest>

using namespace combinations;
using namespace combinations::detail;

// Checks which stretch of text the memo gives for a character, word, sentence, line or paragraph
// at, before or after an offset. boundaries_data() lists the questions with the text and range
// expected, and Qt Test runs boundaries() once for each row, on a fresh memo holding the listing
// of N = 4. sentencesAndWordsInProse() needs no memo: it calls SpanAt and SpanAfter on plain
// strings, for sentence ends and an empty text that the listing does not offer.
class TestMemoBoundaries : public QObject {
    Q_OBJECT
private slots:
    void boundaries_data();
    void boundaries();
    void sentencesAndWordsInProse();
};

// What a reader gets for each kind of boundary at the first, an inner and the last offset
// of the listing of N = 4, at its end, and past both ends.
void TestMemoBoundaries::boundaries_data()
{
    // The enum travels as an int and is cast back in boundaries(). The values streamed at the end
    // of this method must come in the order in which the columns are added here.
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
    // A question without an answer: no text, and -1 for both ends.
    const auto none = [](QAccessible::TextBoundaryType type, const char* ask, int offset) {
        return Row{type, ask, offset, QString(), -1, -1};
    };
    const QAccessible::TextBoundaryType C = QAccessible::CharBoundary;
    const QAccessible::TextBoundaryType W = QAccessible::WordBoundary;
    const QAccessible::TextBoundaryType S = QAccessible::SentenceBoundary;
    const QAccessible::TextBoundaryType L = QAccessible::LineBoundary;
    const QAccessible::TextBoundaryType P = QAccessible::ParagraphBoundary;
    // An end is one past the last character: "(abcd)" as a line runs from 0 to 6, and as a
    // sentence, with its break, from 0 to 7. For lines, "before" means the line before the one
    // that holds the offset: from 9, inside the second line, it is the whole first line, and from
    // 2 there is none. At the end of the text, 108, there is no character, but the last word,
    // sentence and line still answer.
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
    // Indexed by the enum's value, so the order must be that of QAccessible::TextBoundaryType,
    // where paragraph (3) comes before line (4).
    const char* const names[] = {"char", "word", "sentence", "paragraph", "line"};
    for (const Row& row : rows) {
        // The tag repeats the question, such as "word at 99", so a failure names its row.
        QTest::addRow("%s %s %d", names[row.type], row.ask, row.offset)
            << int(row.type) << QString::fromLatin1(row.ask) << row.offset << row.text << row.start
            << row.end;
    }
}

void TestMemoBoundaries::boundaries()
{
    QFETCH(int, type);
    QFETCH(QString, ask);
    QFETCH(int, offset);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);
    StoredMemo memo;
    AddFour(memo);
    QAccessibleTextInterface* iface = TextOf(memo);
    // The rows' offsets count in FourText, so a memo of another length ends the test here.
    QCOMPARE(iface->characterCount(), FourText.size());
    const auto boundary = static_cast<QAccessible::TextBoundaryType>(type);
    // -2 is neither an offset nor the -1 of a missing answer, so a call that leaves the ends unset
    // fails the comparisons below.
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
void TestMemoBoundaries::sentencesAndWordsInProse()
{
    // "Two!" starts at 5, "Three" at 11 and "0.5" at 17; the break is at 20 and "x" at 21.
    const QString prose = QStringLiteral("One. Two!  Three 0.5\nx");
    // "-" stands for no span at all, which an empty string could not tell from an empty span.
    const auto at = [&](int offset, QAccessible::TextBoundaryType type) {
        const std::optional<TextSpan> span = SpanAt(prose, offset, type);
        return span ? prose.mid(span->start, span->end - span->start) : QStringLiteral("-");
    };
    QCOMPARE(at(0, QAccessible::SentenceBoundary), QStringLiteral("One. "));
    QCOMPARE(at(4, QAccessible::SentenceBoundary), QStringLiteral("One. "));
    QCOMPARE(at(5, QAccessible::SentenceBoundary), QStringLiteral("Two!  "));
    // The point in "0.5" ends no sentence, but the break does and belongs to it: 11 to 21.
    QCOMPARE(at(12, QAccessible::SentenceBoundary), QStringLiteral("Three 0.5\n"));
    QCOMPARE(at(21, QAccessible::SentenceBoundary), QStringLiteral("x"));
    // For words the point does divide: "0" and "." are separate runs.
    QCOMPARE(at(17, QAccessible::WordBoundary), QStringLiteral("0"));
    QCOMPARE(at(18, QAccessible::WordBoundary), QStringLiteral("."));
    const std::optional<TextSpan> after = SpanAfter(prose, 12, QAccessible::SentenceBoundary);
    // A failing QVERIFY returns from the method, so an empty optional is never dereferenced below.
    QVERIFY(after);
    QCOMPARE(after->start, 21);
    // "x" is in the last sentence, so nothing follows it.
    QVERIFY(!SpanAfter(prose, 21, QAccessible::SentenceBoundary));
    QVERIFY(!SpanAt(QString(), 0, QAccessible::CharBoundary));
    // An empty text has no character at 0, yet a word asked for there is an empty span, not a
    // missing one.
    const std::optional<TextSpan> empty = SpanAt(QString(), 0, QAccessible::WordBoundary);
    QVERIFY(empty && empty->start == 0 && empty->end == 0);
}

QTEST_MAIN(TestMemoBoundaries)
#include "tst_memoboundaries.moc"
