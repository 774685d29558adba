/*
 * Checks that Shift+F10 opens the memo's context menu exactly as the Menu key does, and that F10
 * with other modifiers opens none. One helper sends the keyboard context menu event directly, and
 * the other reads the open popup's position and item texts and then closes it. The main test runs
 * both key paths from the same caret and scroll position and compares the results. It then checks
 * the place against the caret's row, or against a half of the view when the caret is out of sight.
 */
#include "tests/memo/MemoFixtures.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

using namespace combinations;

namespace {

// The shown popup menu's place and item texts, and closes it; nothing when none is shown.
std::optional<std::pair<QPoint, QStringList>> TakeMenu()
{
    // Pending events run first, so a menu opened through a posted event is found too.
    QCoreApplication::processEvents();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr)
        return std::nullopt;
    // Texts and position are copied before close(), as nothing here keeps the menu alive after it.
    QStringList items;
    for (const QAction* action : menu->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    const QPoint at = menu->pos();
    menu->close();
    QCoreApplication::processEvents();
    return std::pair(at, items);
}

// What Qt sends the focused widget for the Menu key: a keyboard context menu event at the
// centre of the widget's cursor rectangle.
void PressMenuKey(QWidget& widget)
{
    const QPoint at = widget.inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, widget.mapToGlobal(at));
    QCoreApplication::sendEvent(&widget, &event);
}

} // namespace

class TestMemoMenu : public QObject {
    Q_OBJECT
private slots:
    void shiftF10OpensTheMenuAsTheMenuKeyDoes_data();
    void shiftF10OpensTheMenuAsTheMenuKeyDoes();
    void otherF10sOpenNoMenu();
};

void TestMemoMenu::shiftF10OpensTheMenuAsTheMenuKeyDoes_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("caretLine");
    QTest::addColumn<int>("caretColumn");
    QTest::addColumn<int>("topLine");
    QTest::newRow("at the start") << 100 << 0 << 0 << 0;
    QTest::newRow("further down and along") << 100 << 5 << 3 << 0;
    QTest::newRow("caret above the view") << 100 << 0 << 2 << 50;
    QTest::newRow("caret below the view") << 100 << 90 << 0 << 10;
    QTest::newRow("an empty listing") << 0 << 0 << 0 << 0;
}

void TestMemoMenu::shiftF10OpensTheMenuAsTheMenuKeyDoes()
{
    QFETCH(int, lines);
    QFETCH(int, caretLine);
    QFETCH(int, caretColumn);
    QFETCH(int, topLine);
    const CountingSource source(static_cast<std::uint64_t>(lines));
    TMemo memo(source);
    QVERIFY(ShowMemo(memo));
    memo.setFocus();
    // Anchor and caret are the same place, so nothing is selected.
    memo.SetSelection(
        {static_cast<std::uint64_t>(caretLine), static_cast<std::uint64_t>(caretColumn)},
        {static_cast<std::uint64_t>(caretLine), static_cast<std::uint64_t>(caretColumn)});
    memo.SetTopLine(static_cast<std::uint64_t>(topLine));

    PressMenuKey(memo);
    const auto byMenuKey = TakeMenu();
    QVERIFY(byMenuKey);
    QTest::keyClick(&memo, Qt::Key_F10, Qt::ShiftModifier);
    const auto byShiftF10 = TakeMenu();
    QVERIFY(byShiftF10);
    QCOMPARE(byShiftF10->first, byMenuKey->first);
    QCOMPARE(byShiftF10->second, byMenuKey->second);
    QCOMPARE(byShiftF10->second.mid(0, 2),
             (QStringList{memo.CopyAction()->text(), memo.SelectAllAction()->text()}));

    // Over the listing: on the caret's row where it is in sight, else at an edge.
    const QRect view(memo.viewport()->mapToGlobal(QPoint()), memo.viewport()->size());
    QVERIFY(view.contains(byShiftF10->first));
    const QRectF caret = memo.CharacterRect(memo.Caret());
    if (memo.Caret() < memo.Top())
        QVERIFY(byShiftF10->first.y() < view.center().y());
    else if (caretLine > topLine + memo.VisibleRowCount())
        QVERIFY(byShiftF10->first.y() > view.center().y());
    // An empty rectangle means the caret is not drawn, so there is no row to compare with.
    // QRect::bottom() is the last pixel row inside, hence the inclusive comparison.
    if (!caret.isEmpty()) {
        const QRect row(memo.viewport()->mapToGlobal(caret.toAlignedRect().topLeft()),
                        caret.toAlignedRect().size());
        QVERIFY(byShiftF10->first.y() >= row.top() && byShiftF10->first.y() <= row.bottom());
    }
}

void TestMemoMenu::otherF10sOpenNoMenu()
{
    StoredMemo memo;
    AddFour(memo);
    QVERIFY(ShowMemo(memo));
    memo.setFocus();
    // Shift has to be the sole modifier: adding Ctrl or Alt to it must open nothing, just like
    // plain F10.
    for (const Qt::KeyboardModifiers mods :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::ControlModifier | Qt::ShiftModifier,
          Qt::AltModifier | Qt::ShiftModifier}) {
        QTest::keyClick(&memo, Qt::Key_F10, mods);
        QVERIFY(!TakeMenu());
    }
}

QTEST_MAIN(TestMemoMenu)
#include "tst_memomenu.moc"
