/*
 * Checks where Ctrl+Left and Ctrl+Right, with and without Shift, leave the anchor and the caret of
 * a memo. A fresh memo is filled with the sample lines and shown for each test and each table row;
 * the test places an empty selection, sends key events and reads back the positions or the
 * accessible text. The last test builds a memo of its own and holds each landing place against a
 * QPlainTextEdit with the same lines, so that the table and Qt's own editor both pin the word
 * rules.
 */
#include "tests/memo/MemoFixtures.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

using namespace combinations;

namespace {

// Lines of the listing and a few of other text, one per row of the tables below.
const std::string Lines[] = {"((ab)cdefghij)", "((ab)(cd))", "a  b, cd", "(a)  ", ""};

// Presses `keys`, each a Ctrl key: "R" Ctrl+Right, "L" Ctrl+Left, "r" and "l" with Shift too.
void Press(QWidget& widget, const QString& keys)
{
    // The letter gives the direction and its case gives Shift: "rR" selects one span to the right,
    // then makes a plain move on from the caret. Any letter other than r counts as left.
    for (const QChar k : keys) {
        const Qt::Key key = k.toLower() == u'r' ? Qt::Key_Right : Qt::Key_Left;
        const Qt::KeyboardModifiers mods =
            k.isLower() ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
        QTest::keyClick(&widget, key, mods);
    }
}

// Puts the line break between lines only. One after the last line would give the editor an extra
// empty block, and Ctrl+Right at the end of the text would then have somewhere to go. Latin-1
// turns each byte into one character, so a column means the same place in both widgets.
QString Joined(const std::string* lines, std::size_t count)
{
    QString text;
    for (std::size_t i = 0; i < count; ++i)
        text += (i ? QStringLiteral("\n") : QString()) + QString::fromLatin1(lines[i]);
    return text;
}

} // namespace

class TestMemoWords : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_memo.reset(); }
    void ctrlArrowsMoveAndSelectByWord_data();
    void ctrlArrowsMoveAndSelectByWord();
    void aReaderSaysEachSpanPassed();
    void landsWhereQPlainTextEditLands();

private:
    std::unique_ptr<StoredMemo> m_memo;
};

// Qt Test calls this before each test function and each data row, so no row starts from the
// selection another one left. If the check here fails, the test function is not run.
void TestMemoWords::init()
{
    m_memo = std::make_unique<StoredMemo>();
    for (const std::string& line : Lines)
        m_memo->Lines()->Add(line);
    QCoreApplication::processEvents();
    QVERIFY(ShowMemo(*m_memo));
}

void TestMemoWords::ctrlArrowsMoveAndSelectByWord_data()
{
    // The first two columns are the starting place, the last four the anchor and the caret after
    // the keys. Without Shift the anchor goes along with the caret, so both pairs are equal.
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("anchorLine");
    QTest::addColumn<int>("anchorColumn");
    QTest::addColumn<int>("caretLine");
    QTest::addColumn<int>("caretColumn");
    // From before "a" of "((ab)cdefghij)": "ab", ")", "cdefghij", ")", over the line break,
    // then "((" of the next line.
    QTest::newRow("right: the word") << 0 << 2 << "R" << 0 << 4 << 0 << 4;
    QTest::newRow("right: the bracket after it") << 0 << 2 << "RR" << 0 << 5 << 0 << 5;
    QTest::newRow("right: the next word") << 0 << 2 << "RRR" << 0 << 13 << 0 << 13;
    QTest::newRow("right: to the line's end") << 0 << 2 << "RRRR" << 0 << 14 << 0 << 14;
    QTest::newRow("right: over the line break") << 0 << 14 << "R" << 1 << 0 << 1 << 0;
    QTest::newRow("right: a run of brackets") << 1 << 0 << "R" << 1 << 2 << 1 << 2;
    QTest::newRow("right: from inside a word") << 0 << 7 << "R" << 0 << 13 << 0 << 13;
    // In "a  b, cd" the spaces belong to the span before them: from 0 the caret passes "a" and two
    // spaces to 3, and in the next row "," and one space take it from 4 to 6.
    QTest::newRow("right: a word and the spaces after it") << 2 << 0 << "R" << 2 << 3 << 2 << 3;
    QTest::newRow("right: a comma and a space") << 2 << 4 << "R" << 2 << 6 << 2 << 6;
    QTest::newRow("right: the spaces at the end") << 3 << 2 << "R" << 3 << 5 << 3 << 5;
    // This is the last line, so there is no line break to pass and the caret stays.
    QTest::newRow("right: an empty line") << 4 << 0 << "R" << 4 << 0 << 4 << 0;
    QTest::newRow("left: the word before") << 0 << 4 << "L" << 0 << 2 << 0 << 2;
    // The four presses stop at 13, 5, 4 and 2, the same borders as on the way right.
    QTest::newRow("left: back over the spans") << 0 << 14 << "LLLL" << 0 << 2 << 0 << 2;
    QTest::newRow("left: from inside a word") << 0 << 7 << "L" << 0 << 5 << 0 << 5;
    QTest::newRow("left: over the line break") << 1 << 0 << "L" << 0 << 14 << 0 << 14;
    QTest::newRow("left: over spaces to a word") << 2 << 3 << "L" << 2 << 0 << 2 << 0;
    QTest::newRow("left: at the start of the listing") << 0 << 0 << "L" << 0 << 0 << 0 << 0;
    QTest::newRow("shift+right selects the word") << 0 << 2 << "r" << 0 << 2 << 0 << 4;
    QTest::newRow("shift+right selects on") << 0 << 2 << "rrr" << 0 << 2 << 0 << 13;
    QTest::newRow("shift+left selects back") << 0 << 13 << "ll" << 0 << 13 << 0 << 4;
    // The start of a line is a stop of its own: the first press ends at 1:0, and only the second
    // passes the break to 0:14.
    QTest::newRow("shift+left over the line break") << 1 << 2 << "ll" << 1 << 2 << 0 << 14;
    // The first press selects 2 to 4; the plain one goes on from the caret at 4, not from the
    // anchor, and brings both to 5.
    QTest::newRow("a plain move ends the selection") << 0 << 2 << "rR" << 0 << 5 << 0 << 5;
}

void TestMemoWords::ctrlArrowsMoveAndSelectByWord()
{
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, keys);
    QFETCH(int, anchorLine);
    QFETCH(int, anchorColumn);
    QFETCH(int, caretLine);
    QFETCH(int, caretColumn);
    const auto at = [](int l, int c) {
        return TextPosition{static_cast<std::uint64_t>(l), static_cast<std::uint64_t>(c)};
    };
    m_memo->SetSelection(at(line, column), at(line, column));
    Press(*m_memo, keys);
    QCOMPARE(m_memo->Anchor(), at(anchorLine, anchorColumn));
    QCOMPARE(m_memo->Caret(), at(caretLine, caretColumn));
}

// Orca, on each Ctrl+Right of a series, says the text from where the caret was to where it is.
void TestMemoWords::aReaderSaysEachSpanPassed()
{
    QAccessibleTextInterface* text = TextOf(*m_memo);
    m_memo->SetSelection({0, 2}, {0, 2});
    QStringList said;
    for (int i = 0; i < 3; ++i) {
        // Both offsets come from the accessible text, as a reader would get them, so the test also
        // ties the caret told there to the one the keys move.
        const int before = text->cursorPosition();
        Press(*m_memo, QStringLiteral("R"));
        said << text->text(before, text->cursorPosition());
    }
    QCOMPARE(said, (QStringList{"ab", ")", "cdefghij"}));
}

// On lines of the listing, from every place, one Ctrl+Right and one Ctrl+Left take the caret
// where they take it in Qt's own plain text editor.
void TestMemoWords::landsWhereQPlainTextEditLands()
{
    // The lines of N = 4 (the report line aside) and the longer one above.
    std::vector<std::string> lines(std::begin(Four), std::end(Four) - 1);
    lines.push_back(Lines[0]);
    // The memo that init fills also holds lines with spaces and commas, which are not lines of a
    // listing.
    StoredMemo memo;
    for (const std::string& line : lines)
        memo.Lines()->Add(line);
    QCoreApplication::processEvents();
    QVERIFY(ShowMemo(memo));
    const std::size_t count = lines.size();
    QPlainTextEdit plain;
    plain.setPlainText(Joined(lines.data(), count));
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    const QTextDocument* document = plain.document();
    // The column runs up to and including the line's length, so the end of the line is tried too:
    // a line of 14 characters gives 15 places and 30 moves.
    for (std::uint64_t line = 0; line < count; ++line)
        for (std::uint64_t column = 0; column <= lines[line].size(); ++column)
            for (const QString& key : {QStringLiteral("R"), QStringLiteral("L")}) {
                // Both widgets are set back before each press, so one wrong landing cannot shift
                // the places after it.
                memo.SetSelection({line, column}, {line, column});
                Press(memo, key);
                // A cursor made from a block stands at the block's start; adding the column gives
                // the position in the whole document that setPosition expects.
                QTextCursor cursor(document->findBlockByNumber(static_cast<int>(line)));
                cursor.setPosition(cursor.position() + static_cast<int>(column));
                plain.setTextCursor(cursor);
                Press(plain, key);
                const QTextCursor landed = plain.textCursor();
                // Each line is one block of the document, so block number and position in the
                // block compare directly with the memo's line and offset.
                const TextPosition expected{static_cast<std::uint64_t>(landed.blockNumber()),
                                            static_cast<std::uint64_t>(landed.positionInBlock())};
                QVERIFY2(memo.Caret() == expected,
                         qPrintable(QStringLiteral("Ctrl+%1 from %2:%3 went to %4:%5, not %6:%7")
                                        .arg(key)
                                        .arg(line)
                                        .arg(column)
                                        .arg(memo.Caret().line)
                                        .arg(memo.Caret().offset)
                                        .arg(expected.line)
                                        .arg(expected.offset)));
            }
}

QTEST_MAIN(TestMemoWords)
#include "tst_memowords.moc"
