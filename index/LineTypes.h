#pragma once

#include <cstdint>

namespace combinations {

// Positions in a listing, each its own type so that a 0-based index, a 1-based number, a count
// of lines and a byte offset cannot be mixed without saying so. Each is a 64-bit integer and
// compiles to one; construction is explicit, get() gives the integer back, values of one type
// compare, and only the arithmetic below, which means something, is defined.
template <typename Tag> class LineValue {
public:
    constexpr LineValue() noexcept = default;
    constexpr explicit LineValue(std::uint64_t value) noexcept : m_value(value) {}
    constexpr std::uint64_t get() const noexcept { return m_value; }

    // Written out rather than <=>: moc cannot read <compare>, and the memo's headers see these.
    friend constexpr bool operator==(LineValue, LineValue) noexcept = default;
    friend constexpr bool operator<(LineValue a, LineValue b) noexcept
    {
        return a.m_value < b.m_value;
    }
    friend constexpr bool operator>(LineValue a, LineValue b) noexcept { return b < a; }
    friend constexpr bool operator<=(LineValue a, LineValue b) noexcept { return !(b < a); }
    friend constexpr bool operator>=(LineValue a, LineValue b) noexcept { return !(a < b); }

private:
    std::uint64_t m_value = 0;
};

// How many lines.
using LineCount = LineValue<struct LineCountTag>;
// A line's place, 0-based: the first line is LineIndex(0).
using LineIndex = LineValue<struct LineIndexTag>;
// A line's number as the user sees it, 1-based: the first line is LineNumber(1).
using LineNumber = LineValue<struct LineNumberTag>;
// A place in a listing's text, in bytes from its start; also the size of a text, as the offset
// of its end.
using ByteOffset = LineValue<struct ByteOffsetTag>;

constexpr LineNumber ToNumber(LineIndex index) noexcept
{
    return LineNumber(index.get() + 1);
}
// `number` must be 1 or more.
constexpr LineIndex ToIndex(LineNumber number) noexcept
{
    return LineIndex(number.get() - 1);
}
// The index one past the last of `count` lines from the first.
constexpr LineIndex EndOf(LineCount count) noexcept
{
    return LineIndex(count.get());
}

// An index against a count is the range check: `index < count` holds for its lines.
constexpr bool operator==(LineIndex a, LineCount b) noexcept
{
    return a == EndOf(b);
}
constexpr bool operator<(LineIndex a, LineCount b) noexcept
{
    return a < EndOf(b);
}
constexpr bool operator<=(LineIndex a, LineCount b) noexcept
{
    return a <= EndOf(b);
}
constexpr bool operator>(LineIndex a, LineCount b) noexcept
{
    return a > EndOf(b);
}
constexpr bool operator>=(LineIndex a, LineCount b) noexcept
{
    return a >= EndOf(b);
}

constexpr LineCount operator+(LineCount a, LineCount b) noexcept
{
    return LineCount(a.get() + b.get());
}
constexpr LineCount operator-(LineCount a, LineCount b) noexcept
{
    return LineCount(a.get() - b.get());
}
constexpr LineIndex operator+(LineIndex a, LineCount b) noexcept
{
    return LineIndex(a.get() + b.get());
}
constexpr LineIndex operator-(LineIndex a, LineCount b) noexcept
{
    return LineIndex(a.get() - b.get());
}
// The lines from `b` up to `a`.
constexpr LineCount operator-(LineIndex a, LineIndex b) noexcept
{
    return LineCount(a.get() - b.get());
}
constexpr LineIndex& operator++(LineIndex& a) noexcept
{
    return a = a + LineCount(1);
}
constexpr LineIndex& operator--(LineIndex& a) noexcept
{
    return a = a - LineCount(1);
}

// Adding bytes moves an offset; two offsets give the bytes between them.
constexpr ByteOffset operator+(ByteOffset a, std::uint64_t bytes) noexcept
{
    return ByteOffset(a.get() + bytes);
}
constexpr ByteOffset operator-(ByteOffset a, std::uint64_t bytes) noexcept
{
    return ByteOffset(a.get() - bytes);
}
constexpr std::uint64_t operator-(ByteOffset a, ByteOffset b) noexcept
{
    return a.get() - b.get();
}

constexpr LineCount& operator+=(LineCount& a, LineCount b) noexcept
{
    return a = a + b;
}
constexpr LineCount& operator-=(LineCount& a, LineCount b) noexcept
{
    return a = a - b;
}
constexpr LineIndex& operator+=(LineIndex& a, LineCount b) noexcept
{
    return a = a + b;
}
constexpr LineIndex& operator-=(LineIndex& a, LineCount b) noexcept
{
    return a = a - b;
}
constexpr ByteOffset& operator+=(ByteOffset& a, std::uint64_t bytes) noexcept
{
    return a = a + bytes;
}
constexpr ByteOffset& operator-=(ByteOffset& a, std::uint64_t bytes) noexcept
{
    return a = a - bytes;
}

} // namespace combinations
