#pragma once

#include "lines/LineSource.h"

#include <compare>
#include <cstdint>

namespace combinations {

// A place in the listing: a line and a byte offset in it (0 .. its length).
struct TextPosition {
    std::uint64_t line = 0;
    std::uint64_t offset = 0;
    friend auto operator<=>(const TextPosition&, const TextPosition&) = default;
};

// The length of line `index` (< Count()) without its CR LF, from the offsets alone: a source
// that computes its lines need not build one to tell its length.
inline std::uint64_t LineLength(const LineSource& source, std::uint64_t index)
{
    return source.Offset(LineIndex(index + 1)) - source.Offset(LineIndex(index)) - 2;
}

// The offset of `p` in the listing's text (every line followed by CR LF).
inline std::uint64_t TextOffset(const LineSource& source, TextPosition p)
{
    return source.Offset(LineIndex(p.line)).get() + p.offset;
}

// The end of the last line; {0, 0} when there are no lines.
inline TextPosition EndPosition(const LineSource& source)
{
    const std::uint64_t count = source.Count().get();
    return count == 0 ? TextPosition{} : TextPosition{count - 1, LineLength(source, count - 1)};
}

// `p` moved into the listing: a line past the end gives the end, an offset past its line's
// end gives that end.
inline TextPosition ClampPosition(const LineSource& source, TextPosition p)
{
    if (LineIndex(p.line) >= source.Count())
        return EndPosition(source);
    const std::uint64_t length = LineLength(source, p.line);
    return {p.line, p.offset < length ? p.offset : length};
}

// The position of byte `offset` of the text (< TextBytes()); a byte of a line's CR LF gives
// the end of that line.
inline TextPosition PositionOfOffset(const LineSource& source, std::uint64_t offset)
{
    const LineIndex line = source.LineAt(ByteOffset(offset));
    return ClampPosition(source, {line.get(), offset - source.Offset(line).get()});
}

} // namespace combinations
