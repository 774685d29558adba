#include "toolkit/memo/WordMoves.h"

#include "toolkit/memo/TMemo.h"

namespace combinations::detail {

namespace {

// As TextBoundaries reads the character the byte stands for.
bool IsWordByte(char byte)
{
    return MemoCopyChars()[static_cast<unsigned char>(byte)].isLetterOrNumber();
}

bool IsSpaceByte(char byte)
{
    return byte == ' ' || byte == '\t';
}

} // namespace

std::size_t NextWordStop(std::string_view line, std::size_t offset)
{
    const std::size_t size = line.size();
    const bool word = IsWordByte(line[offset]);
    std::size_t at = offset + 1;
    while (at < size && IsWordByte(line[at]) == word)
        ++at;
    std::size_t spaces = at;
    while (spaces < size && IsSpaceByte(line[spaces]))
        ++spaces;
    // Only spaces up to a word or the end: a span of their own, passed over.
    if (spaces > at && (spaces == size || IsWordByte(line[spaces])))
        at = spaces;
    return at;
}

std::size_t PreviousWordStop(std::string_view line, std::size_t offset)
{
    std::size_t at = offset;
    std::size_t spaces = at;
    while (spaces > 0 && IsSpaceByte(line[spaces - 1]))
        --spaces;
    if (spaces < at && (spaces == 0 || IsWordByte(line[spaces - 1])))
        at = spaces;
    if (at == 0)
        return 0;
    const bool word = IsWordByte(line[at - 1]);
    --at;
    while (at > 0 && IsWordByte(line[at - 1]) == word)
        --at;
    return at;
}

} // namespace combinations::detail
