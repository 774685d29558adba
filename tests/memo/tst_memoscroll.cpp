// The memo's scroll bar over listings of more lines than an int counts.
#include "tests/memo/MemoFixtures.h"
#include "toolkit/memo/ScrollScale.h"
#include "toolkit/memo/TMemo.h"

#include <QScrollBar>
#include <QTest>

using namespace combinations;
using namespace combinations::detail;

class TestMemoScroll : public QObject {
    Q_OBJECT
private slots:
    void scale_data();
    void scale();
    void barSpansAHugeListing_data();
    void barSpansAHugeListing();
};

void TestMemoScroll::scale_data()
{
    QTest::addColumn<quint64>("lastTop");
    QTest::addColumn<int>("maximum");
    QTest::newRow("no lines") << quint64{0} << 0;
    QTest::newRow("a few lines") << quint64{100} << 100;
    QTest::newRow("INT_MAX lines, unscaled") << quint64{INT_MAX} << INT_MAX;
    QTest::newRow("one line more") << quint64{INT_MAX} + 1 << INT_MAX;
    QTest::newRow("N = 22") << quint64{3486784401} << INT_MAX;
    QTest::newRow("N = 25") << quint64{94143178827} << INT_MAX;
    QTest::newRow("2^63 lines") << (quint64{1} << 63) << INT_MAX;
}

void TestMemoScroll::scale()
{
    QFETCH(quint64, lastTop);
    QFETCH(int, maximum);
    const ScrollScale scale(lastTop);
    QCOMPARE(scale.Maximum(), maximum);
    QCOMPARE(scale.Scaled(), lastTop > quint64{INT_MAX});
    // Exact at both ends.
    QCOMPARE(scale.ValueOf(0), 0);
    QCOMPARE(scale.LineOf(0), quint64{0});
    QCOMPARE(scale.ValueOf(lastTop), maximum);
    QCOMPARE(scale.LineOf(maximum), lastTop);
    // Out of range is clamped.
    QCOMPARE(scale.ValueOf(lastTop + 1), maximum);
    QCOMPARE(scale.LineOf(-5), quint64{0});
    // Every value shows a line that gives that value back, and lines go up with the values.
    quint64 previous = 0;
    for (int value : {1, 2, 3, maximum / 3, maximum / 2, maximum - 2, maximum - 1}) {
        if (value <= 0 || value > maximum)
            continue;
        const quint64 line = scale.LineOf(value);
        QCOMPARE(scale.ValueOf(line), value);
        QVERIFY(line > previous);
        QVERIFY(line <= lastTop);
        previous = line;
    }
    // A line in the middle lands near the middle of the bar.
    if (maximum > 0)
        QVERIFY(qAbs(scale.ValueOf(lastTop / 2) - maximum / 2) <= 1);
}

void TestMemoScroll::barSpansAHugeListing_data()
{
    QTest::addColumn<quint64>("lines");
    QTest::newRow("N = 22") << quint64{3486784401};
    QTest::newRow("N = 25") << quint64{94143178827};
}

void TestMemoScroll::barSpansAHugeListing()
{
    QFETCH(quint64, lines);
    const CountingSource huge(lines);
    TMemo memo(huge);
    QVERIFY(ShowMemo(memo));
    QCoreApplication::processEvents();
    QScrollBar* bar = memo.verticalScrollBar();
    const auto rows = static_cast<quint64>(memo.VisibleRowCount());
    // The view shows the end, and the bar is at its end.
    QCOMPARE(memo.TopLine(), lines - rows);
    QCOMPARE(bar->maximum(), INT_MAX);
    QCOMPARE(bar->value(), INT_MAX);

    // Dragged to the top: the first line; to the end: the last lines.
    bar->setValue(0);
    QCOMPARE(memo.TopLine(), quint64{0});
    bar->setValue(INT_MAX / 2);
    const double middle = static_cast<double>(memo.TopLine()) / static_cast<double>(lines - rows);
    QVERIFY2(qAbs(middle - 0.5) < 1e-6, qPrintable(QString::number(middle)));
    bar->setValue(INT_MAX);
    QCOMPARE(memo.TopLine(), lines - rows);

    // The bar's arrows move a line, the clicks beside its handle a page.
    bar->setValue(INT_MAX / 2);
    const quint64 top = memo.TopLine();
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(memo.TopLine(), top + 1);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(memo.TopLine(), top - 1);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(memo.TopLine(), top - 1 + rows);
    QCOMPARE(bar->value(), ScrollScale(lines - rows).ValueOf(memo.TopLine()));

    // The keyboard reaches the end, and the bar follows it there.
    bar->setValue(0);
    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(memo.TopLine(), lines - rows);
    QCOMPARE(bar->value(), INT_MAX);
}

QTEST_MAIN(TestMemoScroll)
#include "tst_memoscroll.moc"
