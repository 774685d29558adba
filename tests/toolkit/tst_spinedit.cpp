/*
 * Checks how the count field TCSpinEdit turns freely typed text into a 32-bit integer and back.
 * The tests mostly put text straight into the line edit and then read it through Value(), a step,
 * a loss of focus or the accessible value. The first three replace text that is no count, while
 * the accessible value only looks at it. Other tests cover the bounds, saturation at the ends of
 * the range, the step buttons and keys, and the auto-repeat times.
 */
#include "toolkit/TCSpinEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace combinations;

namespace {

// Opens up what the tests need to reach: the button geometry and the step state.
class SpinEdit : public TCSpinEdit {
public:
    using TCSpinEdit::stepEnabled;

    // Goes to the line edit directly, so neither the validation of keystrokes nor the decimal
    // formatting of SetValue() touches the text.
    void SetText(const QString& text) { lineEdit()->setText(text); }
    // Inserts at the caret and replaces a selection, as a paste does.
    void Paste(const QString& text) { lineEdit()->insert(text); }

    // Asks the style where it draws the button for the current size, so call it after resizing.
    // The point is in the widget's own coordinates, as QTest::mouseClick() expects.
    QPoint ButtonCenter(QStyle::SubControl button) const
    {
        QStyleOptionSpinBox option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_SpinBox, &option, button, this).center();
    }
    // Delivers the event straight to the field, so a test can choose the reason and needs no
    // active window.
    void LoseFocus(Qt::FocusReason reason = Qt::TabFocusReason)
    {
        QFocusEvent event(QEvent::FocusOut, reason);
        QCoreApplication::sendEvent(this, &event);
    }
};

} // namespace

class TestSpinEdit : public QObject {
    Q_OBJECT
private slots:
    void valueReadsText_data();
    void valueReadsText();
    void startsAtZeroAndShowsSetValueInDecimal();
    void typingAcceptsAnyText();
    void focusOutNormalisesJunkAndKeepsCounts_data();
    void focusOutNormalisesJunkAndKeepsCounts();
    void onlyFocusGoingElsewhereReadsText_data();
    void onlyFocusGoingElsewhereReadsText();
    void tabAndContextMenuInAWindow();
    void accessibleValueIsTheShownCount();
    void arrowKeysStepByOne();
    void buttonsStepByOne();
    void steppingSaturatesAtTheEnds();
    void steppingStartsFromZeroOnJunk();
    void boundsClampValueAndSteps();
    void buttonsRepeatAfter400msEvery100ms();
};

// A count is optional leading spaces, then either decimal digits with an optional sign or unsigned
// hex digits after "$", "x", "X" or "0x". Text that is a count stays as typed; other text reads as
// 0 and is replaced by "0".
void TestSpinEdit::valueReadsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("textAfter");

    QTest::newRow("empty") << "" << 0 << "0";
    QTest::newRow("spaces only") << "   " << 0 << "0";
    QTest::newRow("lone minus") << "-" << 0 << "0";
    QTest::newRow("lone plus") << "+" << 0 << "0";
    QTest::newRow("lone dollar") << "$" << 0 << "0";
    QTest::newRow("lone 0x") << "0x" << 0 << "0";
    QTest::newRow("decimal") << "12" << 12 << "12";
    QTest::newRow("leading spaces") << "  12" << 12 << "  12";
    // Spaces are accepted in front but not behind, so this reads as 0 while the row above reads as
    // 12.
    QTest::newRow("trailing space") << "12 " << 0 << "0";
    QTest::newRow("plus sign") << "+7" << 7 << "+7";
    QTest::newRow("minus sign") << "-7" << -7 << "-7";
    QTest::newRow("leading zeros") << "007" << 7 << "007";
    QTest::newRow("leading zero is not octal") << "010" << 10 << "010";
    QTest::newRow("binary prefix") << "0b11" << 0 << "0";
    QTest::newRow("int32 max") << "2147483647" << INT32_MAX << "2147483647";
    // One above the largest value is refused and gives 0; it neither wraps nor stops at the
    // maximum.
    QTest::newRow("above int32 max") << "2147483648" << 0 << "0";
    QTest::newRow("int32 min") << "-2147483648" << INT32_MIN << "-2147483648";
    QTest::newRow("below int32 min") << "-2147483649" << 0 << "0";
    QTest::newRow("dollar hex") << "$10" << 16 << "$10";
    QTest::newRow("x hex lower") << "x1f" << 31 << "x1f";
    QTest::newRow("X hex upper") << "X1F" << 31 << "X1F";
    QTest::newRow("0x hex max") << "0x7FFFFFFF" << INT32_MAX << "0x7FFFFFFF";
    // Hex is taken as a 32-bit pattern, so the top bit makes the value negative: 0xFFFFFFFF is -1
    // and 0x80000000 is the smallest int. A fifth byte, as in 0x100000000, no longer fits and
    // gives 0.
    QTest::newRow("0x all bits set is -1") << "0xFFFFFFFF" << -1 << "0xFFFFFFFF";
    QTest::newRow("0x top bit is int32 min") << "0x80000000" << INT32_MIN << "0x80000000";
    QTest::newRow("hex wider than 32 bits") << "0x100000000" << 0 << "0";
    QTest::newRow("sign before hex") << "-$10" << 0 << "0";
    QTest::newRow("exponent") << "1e3" << 0 << "0";
    // Unicode counts this character as a digit, but the field reads ASCII digits alone.
    QTest::newRow("non-ASCII digit") << QString::fromUtf8("\xd9\xa3") << 0 << "0"; // Arabic 3
}

void TestSpinEdit::valueReadsText()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(QString, textAfter);

    SpinEdit spin;
    spin.SetText(text);
    // Value() has to come before the text is compared, because reading is what replaces junk with
    // "0".
    QCOMPARE(spin.Value(), value);
    QCOMPARE(spin.text(), textAfter);
    QCOMPARE(spin.Value(), value); // reading again changes nothing
}

void TestSpinEdit::startsAtZeroAndShowsSetValueInDecimal()
{
    SpinEdit spin;
    QCOMPARE(spin.text(), QString("0"));
    // Both bounds start at 0, and equal bounds set no limits, so 3 and the smallest int below are
    // kept as given.
    QCOMPARE(spin.MinValue(), 0);
    QCOMPARE(spin.MaxValue(), 0);
    spin.SetValue(3);
    QCOMPARE(spin.text(), QString("3"));
    // Written as a subtraction because 2147483648 is too large for an int literal.
    spin.SetValue(-2147483647 - 1);
    QCOMPARE(spin.text(), QString("-2147483648"));
    QCOMPARE(spin.Value(), INT32_MIN);
}

void TestSpinEdit::typingAcceptsAnyText()
{
    SpinEdit spin;
    spin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&spin));
    // Clears the "0" the field starts with, so that the text holds the typed keys and nothing
    // else.
    spin.SetText({});
    // Key events pass through validate(), unlike SetText(), so this shows that half-typed counts
    // such as "$" or "-" are let through.
    QTest::keyClicks(&spin, "$1F");
    QCOMPARE(spin.text(), QString("$1F"));
    spin.SetText({});
    QTest::keyClicks(&spin, "-");
    QCOMPARE(spin.text(), QString("-"));
    spin.SetText({});
    QTest::keyClicks(&spin, "ab 1");
    QCOMPARE(spin.text(), QString("ab 1"));

    // Junk is unfinished, never refused, and fixup leaves it alone.
    QString junk = "ab 1";
    int pos = 0;
    // The answer must not be Invalid, since a spin box drops a keystroke that leads to an Invalid
    // text.
    QCOMPARE(spin.validate(junk, pos), QValidator::Intermediate);
    spin.fixup(junk);
    QCOMPARE(junk, QString("ab 1"));
    QString count = "0x1f";
    QCOMPARE(spin.validate(count, pos), QValidator::Acceptable);
}

// Losing the focus reads the text as Value() does: junk becomes "0", but a count keeps its
// spelling, so "$1F" does not turn into "31".
void TestSpinEdit::focusOutNormalisesJunkAndKeepsCounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("textAfter");
    QTest::newRow("junk") << "12abc"
                          << "0";
    QTest::newRow("empty") << ""
                           << "0";
    QTest::newRow("hex stays as typed") << "$1F"
                                        << "$1F";
    QTest::newRow("leading zeros stay") << "  007"
                                        << "  007";
}

void TestSpinEdit::focusOutNormalisesJunkAndKeepsCounts()
{
    QFETCH(QString, text);
    QFETCH(QString, textAfter);
    SpinEdit spin;
    spin.SetText(text);
    spin.LoseFocus();
    QCOMPARE(spin.text(), textAfter);
}

// The reason decides. When the focus moves to another control the text is read and "abc" becomes
// "0". A popup or a deactivated window takes the focus just for a while, so the text must still be
// there when it returns.
void TestSpinEdit::onlyFocusGoingElsewhereReadsText_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("textAfter");
    QTest::newRow("Tab to the next control") << int(Qt::TabFocusReason) << "0";
    QTest::newRow("Shift+Tab") << int(Qt::BacktabFocusReason) << "0";
    QTest::newRow("a click on another control") << int(Qt::MouseFocusReason) << "0";
    QTest::newRow("a shortcut to another control") << int(Qt::ShortcutFocusReason) << "0";
    QTest::newRow("its own context menu opens") << int(Qt::PopupFocusReason) << "abc";
    QTest::newRow("the window is deactivated") << int(Qt::ActiveWindowFocusReason) << "abc";
}

void TestSpinEdit::onlyFocusGoingElsewhereReadsText()
{
    QFETCH(int, reason);
    QFETCH(QString, textAfter);
    SpinEdit spin;
    spin.SetText(QStringLiteral("abc"));
    // The reason travels through the table as an int and is turned back into the enum here.
    spin.LoseFocus(static_cast<Qt::FocusReason>(reason));
    QCOMPARE(spin.text(), textAfter);
}

// The field in a window beside a button, with the focus moved as a user moves it.
void TestSpinEdit::tabAndContextMenuInAWindow()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* spin = new SpinEdit;
    auto* button = new QPushButton(QStringLiteral("Go"));
    layout->addWidget(spin);
    layout->addWidget(button);
    window.show();
    // hasFocus() is true only in an active window, so the test waits for activation before it
    // moves the focus.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    spin->setFocus();
    QVERIFY(spin->hasFocus());

    // An empty field and its context menu: the text stays empty, so a paste gives "-7".
    spin->SetText(QString());
    // Queued before the menu is opened, because the event sent below does not return while the
    // menu is up. The timer fires in the menu's own event loop and closes it.
    QTimer::singleShot(0, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5),
                                spin->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(spin, &menuEvent);
    QCOMPARE(spin->text(), QString());
    // Had opening the menu turned the empty text into "0", the pasted "-7" would have joined it
    // and the field would no longer read as -7.
    spin->Paste(QStringLiteral("-7"));
    QCOMPARE(spin->Value(), -7);

    // Tab to the button reads the text.
    spin->SetText(QStringLiteral("abc"));
    // The popup may have taken activation from the window, so it is activated again before the
    // focus is set.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    spin->setFocus();
    QVERIFY(spin->hasFocus());
    QTest::keyClick(spin, Qt::Key_Tab);
    QVERIFY(button->hasFocus());
    QCOMPARE(spin->text(), QStringLiteral("0"));
}

void TestSpinEdit::accessibleValueIsTheShownCount()
{
    SpinEdit spin;
    spin.setAccessibleName(QStringLiteral("Число букв"));
    spin.SetValue(3);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&spin);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Число букв"));
    QAccessibleValueInterface* value = iface->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toInt(), 3);
    // With no bounds set, the interface reports the whole 32-bit range, not the equal 0 and 0 that
    // MinValue() and MaxValue() return.
    QCOMPARE(value->minimumValue().toInt(), INT32_MIN);
    QCOMPARE(value->maximumValue().toInt(), INT32_MAX);
    // Whole numbers, stepped by one: readers say "0" for an empty field, not "0.0".
    QCOMPARE(value->minimumStepSize().typeId(), QMetaType::Int);
    QCOMPARE(value->minimumStepSize().toInt(), 1);
    QCOMPARE(value->currentValue().typeId(), QMetaType::Int);
    spin.SetText(QString());
    QCOMPARE(value->currentValue().toInt(), 0);

    // Reading leaves junk as it is; it reads as MinValue() would.
    spin.SetText(QStringLiteral("12abc"));
    // Unlike Value(), the accessible value leaves the field alone, so a reader that looks while
    // the user types does not change the text.
    QCOMPARE(value->currentValue().toInt(), 0);
    QCOMPARE(spin.text(), QStringLiteral("12abc"));
    spin.SetText(QStringLiteral("$1F"));
    QCOMPARE(value->currentValue().toInt(), 31);

    value->setCurrentValue(5);
    QCOMPARE(spin.text(), QStringLiteral("5"));

    // The interface fetched earlier must show the new bounds, so it looks them up at each call.
    spin.SetMinValue(1);
    spin.SetMaxValue(10);
    QCOMPARE(value->minimumValue().toInt(), 1);
    QCOMPARE(value->maximumValue().toInt(), 10);
}

void TestSpinEdit::arrowKeysStepByOne()
{
    SpinEdit spin;
    spin.SetValue(3);
    QTest::keyClick(&spin, Qt::Key_Up);
    QTest::keyClick(&spin, Qt::Key_Up);
    QCOMPARE(spin.Value(), 5);
    QCOMPARE(spin.text(), QString("5"));
    QTest::keyClick(&spin, Qt::Key_Down);
    QCOMPARE(spin.Value(), 4);

    // A hex count is read, then shown in decimal once stepped.
    spin.SetText("$10");
    QTest::keyClick(&spin, Qt::Key_Up);
    QCOMPARE(spin.text(), QString("17"));
}

void TestSpinEdit::buttonsStepByOne()
{
    SpinEdit spin;
    // Gives both buttons room, and the field is shown before their positions are asked for and
    // clicked.
    spin.resize(120, 30);
    spin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&spin));
    spin.SetValue(3);
    QTest::mouseClick(&spin, Qt::LeftButton, {}, spin.ButtonCenter(QStyle::SC_SpinBoxUp));
    QTest::mouseClick(&spin, Qt::LeftButton, {}, spin.ButtonCenter(QStyle::SC_SpinBoxUp));
    QCOMPARE(spin.Value(), 5);
    QTest::mouseClick(&spin, Qt::LeftButton, {}, spin.ButtonCenter(QStyle::SC_SpinBoxDown));
    QCOMPARE(spin.Value(), 4);
}

// At either end a step must stay put, as adding to the largest int would overflow. stepEnabled()
// also drops the direction that leads nowhere.
void TestSpinEdit::steppingSaturatesAtTheEnds()
{
    SpinEdit spin;
    spin.SetValue(INT32_MAX);
    QCOMPARE(spin.stepEnabled(), QAbstractSpinBox::StepDownEnabled);
    spin.stepBy(1);
    QCOMPARE(spin.Value(), INT32_MAX);
    spin.stepBy(10); // PageUp
    QCOMPARE(spin.Value(), INT32_MAX);

    spin.SetValue(INT32_MIN);
    QCOMPARE(spin.stepEnabled(), QAbstractSpinBox::StepUpEnabled);
    spin.stepBy(-1);
    QCOMPARE(spin.Value(), INT32_MIN);

    // One below the maximum both directions are open, and the step lands exactly on the end.
    spin.SetValue(INT32_MAX - 1);
    QCOMPARE(spin.stepEnabled(),
             QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled);
    spin.stepBy(1);
    QCOMPARE(spin.Value(), INT32_MAX);

    // The value is at its maximum and could still go down, but a read-only field offers no step at
    // all.
    spin.setReadOnly(true);
    QCOMPARE(spin.stepEnabled(), QAbstractSpinBox::StepNone);
}

void TestSpinEdit::steppingStartsFromZeroOnJunk()
{
    SpinEdit spin;
    spin.SetText("junk");
    spin.stepBy(1);
    QCOMPARE(spin.text(), QString("1"));
    // Too large for a count, so it reads as 0 and the step down gives -1; it does not start from
    // the maximum.
    spin.SetText("2147483648");
    spin.stepBy(-1);
    QCOMPARE(spin.text(), QString("-1"));
}

void TestSpinEdit::boundsClampValueAndSteps()
{
    SpinEdit spin;
    spin.SetMinValue(1);
    spin.SetMaxValue(10);
    // A count outside the bounds is moved to the nearer one, and the text follows: 25 becomes 10,
    // and -4 below becomes 1.
    spin.SetText("25");
    QCOMPARE(spin.Value(), 10);
    QCOMPARE(spin.text(), QString("10"));
    spin.SetText("-4");
    QCOMPARE(spin.Value(), 1);
    // Junk reads as 0 and is then raised to the lower bound, so with bounds 1 to 10 the field
    // shows "1".
    spin.SetText("junk");
    QCOMPARE(spin.Value(), 1);
    QCOMPARE(spin.text(), QString("1"));
    QCOMPARE(spin.stepEnabled(), QAbstractSpinBox::StepUpEnabled);
    spin.stepBy(-1);
    QCOMPARE(spin.Value(), 1);
    // From 1 a step of 100 would reach 101 and stops at 10.
    spin.stepBy(100);
    QCOMPARE(spin.Value(), 10);
    QCOMPARE(spin.stepEnabled(), QAbstractSpinBox::StepDownEnabled);

    // Equal bounds mean none at all.
    spin.SetMaxValue(1);
    spin.SetValue(50);
    spin.stepBy(1);
    QCOMPARE(spin.Value(), 51);
}

// A held button first repeats after the threshold and then at the rate, both in milliseconds. The
// test reads these two style hints and does not hold a button down.
void TestSpinEdit::buttonsRepeatAfter400msEvery100ms()
{
    SpinEdit spin;
    QCOMPARE(spin.style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold, nullptr, &spin),
             400);
    QCOMPARE(spin.style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate, nullptr, &spin), 100);
    // Other hints still come from the application's style.
    QCOMPARE(
        spin.style()->styleHint(QStyle::SH_SpinControls_DisableOnBounds, nullptr, &spin),
        QApplication::style()->styleHint(QStyle::SH_SpinControls_DisableOnBounds, nullptr, &spin));
}

QTEST_MAIN(TestSpinEdit)
#include "tst_spinedit.moc"
