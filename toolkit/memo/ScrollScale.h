#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

namespace combinations::detail {

// A scroll bar over more lines than its int can count: up to INT_MAX lines each value is a
// line; beyond, the values spread evenly over the lines, 0 the first and the maximum the last,
// so the bar spans the whole listing at any size, exact at both ends.
class ScrollScale {
public:
    static constexpr std::uint64_t MaxValue = INT_MAX;

    // A bar whose last value shows line `lastTop` at the top.
    explicit ScrollScale(std::uint64_t lastTop = 0) noexcept : m_lastTop(lastTop) {}

    bool Scaled() const noexcept { return m_lastTop > MaxValue; }
    int Maximum() const noexcept { return static_cast<int>(std::min(m_lastTop, MaxValue)); }

    // The value that shows `line` (the nearest, once scaled).
    int ValueOf(std::uint64_t line) const noexcept
    {
        line = std::min(line, m_lastTop);
        if (!Scaled())
            return static_cast<int>(line);
        return static_cast<int>(Wide{line} * MaxValue / m_lastTop);
    }
    // The line that value `value` shows at the top.
    std::uint64_t LineOf(int value) const noexcept
    {
        const auto v = static_cast<std::uint64_t>(std::clamp<int>(value, 0, Maximum()));
        if (!Scaled())
            return v;
        // Rounded up, so that ValueOf(LineOf(v)) == v: a value's lines start past the last
        // line of the value before.
        return static_cast<std::uint64_t>((Wide{v} * m_lastTop + MaxValue - 1) / MaxValue);
    }

private:
    __extension__ using Wide = unsigned __int128;
    std::uint64_t m_lastTop;
};

} // namespace combinations::detail
