/*
 * Pins down which operations the line and byte position types allow, so that an index, a number, a
 * count and an offset cannot be mixed by mistake. Nearly all of it is checked while compiling:
 * type traits cover conversions, and small concepts turn an expression that must not compile into
 * a false value that can be asserted. The two tests at the end check the values the allowed
 * operations give.
 */
#include "index/LineTypes.h"

#include <gtest/gtest.h>

#include <concepts>
#include <type_traits>

namespace combinations {
namespace {

// Each type is the bare integer underneath.
template <typename T>
constexpr bool IsBareInteger = std::is_trivially_copyable_v<T> &&
                               sizeof(T) == sizeof(std::uint64_t);
static_assert(IsBareInteger<LineIndex> && IsBareInteger<LineNumber> && IsBareInteger<LineCount> &&
              IsBareInteger<ByteOffset>);

// No integer turns into one silently, and none turns into another.
static_assert(!std::is_convertible_v<std::uint64_t, LineIndex>);
static_assert(!std::is_convertible_v<std::uint64_t, LineNumber>);
static_assert(!std::is_convertible_v<std::uint64_t, LineCount>);
static_assert(!std::is_convertible_v<std::uint64_t, ByteOffset>);
// The way back is closed too: the plain integer has to be asked for with get().
static_assert(!std::is_convertible_v<LineIndex, std::uint64_t>);
// Constructibility also covers explicit construction, so this is stricter than the checks above:
// even LineIndex(someNumber) must not compile.
static_assert(!std::is_constructible_v<LineIndex, LineNumber>);
static_assert(!std::is_constructible_v<LineNumber, LineIndex>);
static_assert(!std::is_constructible_v<LineIndex, LineCount>);
static_assert(!std::is_constructible_v<LineCount, LineIndex>);
static_assert(!std::is_constructible_v<ByteOffset, LineIndex>);

// An operator that is absent makes the concept false instead of stopping the build, which is what
// lets the negated assertions below be written.
template <typename A, typename B>
concept Addable = requires(A a, B b)
{
    a + b;
};
template <typename A, typename B>
concept Subtractable = requires(A a, B b)
{
    a - b;
};
template <typename A, typename B>
concept AddAssignable = requires(A& a, B b)
{
    a += b;
};
template <typename A, typename B>
concept Comparable = requires(A a, B b)
{
    a < b;
};

// What has a meaning, with the type it gives.
static_assert(std::same_as<decltype(LineIndex{} + LineCount{}), LineIndex>);
static_assert(std::same_as<decltype(LineIndex{} - LineCount{}), LineIndex>);
static_assert(std::same_as<decltype(LineIndex{} - LineIndex{}), LineCount>);
static_assert(std::same_as<decltype(LineCount{} + LineCount{}), LineCount>);
// Distances in bytes are plain integers, unlike distances in lines, which have LineCount.
static_assert(std::same_as<decltype(ByteOffset{} + std::uint64_t{}), ByteOffset>);
static_assert(std::same_as<decltype(ByteOffset{} - ByteOffset{}), std::uint64_t>);
// This mixed comparison is allowed because it is the bounds check: an index is within a listing
// when it is less than the count.
static_assert(Comparable<LineIndex, LineCount>);

// What has none.
static_assert(!Addable<LineIndex, LineIndex>);
static_assert(!Addable<LineIndex, std::uint64_t>);
static_assert(!Addable<LineIndex, LineNumber>);
static_assert(!Addable<LineNumber, LineCount>);
static_assert(!Addable<ByteOffset, ByteOffset>);
static_assert(!Addable<ByteOffset, LineCount>);
// The order matters: an index less a count is an index, but a count less an index is nothing.
static_assert(!Subtractable<LineCount, LineIndex>);
static_assert(!Subtractable<LineNumber, LineIndex>);
static_assert(!AddAssignable<LineIndex, LineIndex>);
static_assert(!AddAssignable<LineCount, LineIndex>);
static_assert(!AddAssignable<ByteOffset, ByteOffset>);
static_assert(!Comparable<LineIndex, LineNumber>);
static_assert(!Comparable<LineIndex, std::uint64_t>);
static_assert(!Comparable<ByteOffset, LineIndex>);
static_assert(!Comparable<LineNumber, LineCount>);

TEST(LineTypes, NumberAndIndexConvertOneApart)
{
    // Being static assertions, these also require both conversions to be usable in constant
    // expressions.
    static_assert(ToNumber(LineIndex(0)) == LineNumber(1));
    static_assert(ToIndex(LineNumber(1)) == LineIndex(0));
    // UINT64_MAX - 1 is the largest index whose number still fits, as UINT64_MAX.
    for (const std::uint64_t value : {std::uint64_t{0}, std::uint64_t{41}, UINT64_MAX - 1}) {
        EXPECT_EQ(ToNumber(LineIndex(value)).get(), value + 1);
        EXPECT_EQ(ToIndex(ToNumber(LineIndex(value))), LineIndex(value));
    }
}

TEST(LineTypes, ArithmeticKeepsTheValues)
{
    LineIndex index(7);
    index += LineCount(3);
    EXPECT_EQ(index, LineIndex(10));
    EXPECT_EQ(index - LineIndex(4), LineCount(6));
    EXPECT_EQ(++index, LineIndex(11));
    // The index is 11 by now: inside a listing of 12 lines, and just past the end of one of 11.
    EXPECT_TRUE(index < LineCount(12));
    EXPECT_FALSE(index < LineCount(11));
    // EndOf gives the index one past the last line, 5 for five lines, so one less is the last
    // line's index, 4.
    EXPECT_EQ(EndOf(LineCount(5)) - LineCount(1), LineIndex(4));
    ByteOffset offset(100);
    offset += std::uint64_t{20};
    EXPECT_EQ(offset - ByteOffset(30), 90u);
}

} // namespace
} // namespace combinations
