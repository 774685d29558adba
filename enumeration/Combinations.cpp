#include "enumeration/Combinations.h"

#include "text/CodePage1251.h"
#include "text/ListingFormat.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace combinations {

TextString LetterSequence(std::int32_t count)
{
    TextString letters;
    if (count <= 0)
        return letters;
    letters.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        letters += ListingFormat::LetterByte(static_cast<std::uint64_t>(i)); // wraps after 255
    return letters;
}

namespace {

// One pending call of the recursion: where the characters it enclosed stand in the line it
// emitted (0-based, first and last, brackets excluded) and the split point k it is at. Its
// calls enclose [i, k] and then [k, j] for k = i + 1 ... j - 1; `second` tells which of the
// two comes next.
struct Frame {
    std::size_t i;
    std::size_t j;
    std::size_t k;
    bool second;
};

// The line of the newest pending call, edited in place: memory for one line whatever the
// count. Push(first, last) makes the line of a new call by enclosing the characters
// first..last (0-based, inclusive) in a pair of brackets and returns it; Pop(first, last)
// takes that pair out again when the call returns.
class InPlaceLines {
public:
    InPlaceLines(std::string_view s, std::size_t pairs)
        : m_data(new char[s.size() + 2 * pairs]), m_size(s.size())
    {
        std::memcpy(m_data.get(), s.data(), s.size());
    }

    std::string_view Push(std::size_t first, std::size_t last) noexcept
    {
        char* d = m_data.get();
        std::memmove(d + last + 3, d + last + 1, m_size - last - 1);
        d[last + 2] = ListingFormat::Close;
        std::memmove(d + first + 1, d + first, last - first + 1);
        d[first] = ListingFormat::Open;
        m_size += 2;
        return {d, m_size};
    }

    void Pop(std::size_t first, std::size_t last) noexcept
    {
        char* d = m_data.get();
        std::memmove(d + first, d + first + 1, last - first + 1);
        std::memmove(d + last + 1, d + last + 3, m_size - last - 3);
        m_size -= 2;
    }

private:
    std::unique_ptr<char[]> m_data;
    std::size_t m_size;
};

void Enumerate(InPlaceLines& lines, std::size_t first, std::size_t last, LineSink& sink)
{
    // The recursion runs on an explicit stack. Every call below the first encloses at least
    // two characters, so each one emits a line.
    std::vector<Frame> stack;
    auto enter = [&](std::size_t from, std::size_t to) {
        sink.Add(lines.Push(from, to));
        sink.ProcessMessages();
        // In the new line the enclosed characters stand one place further right.
        stack.push_back({from + 1, to + 1, from + 2, false});
        return !sink.StopRequested();
    };

    if (!enter(first, last))
        return;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.k >= f.j) {
            lines.Pop(f.i - 1, f.j - 1);
            stack.pop_back();
            continue;
        }
        // enter() pushes onto the stack, so take what it needs from f first.
        const std::size_t from = f.second ? f.k : f.i;
        const std::size_t to = f.second ? f.j : f.k;
        if (f.second)
            ++f.k;
        f.second = !f.second;
        if (!enter(from, to))
            return;
    }
}

} // namespace

void EnumerateBrackets(std::string_view s, std::int32_t i, std::int32_t j, LineSink& sink)
{
    if (static_cast<std::int64_t>(j) - i < 1)
        return;
    if (i < 1 || static_cast<std::size_t>(j) > s.size())
        throw std::out_of_range("EnumerateBrackets: stretch outside the string");

    const auto first = static_cast<std::size_t>(i - 1);
    const auto last = static_cast<std::size_t>(j - 1);
    // A stretch of m characters takes at most m - 1 pairs of brackets.
    const auto pairs = last - first;
    InPlaceLines lines(s, pairs);
    Enumerate(lines, first, last, sink);
}

void RunCombinations(Listing& listing, CountSource& count, TickSource& ticks, LineSink& sink)
{
    listing.Clear();
    const std::int32_t n = count.Value();
    CheckCount(n);
    const TextString letters = LetterSequence(n);
    const std::uint32_t t0 = ticks.GetTickCount();
    EnumerateBrackets(letters, 1, static_cast<std::int32_t>(letters.size()), sink);
    const std::uint32_t t1 = ticks.GetTickCount();
    listing.Add(FormatElapsed(ElapsedTicks(t0, t1)));
}

TextString FormatElapsed(std::int32_t e)
{
    const std::int32_t total = e / 1000;
    const std::int32_t h = total / 3600;
    const std::int32_t m = (total - h * 3600) / 60;
    const std::int32_t s = total - h * 3600 - m * 60;
    const std::int32_t ms = e - (h * 3600 + m * 60 + s) * 1000;
    return std::string(ReportPrefixCp1251) + std::to_string(h) + ':' + std::to_string(m) + ':' +
           std::to_string(s) + '.' + std::to_string(ms);
}

} // namespace combinations
