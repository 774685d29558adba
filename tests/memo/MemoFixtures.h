#pragma once

#include "lines/LineSource.h"
#include "tests/memo/HeardEvents.h"
#include "tests/support/Fixtures.h"
#include "tests/support/StoredLines.h"
#include "toolkit/memo/QueuedCall.h"
#include "toolkit/memo/TMemo.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QTest>
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

namespace combinations {

// Shows `memo` at the given size and waits until it is on screen.
inline bool ShowMemo(TMemo& memo, int width = 400, int height = 300)
{
    memo.resize(width, height);
    memo.show();
    if (!QTest::qWaitForWindowExposed(&memo))
        return false;
    QCoreApplication::processEvents();
    return true;
}

// A listing that computes its lines: line i is "line i", as many lines as asked for, so tests
// can show tens of millions of lines without storing them.
class CountingSource final : public LineSource {
public:
    explicit CountingSource(std::uint64_t count) : m_count(count) {}

    LineCount Count() const noexcept override { return LineCount(m_count); }
    std::string_view Line(LineIndex index, std::string& scratch) const override
    {
        scratch = "line " + std::to_string(index.get());
        return scratch;
    }
    ByteOffset Offset(LineIndex line) const override
    {
        const std::uint64_t index = line.get();
        // "line " and CR LF around the digits of each number before `index`.
        std::uint64_t offset = 7 * index;
        for (std::uint64_t band = 1, digits = 1; band <= index || band == 1; band *= 10, ++digits) {
            const std::uint64_t from = band == 1 ? 0 : band;
            const std::uint64_t to = std::min(index, band * 10);
            if (to > from)
                offset += (to - from) * digits;
            if (band * 10 > index)
                break;
        }
        return ByteOffset(offset);
    }
    LineIndex LineAt(ByteOffset offset) const override
    {
        std::uint64_t lo = 0;
        std::uint64_t hi = m_count - 1;
        while (lo < hi) {
            const std::uint64_t mid = lo + (hi - lo + 1) / 2;
            if (Offset(LineIndex(mid)) <= offset)
                lo = mid;
            else
                hi = mid - 1;
        }
        return LineIndex(lo);
    }

private:
    std::uint64_t m_count;
};

// Lines a test adds one by one, shown by a memo as a run's listing is shown: the memo hears of
// the lines added on the next event pass, once for all of them, and of a clear at once.
class TestLines {
public:
    TestLines(TMemo& memo, StoredLines& lines)
        : m_memo(memo), m_lines(lines), m_changed(memo, [this] { m_memo.LinesChanged(); })
    {
    }

    void Add(std::string_view line)
    {
        m_lines.Add(line);
        m_changed.Request();
    }
    void Clear()
    {
        m_lines.Clear();
        m_memo.LinesChanged();
    }
    std::uint64_t Count() const noexcept { return m_lines.Count().get(); }
    std::string Line(std::uint64_t index) const
    {
        std::string scratch;
        return std::string(m_lines.Line(LineIndex(index), scratch));
    }
    const std::string& Text() const noexcept { return m_lines.Text(); }

private:
    TMemo& m_memo;
    StoredLines& m_lines;
    detail::QueuedCall m_changed;
};

// Holds a test memo's lines, so that they are made before the memo that shows them.
struct StoredLinesHolder {
    StoredLines stored;
};

// A memo over lines of the test's own choosing (Lines()->Add, Lines()->Clear).
class StoredMemo : private StoredLinesHolder, public TMemo {
public:
    explicit StoredMemo(QWidget* parent = nullptr) : TMemo(stored, parent), m_lines(*this, stored)
    {
    }
    TestLines* Lines() noexcept { return &m_lines; }
    const TestLines* Lines() const noexcept { return &m_lines; }

private:
    TestLines m_lines;
};

// The listing of N = 4 and its report line.
inline const std::string Four[] = {
    "(abcd)",   "((ab)cd)",   "(a(bcd))",   "(a((bc)d))", "(a(b(cd)))",
    "((abc)d)", "(((ab)c)d)", "((a(bc))d)", "(ab(cd))",   ReportPrefix + "0:0:0.0"};
inline const QString FourText =
    QStringLiteral("(abcd)\n((ab)cd)\n(a(bcd))\n(a((bc)d))\n(a(b(cd)))\n"
                   "((abc)d)\n(((ab)c)d)\n((a(bc))d)\n(ab(cd))\n"
                   "Время работы: 0:0:0.0");

inline void AddFour(StoredMemo& memo)
{
    for (const std::string& line : Four)
        memo.Lines()->Add(line);
    QCoreApplication::processEvents();
}

inline QAccessibleTextInterface* TextOf(TMemo& memo)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&memo);
    return iface ? iface->textInterface() : nullptr;
}

} // namespace combinations
