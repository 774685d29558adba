/*
 * Walks the accessibility tree of the main window and of two dialogs, and puts to the text fields
 * found there the questions a screen reader asks near the end of a text. ForEachField finds the
 * fields and hands them to a lambda, which checks the class of the accessible object and passes
 * the field on to AskAround. AskAround moves the caret to the end and leaves it there, and the
 * last check of the window test builds on that position. The main window is shown first, while the
 * dialogs are only constructed.
 */
#include "tests/support/CallWatchdog.h"
#include "toolkit/LineEditAccessible.h"
#include "toolkit/SpinEditAccessible.h"
#include "toolkit/memo/TMemo.h"
#include "ui/FindText.h"
#include "ui/GoToLine.h"
#include "ui/Unit1.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTest>
#include <functional>

using namespace combinations;

namespace {

// Every text object a reader finds under `root` (the listing aside).
void ForEachField(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& f)
{
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (child == nullptr)
            continue;
        // A TMemo is kept from the callback only; the walk still goes down into its children.
        if (child->textInterface() && !qobject_cast<TMemo*>(child->object()))
            f(child);
        ForEachField(child, f);
    }
}

// What a reader asks of a field at its caret at the end of its text (End, then Ctrl+Left), and
// at the offsets around it: each answer comes back, as text between its bounds.
void AskAround(QAccessibleInterface* field)
{
    QAccessibleTextInterface* text = field->textInterface();
    text->setCursorPosition(text->characterCount());
    const int size = text->characterCount();
    const std::string name = field->text(QAccessible::Name).toStdString();
    // For the text "4" the size is 1, so the offsets asked are -2, -1, 0, 0, 1 and 2: the negative
    // ones, the last character, the end and one past it.
    for (const int offset : {-2, -1, 0, size - 1, size, size + 1})
        for (const auto type : {QAccessible::CharBoundary, QAccessible::WordBoundary,
                                QAccessible::SentenceBoundary, QAccessible::LineBoundary}) {
            const CallWatchdog watchdog(name + " at " + std::to_string(offset));
            int start = 0;
            int end = 0;
            const QString at = text->textAtOffset(offset, type, &start, &end);
            // A negative start means there is no text at the offset, and the answer must then be
            // empty.
            QCOMPARE(at, start < 0 ? QString() : text->text(start, end));
            text->textBeforeOffset(offset, type, &start, &end);
            text->textAfterOffset(offset, type, &start, &end);
        }
}

} // namespace

class TestFieldReaders : public QObject {
    Q_OBJECT
private slots:
    void theWindowsFieldsAnswerAtTheirEnd();
    void theDialogsFieldsAnswerAtTheirEnd();
};

void TestFieldReaders::theWindowsFieldsAnswerAtTheirEnd()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.CSpinEdit1->SetValue(4);
    int fields = 0;
    bool sawCount = false;
    ForEachField(QAccessible::queryAccessibleInterface(&form), [&](QAccessibleInterface* field) {
        ++fields;
        QVERIFY(dynamic_cast<detail::LineEditAccessible*>(field) ||
                dynamic_cast<detail::SpinEditAccessible*>(field));
        AskAround(field);
        sawCount = sawCount || field->object() == form.CSpinEdit1;
    });
    // The count field has to be among those found; another field alone would satisfy the next
    // check.
    QVERIFY(sawCount);
    QVERIFY(fields >= 1);
    // The word at the caret after End, as Orca asks it on Ctrl+Left.
    QAccessibleTextInterface* count =
        QAccessible::queryAccessibleInterface(form.CSpinEdit1)->textInterface();
    int start = 0;
    int end = 0;
    QCOMPARE(count->textAtOffset(-2, QAccessible::WordBoundary, &start, &end), QStringLiteral("4"));
}

void TestFieldReaders::theDialogsFieldsAnswerAtTheirEnd()
{
    GoToLineDialog goTo(1'000'000, 12345, nullptr);
    FindTextDialog find(FindQuery{QStringLiteral("(ab)"), "(ab)", 4, true}, 4, nullptr);
    for (QDialog* dialog : {static_cast<QDialog*>(&goTo), static_cast<QDialog*>(&find)}) {
        int fields = 0;
        ForEachField(QAccessible::queryAccessibleInterface(dialog),
                     [&](QAccessibleInterface* field) {
                         ++fields;
                         QVERIFY(dynamic_cast<detail::LineEditAccessible*>(field));
                         AskAround(field);
                     });
        QCOMPARE(fields, 1);
    }
    // The questions only move the caret, so the line number given to the constructor is still the
    // value.
    QCOMPARE(QAccessible::queryAccessibleInterface(goTo.Field())->text(QAccessible::Value),
             QStringLiteral("12345"));
}

QTEST_MAIN(TestFieldReaders)
#include "tst_fieldreaders.moc"
