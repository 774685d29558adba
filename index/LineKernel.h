#pragma once

#include "index/KernelPath.h"
#include "index/ListingIndex.h"
#include "index/SubtreeTemplates.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace combinations::detail {

// Writes a run's lines, each with CR LF, from any line on, into buffers of the caller's.
//
// Calls on more than SubtreeTemplates::MaxLetters letters are walked one by one, their line
// kept and edited in place; each smaller subtree is a block of template lines, and a line of
// it is the text before the subtree, the template line and the text after it, three copies.
// All memory is taken in the constructor: O(N), plus the templates it shares.
class LineKernel {
public:
    LineKernel(const ListingIndex& index, const SubtreeTemplates& templates,
               KernelPath path = KernelPath::Best);

    // The next line to write is `line` (<= the listing's lines).
    void Seek(std::uint64_t line);
    // The first line that starts at or after byte `offset` of the text.
    std::uint64_t FirstLineFrom(std::uint64_t offset);

    // Writes whole lines into [out, out + capacity), at most `maxLines` of them, and returns
    // the bytes written; `lines` grows by the lines written. Writes nothing past the capacity.
    // With `ends`, which has room for maxLines entries, ends[j] is where line j ends in `out`,
    // its CR LF included.
    std::size_t Fill(char* out, std::size_t capacity, std::uint64_t maxLines, std::uint64_t& lines,
                     std::size_t* ends = nullptr);

    std::uint64_t NextLine() const noexcept { return m_next; }
    bool AtEnd() const noexcept { return m_end; }
    KernelPath Path() const noexcept { return m_kind; }
    // The longest line with its CR LF: a buffer this large always takes the next line.
    std::size_t LongestLine() const noexcept { return m_capacity; }

private:
    // A call on more than MaxLetters letters whose line is in m_line: where its "(" stands,
    // its letters, and which child comes next (split a, first or second).
    struct Frame {
        std::size_t pos;
        std::uint32_t first;
        std::uint32_t letters;
        std::uint32_t a;
        bool second;
    };

    void Restore(std::size_t calls);
    void StartBlock(std::size_t head, std::size_t tailFrom, const SubtreeTemplates::Block& block,
                    std::uint32_t line);
    void StartChild(std::uint32_t s, std::uint32_t e, std::uint32_t line);
    void Push(std::uint32_t s, std::uint32_t e);
    void Pop() noexcept;
    bool Advance();

    const ListingIndex& m_index;
    const SubtreeTemplates& m_templates;
    KernelPath m_kind;
    std::size_t m_capacity;

    std::unique_ptr<char[]> m_line; // the line of the deepest frame
    std::size_t m_length = 0;
    std::vector<Frame> m_frames;
    std::vector<CallNode> m_path; // room for a descent

    // The block being written: template, next line of it, and the text around its lines.
    SubtreeTemplates::Block m_block{};
    std::uint32_t m_blockLine = 0;
    std::size_t m_head = 0;
    std::unique_ptr<char[]> m_tail; // with CR LF
    std::size_t m_tailLength = 0;

    bool m_inBlock = false;
    bool m_linePending = false;
    bool m_end = true;
    std::uint64_t m_next = 0;
};

} // namespace combinations::detail
