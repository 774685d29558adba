#include "tests/memo/MemoFixtures.h"

#include <QTest>

using namespace combinations;

namespace {

// Long lines, all of one length, that wrap into several rows in a narrow memo.
class LongLines final : public LineSource {
public:
    static constexpr std::uint64_t Length = 12 * 13;
    explicit LongLines(std::uint64_t count) : m_count(count) {}
    LineCount Count() const noexcept override { return LineCount(m_count); }
    std::string_view Line(LineIndex index, std::string& scratch) const override
    {
        const std::string number = std::to_string(1'000'000 + index.get());
        scratch.clear();
        for (int i = 0; i < 12; ++i)
            scratch += "(ab" + number + ")c ";
        return scratch;
    }
    ByteOffset Offset(LineIndex index) const override
    {
        return ByteOffset(index.get() * (Length + 2));
    }
    LineIndex LineAt(ByteOffset offset) const override
    {
        return LineIndex(std::min(offset.get() / (Length + 2), m_count - 1));
    }

private:
    std::uint64_t m_count;
};

QRect ViewOnScreen(const TMemo& memo)
{
    return {memo.viewport()->mapToGlobal(QPoint()), memo.viewport()->size()};
}

// Orca's search, in flat review, for the characters at the top and the bottom of the view:
// a binary search over offsets by the y of each character.
std::pair<int, int> OrcasSearch(QAccessibleTextInterface* text, const QRect& clip)
{
    const auto search = [&](int limit) {
        int low = 0;
        int high = text->characterCount();
        int mid = high / 2;
        int old = -1;
        while (old != mid) {
            old = mid;
            if (text->characterRect(mid).y() > limit)
                high = mid;
            else
                low = mid;
            mid = (high - low) / 2 + low;
        }
        return std::pair(low, high);
    };
    return {search(clip.y()).first, search(clip.y() + clip.height()).second};
}

} // namespace

class TestMemoPlaces : public QObject {
    Q_OBJECT
private slots:
    void outOfSightCharactersLieOffTheView_data();
    void outOfSightCharactersLieOffTheView();
};

void TestMemoPlaces::outOfSightCharactersLieOffTheView_data()
{
    QTest::addColumn<bool>("wrapped");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("caretLine");
    QTest::newRow("short lines, the caret in view") << false << 1000 << 500 << 505;
    QTest::newRow("wrapped lines, the caret in view") << true << 60 << 30 << 31;
    QTest::newRow("the caret far below the view") << false << 1'000'000 << 0 << 600'000;
    QTest::newRow("the caret far above the view") << false << 1'000'000 << 900'000 << 100;
    QTest::newRow("wrapped, the caret far below") << true << 3000 << 0 << 2000;
}

// Every character of what a reader sees lies in the view when it is drawn there, and off it
// otherwise: above the view before the top, below it after the view. The places grow with the
// offsets, and Orca's search finds the lines in view.
void TestMemoPlaces::outOfSightCharactersLieOffTheView()
{
    QFETCH(bool, wrapped);
    QFETCH(int, lines);
    QFETCH(int, top);
    QFETCH(int, caretLine);
    const CountingSource counting(static_cast<std::uint64_t>(lines));
    const LongLines longLines(static_cast<std::uint64_t>(lines));
    TMemo memo(wrapped ? static_cast<const LineSource&>(longLines) : counting);
    QVERIFY(ShowMemo(memo, 300, 200));
    memo.MoveCaret({static_cast<std::uint64_t>(caretLine), 1}, false);
    memo.SetTopLine(static_cast<std::uint64_t>(top));
    QCoreApplication::processEvents();
    QAccessibleTextInterface* text = TextOf(memo);
    const QRect view = ViewOnScreen(memo);
    const detail::MemoTextWindow& window = detail::MemoPeer::AccessNotifier(memo).Window();
    const int count = text->characterCount();
    QVERIFY(count > 0);
    int lastY = INT_MIN;
    int inView = 0;
    // Every character of the lines near the view, every 97th further off.
    const auto next = [&](int offset) {
        const TextPosition p = window.PositionOf(memo.Source(), static_cast<std::uint64_t>(offset));
        const std::uint64_t topLine = memo.Top().line;
        const std::uint64_t distance = p.line > topLine ? p.line - topLine : topLine - p.line;
        return offset + (distance < 20 ? 1 : 97);
    };
    for (int offset = 0; offset < count; offset = next(offset)) {
        const QRect rect = text->characterRect(offset);
        const TextPosition p = window.PositionOf(memo.Source(), static_cast<std::uint64_t>(offset));
        const QByteArray where = QByteArray::number(offset);
        QVERIFY2(!rect.isEmpty(), where.constData());
        QVERIFY2(rect.y() >= lastY, where.constData());
        lastY = rect.y();
        const QRectF shown = memo.CharacterRect(p);
        if (!shown.isEmpty()) {
            ++inView;
            QCOMPARE(rect.topLeft(), memo.viewport()->mapToGlobal(shown.toAlignedRect().topLeft()));
        } else if (p < memo.Top()) {
            QVERIFY2(rect.bottom() < view.top(), where.constData());
        } else if (rect.y() < view.bottom()) {
            // After the top and within the view's height: only past the right edge.
            QVERIFY2(!wrapped && rect.left() >= view.right() - rect.width(), where.constData());
        }
    }
    if (top <= caretLine && caretLine - top < 50)
        QVERIFY(inView > 0);

    // The row just above the view, when the reader sees it, ends at the view's top edge.
    if (window.start < memo.Top() && memo.Top() <= window.end) {
        const std::uint64_t before = window.OffsetOf(memo.Source(), memo.Top()) - 1;
        const QRect above = text->characterRect(static_cast<int>(before));
        QVERIFY(std::abs(above.bottom() + 1 - view.top()) <= 1);
    }

    const auto [low, high] = OrcasSearch(text, view);
    if (inView > 0) {
        // The lines between cover the view, from its first line to its last.
        const TextPosition first =
            window.PositionOf(memo.Source(), static_cast<std::uint64_t>(low));
        QVERIFY(first.line <= memo.Top().line);
        QVERIFY(memo.Top().line - first.line <= 1);
        QVERIFY(text->characterRect(high - 1 < low ? low : high - 1).y() <= view.bottom() ||
                high == count);
        QVERIFY(high > low);
    } else {
        // Nothing of the window is in view: the search ends at one end, not in the middle.
        QVERIFY(low == 0 || low == count - 1);
    }
}

QTEST_MAIN(TestMemoPlaces)
#include "tst_memoplaces.moc"
