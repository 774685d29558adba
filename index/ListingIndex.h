#pragma once

#include "text/ListingFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace combinations {

// The arithmetic of a run's listing: how many lines and bytes it has, and where each line is,
// without enumerating it.
//
// The listing is the pre-order walk of the call tree. A call on m letters emits its own line,
// then for a = 2 ... m-1 the block of its first child (a letters, 3^(a-2) lines) and then that
// of its second (m-a+1 letters, 3^(m-a-1) lines). A line of a subtree is the subtree's root
// line with the subtree's extra pairs inserted, so a subtree of m letters whose root line is
// `length` characters long takes Lines(m) * (length + 2) + 2 * (Pairs(m) - Lines(m)) bytes,
// Pairs(m) = 3^(m-3) (2m-1) being the pairs of the subtree summed over its lines. The whole
// text before the report line is 3^(N-3) (7N+4) bytes for N >= 3.
//
// Widths: line numbers and byte offsets are 64-bit, since a run cannot reach 2^64 lines. The
// sizes of subtrees are 128-bit: their lines exact up to 82 letters (3^80), their bytes up to
// 78, and above that saturated at the largest 128-bit value, which still exceeds every 64-bit
// position. The totals in 64 bits are exact up to N = 42 (lines) and N = 38 (bytes) and
// saturate above; so does the offset of a line past 2^64 bytes.
//
// Sizes and offsets are bytes of the text in the index's format. Every line holds each letter
// once, so in an encoding where a letter takes more than a byte each line is longer by the
// same ListingFormat::ExtraBytes, and every figure above keeps its closed form. The lines'
// text itself (Line, LineOf) is the listing's own single bytes, which the format encodes.

__extension__ using WideCount = unsigned __int128;
inline constexpr WideCount WideMax = ~WideCount{0};

// Sums and products of sizes, saturated at WideMax.
inline WideCount AddSaturated(WideCount a, WideCount b) noexcept
{
    WideCount r;
    return __builtin_add_overflow(a, b, &r) ? WideMax : r;
}
inline WideCount MultiplySaturated(WideCount a, WideCount b) noexcept
{
    WideCount r;
    return __builtin_mul_overflow(a, b, &r) ? WideMax : r;
}

// Lines of a subtree on m letters, 3^(m-2) (0 for m < 2), and the pairs summed over them,
// both saturated at WideMax.
WideCount SubtreeLines(std::uint32_t letters) noexcept;
WideCount SubtreePairs(std::uint32_t letters) noexcept;

// One call of the enumeration: the letters it encloses (0-based first and how many) and the
// characters of its line outside that pair of brackets.
struct CallNode {
    std::uint32_t first = 0;
    std::uint32_t letters = 0;
    std::uint64_t outside = 0;
    std::uint64_t line = 0;   // its line's number in the listing
    std::uint64_t offset = 0; // where that line starts in the text

    // Its line's characters.
    std::uint64_t Length() const noexcept { return outside + letters + 2; }
};

class ListingIndex {
public:
    // Counts of 1 or less give an empty listing. Throws CountTooLarge above MaxCount.
    explicit ListingIndex(std::int32_t count, ListingFormat format = {});

    std::uint32_t LetterCount() const noexcept { return m_letters; }
    const ListingFormat& Format() const noexcept { return m_format; }
    // The bytes of a call's line in the format, without CR LF.
    std::uint64_t LineBytes(const CallNode& node) const noexcept { return node.Length() + m_extra; }

    WideCount ExactLines() const noexcept { return SubtreeLines(m_letters); }
    WideCount ExactTextBytes() const noexcept;
    // The same, saturated at 2^64 - 1.
    std::uint64_t Lines() const noexcept;
    std::uint64_t TextBytes() const noexcept;

    // Where line `line` (<= Lines()) starts; Offset(Lines()) is TextBytes(). Saturates at
    // 2^64 - 1 where the offset is beyond 64 bits.
    std::uint64_t Offset(std::uint64_t line) const;
    // The same in 128 bits, for any line up to ExactLines(): exact where the lines before it
    // hold fewer than 2^128 bytes (every line below 2^64 at any count), else saturated.
    WideCount ExactOffset(WideCount line) const;
    // The line that holds byte `offset` (< TextBytes()), its CR LF included.
    std::uint64_t LineAt(std::uint64_t offset) const;
    // Line `line` (< Lines()) without its CR LF, in the listing's own bytes.
    std::string Line(std::uint64_t line) const;
    void Line(std::uint64_t line, std::string& out) const;

    // The calls from the root down to the one that emits line `line` (< Lines()). Filling a
    // vector with room for LetterCount() calls takes no memory.
    std::vector<CallNode> PathTo(std::uint64_t line) const;
    void PathTo(std::uint64_t line, std::vector<CallNode>& path) const;
    // The same for the line holding byte `offset` (< TextBytes()).
    std::vector<CallNode> PathAt(std::uint64_t offset) const;
    void PathAt(std::uint64_t offset, std::vector<CallNode>& path) const;

    // Writes the line of path[calls - 1], path[calls - 1].Length() bytes, to `out`: the
    // listing's own bytes.
    void LineOf(const CallNode* path, std::size_t calls, char* out) const noexcept;

private:
    std::uint32_t m_letters;
    ListingFormat m_format;
    std::uint64_t m_extra; // bytes a line takes beyond its characters
};

// The bytes of a subtree's block whose root line is `length` characters long, saturated.
WideCount SubtreeBytes(std::uint32_t letters, std::uint64_t length) noexcept;

} // namespace combinations
