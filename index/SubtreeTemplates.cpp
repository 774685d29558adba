#include "index/SubtreeTemplates.h"

#include "index/ListingIndex.h"
#include "text/ListingFormat.h"

#include <algorithm>
#include <string>

namespace combinations {

namespace {

// The lines of a run on m letters, one after another: the subtree on the first m letters.
struct Shape {
    std::string text;
    std::vector<std::uint16_t> starts{0};
};

const Shape& ShapeOf(std::uint32_t letters)
{
    static const std::vector<Shape> shapes = [] {
        std::vector<Shape> all(SubtreeTemplates::MaxLetters + 1);
        std::string line;
        for (std::uint32_t m = 2; m <= SubtreeTemplates::MaxLetters; ++m) {
            const ListingIndex index(static_cast<std::int32_t>(m));
            for (std::uint64_t i = 0; i < index.Lines(); ++i) {
                index.Line(i, line);
                all[m].text += line;
                all[m].starts.push_back(static_cast<std::uint16_t>(all[m].text.size()));
            }
        }
        return all;
    }();
    return shapes[letters];
}

} // namespace

SubtreeTemplates::SubtreeTemplates(std::uint32_t letters)
{
    for (std::uint32_t m = 2; m <= std::min(letters, MaxLetters); ++m) {
        const Shape& shape = ShapeOf(m);
        Size& size = m_sizes[m];
        size.starts = shape.starts;
        size.lines = static_cast<std::uint32_t>(shape.starts.size() - 1);
        size.bytes = shape.text.size();
        const std::uint32_t firsts = std::min<std::uint32_t>(letters - m + 1, 256);
        size.text.resize(firsts * size.bytes + Slack);
        // The shape holds the first m letters and brackets; its letter t is letter f + t of the
        // run.
        for (std::uint32_t f = 0; f < firsts; ++f) {
            char* out = size.text.data() + f * size.bytes;
            for (std::size_t b = 0; b < shape.text.size(); ++b) {
                const char c = shape.text[b];
                out[b] = c == ListingFormat::Open || c == ListingFormat::Close
                             ? c
                             : ListingFormat::LetterByte(
                                   f + ListingFormat::FirstLetterOf(static_cast<unsigned char>(c)));
            }
        }
    }
}

} // namespace combinations
