#include "ListingIndex.h"

#include "Combinations.h"

#include <array>
#include <stdexcept>

namespace {

// Beyond this many letters every count saturates.
constexpr std::uint32_t TableLetters = 90;

WideCount Add(WideCount a, WideCount b) noexcept
{
    WideCount r;
    return __builtin_add_overflow(a, b, &r) ? WideMax : r;
}

WideCount Multiply(WideCount a, WideCount b) noexcept
{
    WideCount r;
    return __builtin_mul_overflow(a, b, &r) ? WideMax : r;
}

std::uint64_t Narrow(WideCount v) noexcept
{
    return v > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(v);
}

struct Tables {
    std::array<WideCount, TableLetters + 1> lines{};
    std::array<WideCount, TableLetters + 1> pairs{};

    Tables()
    {
        WideCount power = 1; // 3^(m-2)
        for (std::uint32_t m = 2; m <= TableLetters; ++m, power = Multiply(power, 3)) {
            lines[m] = power;
            // 3^(m-3) (2m-1), written as 3^(m-2) (2m-1) / 3 so that m = 2 gives 1.
            pairs[m] = m == 2 ? 1 : Multiply(power / 3, 2 * m - 1);
        }
    }
};

const Tables& TheTables()
{
    static const Tables tables;
    return tables;
}

// The two children of `parent` for split a, in the order they are enumerated.
CallNode FirstChild(const CallNode& parent, std::uint32_t a) noexcept
{
    return {parent.first, a, parent.outside + 2 + (parent.letters - a), 0, 0};
}

CallNode SecondChild(const CallNode& parent, std::uint32_t a) noexcept
{
    return {parent.first + a - 1, parent.letters - a + 1, parent.outside + 2 + (a - 1), 0, 0};
}

// Walks from the root down to the call whose line holds the target: `inLine(node)` tells
// whether it is the node's own line, `inBlock(node)` whether it is in the node's subtree.
template <class InLine, class InBlock>
void Descend(std::uint32_t letters, InLine inLine, InBlock inBlock, std::vector<CallNode>& path)
{
    path.clear();
    path.push_back({0, letters, 0, 0, 0});
    if (!inBlock(path.back()))
        throw std::out_of_range("ListingIndex: position beyond the listing");
    for (;;) {
        const CallNode node = path.back();
        if (inLine(node))
            return;
        WideCount line = WideCount{node.line} + 1;
        WideCount offset = WideCount{node.offset} + node.Length() + 2;
        bool found = false;
        for (std::uint32_t a = 2; a < node.letters && !found; ++a) {
            for (CallNode child : {FirstChild(node, a), SecondChild(node, a)}) {
                // Positions past 64 bits saturate: a line's offset may, its number not.
                child.line = Narrow(line);
                child.offset = Narrow(offset);
                if (inBlock(child)) {
                    path.push_back(child);
                    found = true;
                    break;
                }
                line = Add(line, SubtreeLines(child.letters));
                offset = Add(offset, SubtreeBytes(child.letters, child.Length()));
            }
        }
        if (!found)
            throw std::logic_error("ListingIndex: the subtree sizes do not add up");
    }
}

} // namespace

WideCount SubtreeLines(std::uint32_t letters) noexcept
{
    return letters > TableLetters ? WideMax : TheTables().lines[letters];
}

WideCount SubtreePairs(std::uint32_t letters) noexcept
{
    return letters > TableLetters ? WideMax : TheTables().pairs[letters];
}

WideCount SubtreeBytes(std::uint32_t letters, std::uint64_t length) noexcept
{
    const WideCount lines = SubtreeLines(letters);
    const WideCount pairs = SubtreePairs(letters);
    if (lines == WideMax || pairs == WideMax)
        return WideMax;
    // Every line is the root line plus two characters a pair below the root, plus CR LF.
    return Add(Multiply(lines, WideCount{length} + 2), Multiply(pairs - lines, 2));
}

ListingIndex::ListingIndex(std::int32_t count)
    : m_letters(count <= 1 ? 0 : static_cast<std::uint32_t>(count))
{
    if (count > MaxCount)
        throw CountTooLarge(count);
}

WideCount ListingIndex::ExactTextBytes() const noexcept
{
    return m_letters < 2 ? 0 : SubtreeBytes(m_letters, m_letters + 2);
}

std::uint64_t ListingIndex::Lines() const noexcept
{
    return Narrow(ExactLines());
}

std::uint64_t ListingIndex::TextBytes() const noexcept
{
    return Narrow(ExactTextBytes());
}

void ListingIndex::PathTo(std::uint64_t line, std::vector<CallNode>& path) const
{
    Descend(
        m_letters, [line](const CallNode& n) { return n.line == line; },
        [line](const CallNode& n) { return line < Add(n.line, SubtreeLines(n.letters)); }, path);
}

void ListingIndex::PathAt(std::uint64_t offset, std::vector<CallNode>& path) const
{
    Descend(
        m_letters,
        [offset](const CallNode& n) { return offset < WideCount{n.offset} + n.Length() + 2; },
        [offset](const CallNode& n) {
            return offset < Add(n.offset, SubtreeBytes(n.letters, n.Length()));
        },
        path);
}

std::vector<CallNode> ListingIndex::PathTo(std::uint64_t line) const
{
    std::vector<CallNode> path;
    PathTo(line, path);
    return path;
}

std::vector<CallNode> ListingIndex::PathAt(std::uint64_t offset) const
{
    std::vector<CallNode> path;
    PathAt(offset, path);
    return path;
}

std::uint64_t ListingIndex::Offset(std::uint64_t line) const
{
    const std::uint64_t lines = Lines();
    if (line > lines)
        throw std::out_of_range("ListingIndex::Offset: line beyond the listing");
    return line == lines ? TextBytes() : PathTo(line).back().offset;
}

std::uint64_t ListingIndex::LineAt(std::uint64_t offset) const
{
    return PathAt(offset).back().line;
}

std::string ListingIndex::Line(std::uint64_t line) const
{
    std::string text;
    Line(line, text);
    return text;
}

void ListingIndex::Line(std::uint64_t line, std::string& out) const
{
    const std::vector<CallNode> path = PathTo(line);
    out.resize(path.back().Length());
    LineOf(path.data(), path.size(), out.data());
}

void ListingIndex::LineOf(const CallNode* path, std::size_t calls, char* out) const noexcept
{
    // Each call puts "(" before its first letter and ")" after its last. Down the path the
    // first letters never decrease and the last ones never increase, so the "(" come in the
    // path's order and the ")" in its reverse order.
    const CallNode* open = path;
    const CallNode* close = path + calls;
    char* p = out;
    for (std::uint32_t i = 0; i < path[0].letters; ++i) {
        for (; open != path + calls && open->first == i; ++open)
            *p++ = '(';
        *p++ = LetterAt(i);
        for (; close != path && close[-1].first + close[-1].letters - 1 == i; --close)
            *p++ = ')';
    }
}
