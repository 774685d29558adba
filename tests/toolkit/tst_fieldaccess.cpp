/*
 * Checks the text that screen readers get, through Qt's accessibility interfaces, from a plain
 * QLineEdit, from the count field TCSpinEdit and from the edits inside QFileDialog. The factory is
 * installed once before the first test, and the tests then ask QAccessible for an interface, as a
 * reader would. One table of rows drives both the line edit and the count field, so the two must
 * give the same answers. The boundary queries go through Ask(), which runs them under a watchdog
 * and hands back the bounds and text. The remaining tests check that role, name, value, state,
 * selection, geometry and editing still work through the same interfaces.
 */
#include "tests/support/CallWatchdog.h"
#include "toolkit/FieldAccessibility.h"
#include "toolkit/LineEditAccessible.h"
#include "toolkit/SpinEditAccessible.h"
#include "toolkit/TCSpinEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <utility>

using namespace combinations;

namespace {

enum class Query { At, Before, After };

// The -9 is neither a text offset nor the -1 that means "no span", so a query that never writes
// its bounds fails the comparisons instead of passing by chance.
struct Answer {
    int start = -9;
    int end = -9;
    QString text;
};

// Asks `text` what a reader asks, with the watchdog on.
Answer Ask(QAccessibleTextInterface* text, Query query, int offset,
           QAccessible::TextBoundaryType type)
{
    // Lives until the function returns, so it covers the query below. The tag names the data row
    // being run; tests without data rows have a null tag and need the fallback.
    const CallWatchdog watchdog(QTest::currentDataTag() ? QTest::currentDataTag() : "a query");
    Answer a;
    switch (query) {
    case Query::At:
        a.text = text->textAtOffset(offset, type, &a.start, &a.end);
        break;
    case Query::Before:
        a.text = text->textBeforeOffset(offset, type, &a.start, &a.end);
        break;
    case Query::After:
        a.text = text->textAfterOffset(offset, type, &a.start, &a.end);
        break;
    }
    return a;
}

constexpr QAccessible::TextBoundaryType AllTypes[] = {
    QAccessible::CharBoundary,      QAccessible::WordBoundary, QAccessible::SentenceBoundary,
    QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary};

} // namespace

// Lets test columns and QFETCH carry a Query. The macro has to stand at global scope, outside the
// unnamed namespace that holds the enum.
Q_DECLARE_METATYPE(Query)

class TestFieldAccess : public QObject {
    Q_OBJECT
private slots:
    // Runs before the first test. Qt caches the interface it makes for an object, so the factory
    // must be in place before anything asks for one.
    void initTestCase() { InstallFieldAccessibility(); }
    void boundaries_data();
    void boundaries();
    // Reuses the rows of boundaries(), so a row added there is also asked of the count field.
    void theCountFieldAnswersAsItsEditBox_data() { boundaries_data(); }
    void theCountFieldAnswersAsItsEditBox();
    void everyOffsetOfEveryFieldAnswers();
    void theRestIsQtsLineEdit();
    void theCountFieldIsASpinButtonWithItsValue();
    void theFileDialogsFieldsAreOurs();
};

// Each row gives a text, an offset, a boundary and a query, then the span expected. Both tests put
// the caret at the end, so offsets -1 (the end) and -2 (the caret) both stand for the text's
// length. Bounds of -1 and -1 with an empty string mean that there is no such span; ends are
// exclusive.
void TestFieldAccess::boundaries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QAccessible::TextBoundaryType>("type");
    QTest::addColumn<Query>("query");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("expected");
    const auto word = QAccessible::WordBoundary;
    const auto sentence = QAccessible::SentenceBoundary;
    const auto chr = QAccessible::CharBoundary;
    const auto line = QAccessible::LineBoundary;
    const QString four = QStringLiteral("4");
    // The count field with its caret at the end (End): where Qt 6.4 loops for good.
    QTest::newRow("word at the end") << four << 1 << word << Query::At << 0 << 1 << four;
    QTest::newRow("word at the caret (-2)") << four << -2 << word << Query::At << 0 << 1 << four;
    QTest::newRow("word at -1, the end") << four << -1 << word << Query::At << 0 << 1 << four;
    QTest::newRow("word at 0") << four << 0 << word << Query::At << 0 << 1 << four;
    // "4" has the valid offsets 0 and 1. Offset 2 lies past the end, and -3 in the next row is
    // below the two special values, so neither finds a span.
    QTest::newRow("word past the end") << four << 2 << word << Query::At << -1 << -1 << QString();
    QTest::newRow("word below -2") << four << -3 << word << Query::At << -1 << -1 << QString();
    QTest::newRow("sentence at the end") << four << 1 << sentence << Query::At << 0 << 1 << four;
    QTest::newRow("line at the end") << four << 1 << line << Query::At << 0 << 1 << four;
    QTest::newRow("line past the end") << four << 5 << line << Query::At << -1 << -1 << QString();
    // No character starts at offset 1 of "4", so a character query finds nothing there, while
    // word, sentence and line queries take the end as part of the last span.
    QTest::newRow("char at the end") << four << 1 << chr << Query::At << -1 << -1 << QString();
    QTest::newRow("char at 0") << four << 0 << chr << Query::At << 0 << 1 << four;
    QTest::newRow("char before the end") << four << 1 << chr << Query::Before << 0 << 1 << four;
    QTest::newRow("char before 0") << four << 0 << chr << Query::Before << -1 << -1 << QString();
    QTest::newRow("char after 0") << four << 0 << chr << Query::After << -1 << -1 << QString();
    QTest::newRow("word before the only word")
        << four << 1 << word << Query::Before << -1 << -1 << QString();
    QTest::newRow("word after the only word")
        << four << 0 << word << Query::After << -1 << -1 << QString();

    // Words are runs of letters and digits; what lies between them is a span of its own.
    const QString words = QStringLiteral("12 abc");
    // "12 abc" splits into 0 to 2, 2 to 3 and 3 to 6. Offset 6 is the end of the text and belongs
    // to the last span, "abc".
    QTest::newRow("last word at the end") << words << 6 << word << Query::At << 3 << 6 << "abc";
    QTest::newRow("the space between") << words << 2 << word << Query::At << 2 << 3 << " ";
    // Before and after are counted from the span holding the offset, not from the offset itself: 6
    // belongs to "abc", so the span before it is the space at 2 to 3.
    QTest::newRow("before the end") << words << 6 << word << Query::Before << 2 << 3 << " ";
    QTest::newRow("after 0") << words << 0 << word << Query::After << 2 << 3 << " ";
    QTest::newRow("after the space") << words << 2 << word << Query::After << 3 << 6 << "abc";
    QTest::newRow("after the last") << words << 4 << word << Query::After << -1 << -1 << QString();
    // -1 becomes 6, which is in the last span, so nothing follows; the next row asks for what
    // comes before and gets the space.
    QTest::newRow("after -1") << words << -1 << word << Query::After << -1 << -1 << QString();
    QTest::newRow("before -1") << words << -1 << word << Query::Before << 2 << 3 << " ";
    QTest::newRow("line of words") << words << 3 << line << Query::At << 0 << 6 << words;
    // Without a boundary the whole text is one span, so the row after this one finds nothing
    // before it.
    QTest::newRow("no boundary") << words << 3 << QAccessible::NoBoundary << Query::At << 0 << 6
                                 << words;
    QTest::newRow("no boundary before")
        << words << 3 << QAccessible::NoBoundary << Query::Before << -1 << -1 << QString();

    // A sentence runs over ". " and the spaces after it.
    const QString sentences = QStringLiteral("Конец. Начало");
    // Five letters, the full stop and the space make 7, so the second sentence runs from 7 to 13.
    // Offsets count QString characters, not UTF-8 bytes.
    QTest::newRow("first sentence")
        << sentences << 0 << sentence << Query::At << 0 << 7 << QStringLiteral("Конец. ");
    QTest::newRow("last sentence at the end")
        << sentences << 13 << sentence << Query::At << 7 << 13 << QStringLiteral("Начало");
    QTest::newRow("sentence before the end")
        << sentences << 13 << sentence << Query::Before << 0 << 7 << QStringLiteral("Конец. ");
    QTest::newRow("sentence after 0")
        << sentences << 0 << sentence << Query::After << 7 << 13 << QStringLiteral("Начало");

    // An empty field.
    const QString empty;
    // In an empty field offset 0 is both start and end. Word, sentence and line queries answer
    // with the empty span 0 to 0, which differs from the -1 and -1 of no span.
    QTest::newRow("empty: word at 0") << empty << 0 << word << Query::At << 0 << 0 << empty;
    QTest::newRow("empty: word at -1") << empty << -1 << word << Query::At << 0 << 0 << empty;
    // The length is 0, so offset 1 is already past the end, although -1 in the row above resolves
    // to 0 and is accepted.
    QTest::newRow("empty: word at 1") << empty << 1 << word << Query::At << -1 << -1 << empty;
    QTest::newRow("empty: sentence at 0") << empty << 0 << sentence << Query::At << 0 << 0 << empty;
    QTest::newRow("empty: line at 0") << empty << 0 << line << Query::At << 0 << 0 << empty;
    QTest::newRow("empty: char at 0") << empty << 0 << chr << Query::At << -1 << -1 << empty;
    QTest::newRow("empty: word before 0")
        << empty << 0 << word << Query::Before << -1 << -1 << empty;
    QTest::newRow("empty: word after 0") << empty << 0 << word << Query::After << -1 << -1 << empty;
}

void TestFieldAccess::boundaries()
{
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(QAccessible::TextBoundaryType, type);
    QFETCH(Query, query);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, expected);
    QLineEdit edit;
    edit.setText(text);
    // Puts the caret where the rows with offset -2 expect it; false moves it without selecting.
    edit.end(false);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&edit);
    // The bounds alone would not show whose interface answered; the cast proves that the installed
    // factory made it.
    QVERIFY(dynamic_cast<detail::LineEditAccessible*>(iface));
    const Answer a = Ask(iface->textInterface(), query, offset, type);
    QCOMPARE(a.start, start);
    QCOMPARE(a.end, end);
    QCOMPARE(a.text, expected);
}

void TestFieldAccess::theCountFieldAnswersAsItsEditBox()
{
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(QAccessible::TextBoundaryType, type);
    QFETCH(Query, query);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, expected);
    // The text goes straight into the inner edit, because many rows hold words and sentences that
    // SetValue() could not produce.
    TCSpinEdit spin;
    spin.Edit()->setText(text);
    spin.Edit()->end(false);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&spin);
    QVERIFY(dynamic_cast<detail::SpinEditAccessible*>(iface));
    // The inner edit is an accessible object in its own right, so a reader that lands on it must
    // also meet the replaced interface.
    QVERIFY(dynamic_cast<detail::LineEditAccessible*>(
        QAccessible::queryAccessibleInterface(spin.Edit())));
    // The query is put to the spin box itself, yet the bounds expected are those of the text in
    // its edit box.
    const Answer a = Ask(iface->textInterface(), query, offset, type);
    QCOMPARE(a.start, start);
    QCOMPARE(a.end, end);
    QCOMPARE(a.text, expected);
}

// Every offset from well before the text to well past it, with every boundary and query: the
// span found holds or neighbours the offset and is the text between its bounds.
void TestFieldAccess::everyOffsetOfEveryFieldAnswers()
{
    QLineEdit edit;
    // Fetched once and used for all the texts: the interface reads the edit as it is at each call.
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(&edit)->textInterface();
    const QStringList texts = {QString(), QStringLiteral("0"), QStringLiteral("  "),
                               QStringLiteral("((ab)cdefghij)"),
                               QStringLiteral("Конец. Начало! 0.0 ?")};
    for (const QString& t : texts) {
        // QLineEdit::setText() leaves the caret at the end, which is why -2 is taken as the text's
        // length in the checks below.
        edit.setText(t);
        const int size = static_cast<int>(t.size());
        // For "0" this runs from -3 to 3: one value below the special offsets, both of them, the
        // valid 0 and 1, and two past the end.
        for (int offset = -3; offset <= size + 2; ++offset)
            for (const QAccessible::TextBoundaryType type : AllTypes)
                for (const Query query : {Query::At, Query::Before, Query::After}) {
                    const Answer a = Ask(text, query, offset, type);
                    // The loops have no data rows, so this label is what tells which combination
                    // failed.
                    const QByteArray where = QStringLiteral("\"%1\" offset %2 type %3 query %4")
                                                 .arg(t)
                                                 .arg(offset)
                                                 .arg(type)
                                                 .arg(static_cast<int>(query))
                                                 .toUtf8();
                    // No span must be reported in full: both bounds -1 and no text. A start left
                    // at -9 does not enter here and fails the range check below.
                    if (a.start == -1) {
                        QVERIFY2(a.end == -1 && a.text.isEmpty(), where.constData());
                        continue;
                    }
                    QVERIFY2(0 <= a.start && a.start <= a.end && a.end <= size, where.constData());
                    QVERIFY2(a.text == t.mid(a.start, a.end - a.start), where.constData());
                    const int at =
                        offset == -1 || offset == -2 ? size : offset; // the caret is at the end
                    // The end bound is allowed to equal the offset, since the end of the text
                    // belongs to the last span.
                    if (query == Query::At)
                        QVERIFY2(a.start <= at && at <= a.end, where.constData());
                    // The span before may end right at the offset, as the character 0 to 1 does
                    // for offset 1.
                    if (query == Query::Before)
                        QVERIFY2(a.end <= at, where.constData());
                    // Strictly greater, because an offset at the start of a span is inside that
                    // span: in "12 abc" the word after offset 2 starts at 3.
                    if (query == Query::After)
                        QVERIFY2(a.start > at, where.constData());
                }
    }
}

// Checks what the replaced interface must keep from an ordinary line edit. The steps share one
// edit, so each expected text depends on the edits before it.
void TestFieldAccess::theRestIsQtsLineEdit()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("&Что искать:"), &window);
    auto* edit = new QLineEdit(&window);
    // The accessible name comes from the buddy label, with the "&" of its shortcut removed.
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addWidget(edit);
    edit->setText(QStringLiteral("abc def"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(edit);
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Что искать:"));
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("abc def"));
    QVERIFY(iface->state().editable);
    QVERIFY(iface->state().selectableText);
    QVERIFY(iface->state().focusable);
    QVERIFY(!iface->state().readOnly);

    QAccessibleTextInterface* text = iface->textInterface();
    QCOMPARE(text->characterCount(), 7);
    QCOMPARE(text->text(4, 7), QStringLiteral("def"));
    text->setCursorPosition(2);
    QCOMPARE(edit->cursorPosition(), 2);
    QCOMPARE(text->cursorPosition(), 2);
    QCOMPARE(text->selectionCount(), 0);
    // The first argument is the number of the selection, and a line edit has just number 0. The
    // range 4 to 7 excludes its end and covers "def".
    text->setSelection(0, 4, 7);
    QCOMPARE(edit->selectedText(), QStringLiteral("def"));
    int start = 0;
    int end = 0;
    text->selection(0, &start, &end);
    QCOMPARE(std::make_pair(start, end), std::make_pair(4, 7));
    QCOMPARE(text->selectionCount(), 1);
    text->removeSelection(0);
    QVERIFY(!edit->hasSelectedText());

    // The characters are where they are drawn, left to right on one row.
    window.show();
    // Character rectangles are compared with screen positions below, so the window has to be on
    // screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect a = text->characterRect(0);
    const QRect b = text->characterRect(1);
    QVERIFY(!a.isEmpty());
    QCOMPARE(b.top(), a.top());
    QVERIFY(b.left() > a.left());
    // The edit's own rectangle is mapped to the screen because characterRect() answers in screen
    // coordinates.
    QVERIFY(QRect(edit->mapToGlobal(QPoint()), edit->size()).contains(a));
    // Goes the other way, from a point to an offset: the middle of the second character must give
    // 1 again.
    QCOMPARE(text->offsetAtPoint(b.center()), 1);
    // 7 is the length of "abc def", a valid caret position with no character to draw.
    QVERIFY(text->characterRect(7).isEmpty());

    QAccessibleEditableTextInterface* editable = iface->editableTextInterface();
    QVERIFY(editable);
    // Traced from "abc def": "!" goes in at 3, then 0 to 3 ("abc") becomes "xy", then 2 to 3 (the
    // "!") is removed. As with selections, the end offset is not included.
    editable->insertText(3, QStringLiteral("!"));
    QCOMPARE(edit->text(), QStringLiteral("abc! def"));
    editable->replaceText(0, 3, QStringLiteral("xy"));
    QCOMPARE(edit->text(), QStringLiteral("xy! def"));
    editable->deleteText(2, 3);
    QCOMPARE(edit->text(), QStringLiteral("xy def"));
    iface->setText(QAccessible::Value, QStringLiteral("new"));
    QCOMPARE(edit->text(), QStringLiteral("new"));

    edit->setReadOnly(true);
    QVERIFY(iface->state().readOnly);
    QVERIFY(!iface->state().editable);

    // A password field shows readers no text.
    edit->setEchoMode(QLineEdit::Password);
    QVERIFY(iface->state().passwordEdit);
    // Three asterisks for the three letters of "new": the value tells the length and nothing more.
    // The text interface gives even less, no span and an empty string.
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("***"));
    const Answer hidden = Ask(text, Query::At, 0, QAccessible::WordBoundary);
    QCOMPARE(std::make_pair(hidden.start, hidden.end), std::make_pair(-1, -1));
    QVERIFY(text->text(0, 3).isEmpty());
}

void TestFieldAccess::theCountFieldIsASpinButtonWithItsValue()
{
    TCSpinEdit spin;
    spin.setAccessibleName(QStringLiteral("Число букв"));
    spin.SetValue(12);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&spin);
    QCOMPARE(iface->role(), QAccessible::SpinBox);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Число букв"));
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("12"));
    QAccessibleValueInterface* value = iface->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toInt(), 12);
    // Setting the value through the interface must reach the field's text, not just the number
    // reported back.
    value->setCurrentValue(7);
    QCOMPARE(spin.text(), QStringLiteral("7"));

    QAccessibleTextInterface* text = iface->textInterface();
    QCOMPARE(text->characterCount(), 1);
    text->setCursorPosition(1);
    QCOMPARE(spin.Edit()->cursorPosition(), 1);
    QCOMPARE(text->cursorPosition(), 1);
    QAccessibleEditableTextInterface* editable = iface->editableTextInterface();
    QVERIFY(editable);
    // Inserted after the "7" at offset 1, the digit makes "75", so the offset is passed on to the
    // inner edit unchanged.
    editable->insertText(1, QStringLiteral("5"));
    QCOMPARE(spin.text(), QStringLiteral("75"));
    text->setSelection(0, 0, 2);
    QCOMPARE(text->selectionCount(), 1);
}

// Qt's file dialog makes its own line edits (its file name field among them); readers meet
// each through ours.
void TestFieldAccess::theFileDialogsFieldsAreOurs()
{
    QFileDialog dialog(nullptr, QStringLiteral("Сохранить"));
    // A platform's native dialog is not built from QLineEdit widgets, so there would be nothing to
    // look up.
    dialog.setOptions(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(QStringLiteral("list.txt"));
    const QList<QLineEdit*> edits = dialog.findChildren<QLineEdit*>();
    QVERIFY(!edits.isEmpty());
    bool sawName = false;
    for (QLineEdit* edit : edits) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(edit);
        QVERIFY(dynamic_cast<detail::LineEditAccessible*>(iface));
        // With the caret at the end, the query at -2 below asks for the last word of the field.
        edit->end(false);
        const Answer a = Ask(iface->textInterface(), Query::At, -2, QAccessible::WordBoundary);
        // A full stop ends a word, so "list.txt" must answer "txt"; an empty field answers with
        // empty text.
        QCOMPARE(a.text, edit->text().isEmpty() ? QString() : edit->text().split(u'.').last());
        sawName = sawName || edit->text() == QStringLiteral("list.txt");
    }
    // Without this the loop could pass on other edits alone and never have met the file name
    // field.
    QVERIFY(sawName);
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestFieldAccess)
#include "tst_fieldaccess.moc"
