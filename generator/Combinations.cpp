#include "Combinations.h"

#include <chrono>
#include <cmath>
#include <vector>

CountTooLarge::CountTooLarge(std::int32_t count)
    : std::length_error("count " + std::to_string(count) + " is above the largest count, " +
                        std::to_string(MaxCount)),
      m_count(count)
{
}

TextString LetterSequence(std::int32_t count)
{
    TextString letters;
    if (count <= 0)
        return letters;
    letters.resize(static_cast<std::size_t>(count));
    auto letter = static_cast<unsigned char>('a');
    for (char& c : letters)
        c = static_cast<char>(letter++); // 8-bit arithmetic: wraps after byte 255 to 0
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

// Encloses t[i..j] (0-based, inclusive) in a pair of brackets.
void InsertPair(std::string& t, std::size_t i, std::size_t j)
{
    t.insert(j + 1, 1, ')');
    t.insert(i, 1, '(');
}

// Undoes InsertPair(t, i, j).
void ErasePair(std::string& t, std::size_t i, std::size_t j)
{
    t.erase(j + 2, 1);
    t.erase(i, 1);
}

} // namespace

void EnumerateBrackets(std::string_view s, std::int32_t i, std::int32_t j, LineSink& sink)
{
    if (static_cast<std::int64_t>(j) - i < 1)
        return;
    if (i < 1 || static_cast<std::size_t>(j) > s.size())
        throw std::out_of_range("EnumerateBrackets: stretch outside the string");

    // The recursion runs on an explicit stack over one working line: each call's line is its
    // caller's with one more pair inserted, and the pair is taken out again when the call
    // returns. Every call below the first encloses at least two characters, so each one
    // emits a line.
    std::string t(s);
    t.reserve(s.size() + 2 * static_cast<std::size_t>(j - i + 1));
    std::vector<Frame> stack;

    auto enter = [&](std::size_t first, std::size_t last) {
        InsertPair(t, first, last);
        sink.Add(t);
        sink.ProcessMessages();
        // In the new line the enclosed characters stand one place further right.
        stack.push_back({first + 1, last + 1, first + 2, false});
        return !sink.StopRequested();
    };

    if (!enter(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(j - 1)))
        return;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.k >= f.j) {
            ErasePair(t, f.i - 1, f.j - 1);
            stack.pop_back();
            continue;
        }
        // enter() pushes onto the stack, so take what it needs from f first.
        const std::size_t first = f.second ? f.k : f.i;
        const std::size_t last = f.second ? f.j : f.k;
        if (f.second)
            ++f.k;
        f.second = !f.second;
        const bool more = enter(first, last);
        if (!more)
            return;
    }
}

void RunCombinations(Listing& listing, CountSource& count, TickSource& ticks, LineSink& sink)
{
    listing.Clear();
    const std::int32_t n = count.Value();
    if (n > MaxCount)
        throw CountTooLarge(n);
    const TextString letters = LetterSequence(n);
    const std::uint32_t t0 = ticks.GetTickCount();
    EnumerateBrackets(letters, 1, static_cast<std::int32_t>(letters.size()), sink);
    const std::uint32_t t1 = ticks.GetTickCount();
    listing.Add(FormatElapsed(ElapsedTicks(t0, t1)));
}

TextString FormatElapsed(std::int32_t e)
{
    // "Время работы: " in Windows-1251.
    static constexpr char prefix[] = "\xC2\xF0\xE5\xEC\xFF \xF0\xE0\xE1\xEE\xF2\xFB: ";
    const std::int32_t total = e / 1000;
    const std::int32_t h = total / 3600;
    const std::int32_t m = (total - h * 3600) / 60;
    const std::int32_t s = total - h * 3600 - m * 60;
    const std::int32_t ms = e - (h * 3600 + m * 60 + s) * 1000;
    return prefix + std::to_string(h) + ':' + std::to_string(m) + ':' + std::to_string(s) + '.' +
           std::to_string(ms);
}

double ExpectedLines(std::int32_t count) noexcept
{
    return count < 2 ? 0.0 : std::pow(3.0, count - 2);
}

std::uint32_t GetTickCount() noexcept
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    return static_cast<std::uint32_t>(ms);
}
