#pragma once

#include <cstdint>
#include <vector>

namespace combinations {

// The lines of every small subtree, made once per run: a subtree on m letters starting at
// letter f lists the same lines wherever it stands, so the kernel copies them from here and
// only adds the text around them. The letters repeat every 256, so f counts modulo 256.
class SubtreeTemplates {
public:
    // Subtrees of up to this many letters come from templates (243 lines for 7 letters).
    static constexpr std::uint32_t MaxLetters = 7;
    // Bytes past the end of every template that may be read, never used.
    static constexpr std::size_t Slack = 64;

    struct Block {
        const char* text;            // the lines one after another, no CR LF
        const std::uint16_t* starts; // line i is text[starts[i], starts[i + 1])
        std::uint32_t lines;
    };

    // Templates for a run on `letters` letters: every subtree size and first letter it has.
    explicit SubtreeTemplates(std::uint32_t letters);

    // `letters` between 2 and MaxLetters, `first` a first letter the run has.
    Block Get(std::uint32_t letters, std::uint32_t first) const noexcept
    {
        const Size& size = m_sizes[letters];
        return {size.text.data() + (first & 0xFFu) * size.bytes, size.starts.data(), size.lines};
    }

private:
    struct Size {
        std::vector<std::uint16_t> starts;
        std::vector<char> text; // one copy per first letter, `bytes` apart
        std::size_t bytes = 0;
        std::uint32_t lines = 0;
    };
    Size m_sizes[MaxLetters + 1];
};

} // namespace combinations
