#include "index/LineKernel.h"

#include "text/ListingFormat.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace combinations {

namespace {

constexpr std::uint32_t Small = SubtreeTemplates::MaxLetters;
// Every buffer the kernel copies from has this much readable room past its text.
constexpr std::size_t Slack = SubtreeTemplates::Slack;

// Copies n bytes in whole steps of 16 bytes, or of 32 with AVX2: up to a step less one byte
// past the end is written and read, which the next piece overwrites or the slack takes.
struct Steps16 {
    static constexpr std::size_t Step = 16;
    [[gnu::always_inline]] static void Copy(char* out, const char* from, std::size_t n) noexcept
    {
        for (std::size_t i = 0; i < n; i += 16)
            std::memcpy(out + i, from + i, 16);
    }
};

// A 32-byte vector of the compiler's; in the function built for AVX2 below its copies are
// single AVX2 loads and stores.
typedef char Bytes32 __attribute__((vector_size(32), aligned(1), may_alias));

struct Steps32 {
    static constexpr std::size_t Step = 32;
    [[gnu::always_inline]] static void Copy(char* out, const char* from, std::size_t n) noexcept
    {
        for (std::size_t i = 0; i < n; i += 32)
            *reinterpret_cast<Bytes32*>(out + i) = *reinterpret_cast<const Bytes32*>(from + i);
    }
};

// What a block's lines are made of, and where the next one goes.
struct Stamping {
    const SubtreeTemplates::Block& block;
    std::uint32_t& line; // the block's next line
    const char* head;
    std::size_t headLength;
    const char* tail; // with CR LF
    std::size_t tailLength;
    char*& out;
    char* end;
    std::size_t*& ends; // where each line ends, from `base` on; nullptr: not wanted
    const char* base;
};

// The lines of a block from s.line on: head, template line, tail. Near the end of the buffer
// the pieces are copied exactly.
template <class Steps>
[[gnu::always_inline]] inline std::uint64_t StampLines(const Stamping& s,
                                                       std::uint64_t maxLines) noexcept
{
    std::uint64_t n = 0;
    char* p = s.out;
    std::uint32_t i = s.line;
    while (i < s.block.lines && n < maxLines) {
        const std::uint16_t start = s.block.starts[i];
        const std::size_t middle = static_cast<std::size_t>(s.block.starts[i + 1] - start);
        const std::size_t length = s.headLength + middle + s.tailLength;
        const auto room = static_cast<std::size_t>(s.end - p);
        if (room >= length + Steps::Step) {
            Steps::Copy(p, s.head, s.headLength);
            Steps::Copy(p + s.headLength, s.block.text + start, middle);
            Steps::Copy(p + s.headLength + middle, s.tail, s.tailLength);
        } else if (room >= length) {
            std::memcpy(p, s.head, s.headLength);
            std::memcpy(p + s.headLength, s.block.text + start, middle);
            std::memcpy(p + s.headLength + middle, s.tail, s.tailLength);
        } else {
            break;
        }
        p += length;
        if (s.ends != nullptr)
            *s.ends++ = static_cast<std::size_t>(p - s.base);
        ++i;
        ++n;
    }
    s.out = p;
    s.line = i;
    return n;
}

std::uint64_t StampPortable(const Stamping& s, std::uint64_t maxLines) noexcept
{
    return StampLines<Steps16>(s, maxLines);
}

[[gnu::target("avx2"), gnu::aligned(64)]] std::uint64_t StampVector(const Stamping& s,
                                                                    std::uint64_t maxLines) noexcept
{
    return StampLines<Steps32>(s, maxLines);
}

} // namespace

bool VectorPathAvailable() noexcept
{
    return __builtin_cpu_supports("avx2");
}

KernelPath BestPath(std::uint32_t letters) noexcept
{
    // 32-byte steps pay once the text around the template lines is long; with short lines
    // their stores overlap more and cost more than 16-byte ones (on Zen 3: 6.6 against 4.4 ns
    // a line at 17 letters, level at 60, 15 against 22 at 200).
    constexpr std::uint32_t VectorFrom = 64;
    return letters >= VectorFrom && VectorPathAvailable() ? KernelPath::Vector
                                                          : KernelPath::Portable;
}

namespace detail {

LineKernel::LineKernel(const ListingIndex& index, const SubtreeTemplates& templates,
                       KernelPath path)
    : m_index(index), m_templates(templates),
      m_kind(path == KernelPath::Best ? BestPath(index.LetterCount()) : path),
      // No line is longer than 3N - 2 characters.
      m_capacity(3 * std::size_t{index.LetterCount()} + 2), m_line(new char[m_capacity + Slack]),
      m_tail(new char[m_capacity + Slack])
{
    if (m_kind == KernelPath::Vector && !VectorPathAvailable())
        throw std::invalid_argument("LineKernel: this processor has no AVX2");
    // Every allocation the walk needs, so that seeking and filling take no memory.
    m_frames.reserve(index.LetterCount());
    m_path.reserve(index.LetterCount() + 1);
    Seek(0);
}

void LineKernel::Seek(std::uint64_t line)
{
    const std::uint64_t lines = m_index.Lines();
    if (line > lines)
        throw std::out_of_range("LineKernel::Seek: line beyond the listing");
    m_frames.clear();
    m_inBlock = false;
    m_linePending = false;
    m_next = line;
    m_end = line == lines;
    if (m_end)
        return;

    m_index.PathTo(line, m_path);
    const std::vector<CallNode>& path = m_path;
    // The calls walked one by one come first on the path, then those of a template block.
    const auto calls = static_cast<std::size_t>(
        std::find_if(path.begin(), path.end(),
                     [](const CallNode& n) { return n.letters <= Small; }) -
        path.begin());
    if (calls == 0) { // the whole run is one template block
        m_length = 0;
        StartBlock(0, 0, m_templates.Get(path[0].letters, 0), static_cast<std::uint32_t>(line));
        return;
    }
    Restore(calls);
    if (calls == path.size()) {
        m_linePending = true;
        return;
    }
    const CallNode& child = path[calls];
    const Frame& f = m_frames.back();
    const std::uint32_t s = child.first - f.first;
    StartChild(s, s + child.letters - 1, static_cast<std::uint32_t>(line - child.line));
}

std::uint64_t LineKernel::FirstLineFrom(std::uint64_t offset)
{
    if (offset >= m_index.TextBytes())
        return m_index.Lines();
    m_index.PathAt(offset, m_path);
    const CallNode& at = m_path.back();
    return at.offset == offset ? at.line : at.line + 1;
}

// Rebuilds the frames of m_path[0, calls) and the line of the last of them.
void LineKernel::Restore(std::size_t calls)
{
    const CallNode* path = m_path.data();
    m_length = path[calls - 1].Length();
    m_index.LineOf(path, calls, m_line.get());
    for (std::size_t t = 0; t < calls; ++t) {
        const CallNode& n = path[t];
        // Before the first letter of call t stand its letters and the "(" of the calls down to
        // it, and no ")": the "(" of call t is the last of those.
        Frame f{n.first + t, n.first, n.letters, 2, false};
        if (t + 1 < m_path.size()) {
            // Resume after the child the path goes on to.
            const CallNode& child = path[t + 1];
            if (child.first == n.first) {
                f.a = child.letters;
                f.second = true;
            } else {
                f.a = n.letters - child.letters + 2;
            }
        }
        m_frames.push_back(f);
    }
}

void LineKernel::StartBlock(std::size_t head, std::size_t tailFrom,
                            const SubtreeTemplates::Block& block, std::uint32_t line)
{
    m_head = head;
    m_tailLength = m_length - tailFrom + 2;
    std::memcpy(m_tail.get(), m_line.get() + tailFrom, m_length - tailFrom);
    m_tail[m_tailLength - 2] = '\r';
    m_tail[m_tailLength - 1] = '\n';
    m_block = block;
    m_blockLine = line;
    m_inBlock = true;
}

// A template block for the child of the deepest frame on its letters s..e (0-based within
// the frame's), from its line `line` on.
void LineKernel::StartChild(std::uint32_t s, std::uint32_t e, std::uint32_t line)
{
    const Frame& f = m_frames.back();
    StartBlock(f.pos + 1 + s, f.pos + 2 + e, m_templates.Get(e - s + 1, f.first + s), line);
}

void LineKernel::Push(std::uint32_t s, std::uint32_t e)
{
    const Frame f = m_frames.back();
    char* d = m_line.get();
    const std::size_t close = f.pos + 2 + e;
    std::memmove(d + close + 1, d + close, m_length - close);
    d[close] = ListingFormat::Close;
    const std::size_t open = f.pos + 1 + s;
    std::memmove(d + open + 1, d + open, m_length + 1 - open);
    d[open] = ListingFormat::Open;
    m_length += 2;
    m_frames.push_back({open, f.first + s, e - s + 1, 2, false});
}

void LineKernel::Pop() noexcept
{
    const Frame f = m_frames.back();
    m_frames.pop_back();
    char* d = m_line.get();
    std::memmove(d + f.pos, d + f.pos + 1, f.letters);
    const std::size_t rest = f.pos + f.letters + 2;
    std::memmove(d + f.pos + f.letters, d + rest, m_length - rest);
    m_length -= 2;
}

// Goes on to the next call of the walk: a frame's own line, or a template block.
bool LineKernel::Advance()
{
    while (!m_frames.empty()) {
        Frame& f = m_frames.back();
        if (f.a >= f.letters) {
            Pop();
            continue;
        }
        const std::uint32_t s = f.second ? f.a - 1 : 0;
        const std::uint32_t e = f.second ? f.letters - 1 : f.a - 1;
        if (f.second)
            ++f.a;
        f.second = !f.second;
        if (e - s + 1 <= Small) {
            StartChild(s, e, 0);
        } else {
            Push(s, e);
            m_linePending = true;
        }
        return true;
    }
    return false;
}

// Its loop (the portable stamping inlined) runs some 7 % slower at some placements than at
// others, so it starts on a cache line wherever the code before it ends.
[[gnu::aligned(64)]] std::size_t LineKernel::Fill(char* out, std::size_t capacity,
                                                  std::uint64_t maxLines, std::uint64_t& lines,
                                                  std::size_t* ends)
{
    char* p = out;
    char* const end = out + capacity;
    std::uint64_t left = maxLines;
    while (left != 0 && !m_end) {
        if (m_inBlock) {
            const Stamping s{m_block,      m_blockLine, m_line.get(), m_head, m_tail.get(),
                             m_tailLength, p,           end,          ends,   out};
            const std::uint64_t n =
                m_kind == KernelPath::Vector ? StampVector(s, left) : StampPortable(s, left);
            m_next += n;
            lines += n;
            left -= n;
            if (m_blockLine < m_block.lines)
                break; // the buffer is full or the lines asked for are written
            m_inBlock = false;
        } else if (m_linePending) {
            if (static_cast<std::size_t>(end - p) < m_length + 2)
                break;
            std::memcpy(p, m_line.get(), m_length);
            p[m_length] = '\r';
            p[m_length + 1] = '\n';
            p += m_length + 2;
            if (ends != nullptr)
                *ends++ = static_cast<std::size_t>(p - out);
            m_linePending = false;
            ++m_next;
            ++lines;
            --left;
        } else if (!Advance()) {
            m_end = true;
        }
    }
    return static_cast<std::size_t>(p - out);
}

} // namespace detail

} // namespace combinations
