#include "index/ListingIndex.h"

#include "index/Count.h"

#include <array>
#include <stdexcept>
#include <vector>

namespace combinations {

namespace {

// Beyond this many letters every count saturates.
constexpr std::uint32_t TableLetters = 90;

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
        for (std::uint32_t m = 2; m <= TableLetters; ++m, power = MultiplySaturated(power, 3)) {
            lines[m] = power;
            // 3^(m-3) (2m-1), written as 3^(m-2) (2m-1) / 3 so that m = 2 gives 1.
            pairs[m] = m == 2 ? 1 : MultiplySaturated(power / 3, 2 * m - 1);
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

// The children of a call on m letters in the order they are enumerated, t = 0, 1, ...: the
// first and then the second child of split a = 2 + t / 2.
CallNode ChildAt(const CallNode& parent, std::uint32_t t) noexcept
{
    const std::uint32_t a = 2 + t / 2;
    return t % 2 == 0 ? FirstChild(parent, a) : SecondChild(parent, a);
}

std::uint32_t Children(std::uint32_t letters) noexcept
{
    return letters < 3 ? 0 : 2 * (letters - 2);
}

// Up to this many letters the descent finds a child by binary search over the sums of the
// children before it; above, the first children hold more lines than 64 bits count, so the
// target is in one of the first few.
constexpr std::uint32_t PrefixLetters = 48;

// For a call on m letters: lines[t], the lines of its children before child t, and extra[t],
// the bytes of those children beyond lines[t] times their root line and CR LF. Every child's
// root line is its parent's plus a pair, so for a parent line of length L the children before
// t take lines[t] * (L + 4) + extra[t] bytes.
struct Prefixes {
    std::array<std::vector<WideCount>, PrefixLetters + 1> lines;
    std::array<std::vector<WideCount>, PrefixLetters + 1> extra;

    Prefixes()
    {
        for (std::uint32_t m = 0; m <= PrefixLetters; ++m) {
            const CallNode parent{0, m, 0, 0, 0};
            lines[m].push_back(0);
            extra[m].push_back(0);
            for (std::uint32_t t = 0; t < Children(m); ++t) {
                const std::uint32_t letters = ChildAt(parent, t).letters;
                const WideCount l = SubtreeLines(letters);
                lines[m].push_back(lines[m].back() + l);
                extra[m].push_back(extra[m].back() + 2 * (SubtreePairs(letters) - l));
            }
        }
    }
};

const Prefixes& ThePrefixes()
{
    static const Prefixes prefixes;
    return prefixes;
}

enum class By { Line, Byte };

// Walks from the root down to the call whose line holds the target, a line number or a byte
// offset, and leaves the calls on the way in `path`. A line takes `lineExtra` bytes beyond its
// characters; without any (Windows-1251), the descent is made without the additions.
template <By by, bool wider>
void Descend(std::uint32_t letters, std::uint64_t lineExtra, std::uint64_t target,
             std::vector<CallNode>& path)
{
    if constexpr (!wider)
        lineExtra = 0;
    path.clear();
    path.push_back({0, letters, 0, 0, 0});
    const CallNode& root = path.back();
    const WideCount total =
        by == By::Line ? SubtreeLines(letters) : SubtreeBytes(letters, root.Length() + lineExtra);
    if (target >= total)
        throw std::out_of_range("ListingIndex: position beyond the listing");
    for (;;) {
        const CallNode node = path.back();
        const std::uint64_t length = node.Length() + lineExtra; // in bytes
        const std::uint64_t own = by == By::Line ? 1 : length + 2;
        const std::uint64_t from = by == By::Line ? node.line : node.offset;
        if (target - from < own)
            return;
        // Where the target stands among the children's lines or bytes.
        const WideCount within = target - from - own;
        auto before = [&](WideCount lines, WideCount extra) {
            return by == By::Line
                       ? lines
                       : AddSaturated(MultiplySaturated(lines, WideCount{length} + 4), extra);
        };
        std::uint32_t t = 0;
        WideCount lines = 0;
        WideCount extra = 0;
        if (node.letters <= PrefixLetters) {
            const auto& ls = ThePrefixes().lines[node.letters];
            const auto& es = ThePrefixes().extra[node.letters];
            // The last child that starts at or before the target.
            std::uint32_t low = 0;
            std::uint32_t high = Children(node.letters);
            while (high - low > 1) {
                const std::uint32_t mid = (low + high) / 2;
                if (before(ls[mid], es[mid]) <= within)
                    low = mid;
                else
                    high = mid;
            }
            t = low;
            lines = ls[t];
            extra = es[t];
        } else {
            for (;; ++t) {
                const std::uint32_t child = ChildAt(node, t).letters;
                const WideCount l = SubtreeLines(child);
                const WideCount e = MultiplySaturated(SubtreePairs(child) - l, 2);
                if (within < before(AddSaturated(lines, l), AddSaturated(extra, e)))
                    break;
                lines = AddSaturated(lines, l);
                extra = AddSaturated(extra, e);
            }
        }
        CallNode child = ChildAt(node, t);
        // Positions past 64 bits saturate: a line's offset may, its number not.
        child.line = Narrow(WideCount{node.line} + 1 + lines);
        child.offset = Narrow(
            AddSaturated(WideCount{node.offset} + length + 2,
                         AddSaturated(MultiplySaturated(lines, WideCount{length} + 4), extra)));
        path.push_back(child);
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
    return AddSaturated(MultiplySaturated(lines, WideCount{length} + 2),
                        MultiplySaturated(pairs - lines, 2));
}

ListingIndex::ListingIndex(std::int32_t count, ListingFormat format)
    : m_letters(count <= 1 ? 0 : static_cast<std::uint32_t>(count)), m_format(format),
      m_extra(format.ExtraBytes(m_letters))
{
    CheckCount(count);
}

WideCount ListingIndex::ExactTextBytes() const noexcept
{
    return m_letters < 2 ? 0 : SubtreeBytes(m_letters, m_letters + 2 + m_extra);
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
    if (m_extra == 0)
        Descend<By::Line, false>(m_letters, 0, line, path);
    else
        Descend<By::Line, true>(m_letters, m_extra, line, path);
}

void ListingIndex::PathAt(std::uint64_t offset, std::vector<CallNode>& path) const
{
    if (m_extra == 0)
        Descend<By::Byte, false>(m_letters, 0, offset, path);
    else
        Descend<By::Byte, true>(m_letters, m_extra, offset, path);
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

WideCount ListingIndex::ExactOffset(WideCount line) const
{
    const WideCount lines = ExactLines();
    if (line > lines)
        throw std::out_of_range("ListingIndex::ExactOffset: line beyond the listing");
    if (line == lines)
        return ExactTextBytes();
    // Down from the root past the whole subtrees before the line: above a few dozen letters
    // the second child of the first split holds every line below 2^64, so each call looks at
    // a few children only.
    CallNode node{0, m_letters, 0, 0, 0};
    WideCount at = 0; // the line of `node`
    WideCount offset = 0;
    while (line != at) {
        ++at;
        offset = AddSaturated(offset, LineBytes(node) + 2);
        for (std::uint32_t t = 0;; ++t) {
            const CallNode child = ChildAt(node, t);
            const WideCount childLines = SubtreeLines(child.letters);
            if (line - at < childLines) {
                node = child;
                break;
            }
            at += childLines;
            offset = AddSaturated(offset, SubtreeBytes(child.letters, LineBytes(child)));
        }
    }
    return offset;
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
            *p++ = ListingFormat::Open;
        *p++ = ListingFormat::LetterByte(i);
        for (; close != path && close[-1].first + close[-1].letters - 1 == i; --close)
            *p++ = ListingFormat::Close;
    }
}

} // namespace combinations
