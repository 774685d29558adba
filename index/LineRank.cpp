#include "index/LineRank.h"

#include <cstddef>
#include <vector>

namespace combinations {

namespace {

constexpr WideCount Max64 = UINT64_MAX;

// The bytes a reading may look at, in readings of the text's length, before the text counts as
// no line. Only counts above UniqueLineLetters read a byte more than one way, and a wrong
// reading of a line fails within a pair or two, so a line takes about one reading.
constexpr std::size_t MaxReadings = 64;

// The lines of the children that a call on m letters enumerates before its child of split a
// (the first child of a letters, or the second of m - a + 1). The splits before a hold
// sum 3^(a'-2) = (3^(a-2) - 1) / 2 lines in their first children and sum 3^(m-a'-1) =
// (3^(m-2) - 3^(m-a)) / 2 in their second; the second child of a comes after the first.
WideCount LinesBefore(std::uint32_t m, std::uint32_t a, bool second) noexcept
{
    const WideCount own = SubtreeLines(a);
    const WideCount all = SubtreeLines(m);
    if (own == WideMax || (a > 2 && all == WideMax))
        return WideMax;
    const WideCount firsts = (own - 1) / 2;
    const WideCount seconds = a == 2 ? 0 : (all - SubtreeLines(m - a + 2)) / 2;
    return AddSaturated(AddSaturated(firsts, seconds), second ? own : 0);
}

// How far a reading has got from one end of the text: the next byte and the next letter.
// From the front, `pos` is the next byte and `letter` the next letter; from the back, `pos` is
// one past the next byte and `letter` one past the next letter.
struct End {
    std::size_t pos;
    std::uint32_t letter;
};

// The reading of a text as a line. A line is its letters in order with "(" before them and ")"
// after them; its pairs nest in one chain, so every "(" stands before every ")" and the j-th "("
// pairs with the j-th ")" from the end. The reading takes the pairs from both ends at once,
// outermost first, and checks each as a child of the one before: it keeps one end of its
// parent's letters and has at least two, and its number stays within the listing.
//
// Where a letter is itself a bracket (from letter ListingFormat::UniqueLineLetters on), a "(" or
// ")" byte may be that letter or a bracket: the reading takes it as a bracket, keeps the other way
// as a guess, and comes back to the latest guess when it fails.
class Reading {
public:
    Reading(std::string_view text, std::uint32_t letters, WideCount lines)
        : m_text(text), m_letters(letters), m_lines(lines), m_pairs((text.size() - letters) / 2),
          m_maxWork(MaxReadings * (text.size() + 64))
    {
    }

    std::optional<std::uint64_t> Rank();

private:
    struct State {
        End front;
        End back;
        std::size_t pair = 0; // the pairs read so far
        bool haveOpen = false;
        std::uint32_t open = 0; // the first letter of the pair being read, with haveOpen
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        WideCount rank = 0;
    };

    bool NextOpen(State& s);
    bool NextClose(State& s);
    bool TakePair(State& s, std::uint32_t close) const noexcept;
    bool MiddleIsLetters(const State& s) noexcept;

    std::string_view m_text;
    std::uint32_t m_letters;
    WideCount m_lines;
    std::size_t m_pairs;
    std::size_t m_maxWork;
    std::size_t m_work = 0; // bytes looked at
    std::vector<State> m_guesses;
};

// Reads up to the next "(" from the front: its letter in s.open.
bool Reading::NextOpen(State& s)
{
    while (s.front.pos < m_text.size() && ++m_work <= m_maxWork) {
        const char c = m_text[s.front.pos];
        const bool letter =
            s.front.letter < m_letters && c == ListingFormat::LetterByte(s.front.letter);
        if (c == ListingFormat::Open) {
            if (letter) {
                m_guesses.push_back(s);
                m_guesses.back().front = {s.front.pos + 1, s.front.letter + 1};
            }
            ++s.front.pos;
            s.open = s.front.letter;
            s.haveOpen = true;
            return true;
        }
        if (!letter)
            return false;
        s.front = {s.front.pos + 1, s.front.letter + 1};
    }
    return false;
}

// Reads back to the next ")" from the back, and takes the pair.
bool Reading::NextClose(State& s)
{
    while (s.back.pos > 0 && ++m_work <= m_maxWork) {
        const char c = m_text[s.back.pos - 1];
        const bool letter = s.back.letter > 0 && c == ListingFormat::LetterByte(s.back.letter - 1);
        if (c == ListingFormat::Close) {
            if (letter) {
                m_guesses.push_back(s);
                m_guesses.back().back = {s.back.pos - 1, s.back.letter - 1};
            }
            --s.back.pos;
            return s.back.letter > 0 && TakePair(s, s.back.letter - 1);
        }
        if (!letter)
            return false;
        s.back = {s.back.pos - 1, s.back.letter - 1};
    }
    return false;
}

// The pair of letters s.open ... close as the next call of the chain.
bool Reading::TakePair(State& s, std::uint32_t close) const noexcept
{
    const std::uint32_t f = s.open;
    const std::uint32_t l = close;
    s.haveOpen = false;
    if (s.pair++ == 0) {
        s.first = f;
        s.last = l;
        return f == 0 && l == m_letters - 1;
    }
    if (l < f || l - f + 1 < 2 || f < s.first || l > s.last || (f == s.first) == (l == s.last))
        return false;
    const bool second = f != s.first;
    // Split a: the first child has a letters, the second m - a + 1.
    const std::uint32_t a = second ? f - s.first + 1 : l - s.first + 1;
    s.rank = AddSaturated(s.rank, AddSaturated(1, LinesBefore(s.last - s.first + 1, a, second)));
    s.first = f;
    s.last = l;
    return s.rank <= Max64 && s.rank < m_lines;
}

// Between the innermost "(" and ")" stand exactly the letters not read yet.
bool Reading::MiddleIsLetters(const State& s) noexcept
{
    if (s.front.pos > s.back.pos || s.front.letter > s.back.letter ||
        s.back.pos - s.front.pos != s.back.letter - s.front.letter)
        return false;
    m_work += s.back.pos - s.front.pos;
    for (std::size_t i = 0; i < s.back.pos - s.front.pos; ++i) {
        if (m_text[s.front.pos + i] != ListingFormat::LetterByte(s.front.letter + i))
            return false;
    }
    return true;
}

std::optional<std::uint64_t> Reading::Rank()
{
    State s;
    s.front = {0, 0};
    s.back = {m_text.size(), m_letters};
    for (;;) {
        bool ok = true;
        while (ok && s.pair < m_pairs)
            ok = (s.haveOpen || NextOpen(s)) && NextClose(s);
        if (ok && MiddleIsLetters(s))
            return static_cast<std::uint64_t>(s.rank);
        if (m_guesses.empty() || m_work > m_maxWork)
            return std::nullopt;
        s = m_guesses.back();
        m_guesses.pop_back();
    }
}

} // namespace

std::optional<LineIndex> RankOfLine(const ListingIndex& index, std::string_view text)
{
    const std::uint32_t n = index.LetterCount();
    // A line holds every letter and between one and n - 1 pairs.
    if (n < 2 || text.size() < std::size_t{n} + 2 || (text.size() - n) % 2 != 0 ||
        (text.size() - n) / 2 > n - 1)
        return std::nullopt;
    Reading reading(text, n, index.ExactLines());
    const std::optional<std::uint64_t> line = reading.Rank();
    if (!line || index.Line(*line) != text)
        return std::nullopt;
    return LineIndex(*line);
}

} // namespace combinations
