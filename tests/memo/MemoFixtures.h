#pragma once

#include "lines/LineSource.h"
#include "toolkit/memo/TMemo.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QTest>
#include <algorithm>
#include <string>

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

    std::uint64_t Count() const noexcept override { return m_count; }
    std::string_view Line(std::uint64_t index, std::string& scratch) const override
    {
        scratch = "line " + std::to_string(index);
        return scratch;
    }
    std::uint64_t Offset(std::uint64_t index) const override
    {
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
        return offset;
    }
    std::uint64_t LineAt(std::uint64_t offset) const override
    {
        std::uint64_t lo = 0;
        std::uint64_t hi = m_count - 1;
        while (lo < hi) {
            const std::uint64_t mid = lo + (hi - lo + 1) / 2;
            if (Offset(mid) <= offset)
                lo = mid;
            else
                hi = mid - 1;
        }
        return lo;
    }

private:
    std::uint64_t m_count;
};

// The listing of N = 4 and its report line.
inline const char* const Four[] = {
    "(abcd)",     "((ab)cd)",
    "(a(bcd))",   "(a((bc)d))",
    "(a(b(cd)))", "((abc)d)",
    "(((ab)c)d)", "((a(bc))d)",
    "(ab(cd))",   "\xC2\xF0\xE5\xEC\xFF \xF0\xE0\xE1\xEE\xF2\xFB: 0:0:0.0"};
inline const QString FourText =
    QStringLiteral("(abcd)\n((ab)cd)\n(a(bcd))\n(a((bc)d))\n(a(b(cd)))\n"
                   "((abc)d)\n(((ab)c)d)\n((a(bc))d)\n(ab(cd))\n"
                   "Время работы: 0:0:0.0");

inline void AddFour(TMemo& memo)
{
    for (const char* line : Four)
        memo.Lines()->Add(line);
    QCoreApplication::processEvents();
}

inline QAccessibleTextInterface* TextOf(TMemo& memo)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&memo);
    return iface ? iface->textInterface() : nullptr;
}

} // namespace combinations
