/*
 * Finds the text span at, before or after an offset. SpanAt checks the offset and hands it to the
 * line, word or sentence search. SpanBefore and SpanAfter first find the span that holds the
 * offset, then ask SpanAt about the place just before its start or at its `next`. Characters are
 * handled apart, because the end of the text holds none.
 */
#include "toolkit/memo/TextBoundaries.h"

namespace combinations::detail {

namespace {

constexpr QChar LineBreak = u'\n';

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber();
}

bool EndsSentence(QChar c)
{
    return c == u'.' || c == u'!' || c == u'?';
}

// The line around `at`: [*start, *end), *end at its "\n" or the end of the text.
void LineAround(const QString& text, int at, int* start, int* end)
{
    // At offset 0 there is nothing to search, and a start of -1 would make lastIndexOf begin at
    // the last character.
    const qsizetype before = at == 0 ? -1 : text.lastIndexOf(LineBreak, at - 1);
    // A "\n" belongs to the line it ends: in "ab\ncd" offset 2 gives [0, 2) and offset 3 gives [3,
    // 5).
    const qsizetype after = text.indexOf(LineBreak, at);
    *start = static_cast<int>(before + 1);
    *end = static_cast<int>(after < 0 ? text.size() : after);
}

TextSpan LineSpan(const QString& text, int at)
{
    TextSpan span;
    LineAround(text, at, &span.start, &span.end);
    span.next = span.end < text.size() ? span.end + 1 : span.end;
    return span;
}

// The word, the run of other characters, or the "\n" at `at` (a character of the text).
TextSpan WordSpan(const QString& text, int at)
{
    if (text[at] == LineBreak)
        return {at, at + 1, at + 1};
    const bool word = IsWordChar(text[at]);
    // The "\n" is tested by itself, since it is no word character either and would join a run of
    // punctuation.
    const auto same = [&](int i) { return text[i] != LineBreak && IsWordChar(text[i]) == word; };
    int start = at;
    while (start > 0 && same(start - 1))
        --start;
    int end = at + 1;
    while (end < text.size() && same(end))
        ++end;
    return {start, end, end};
}

// Sentences never cross a line break, so the line of `at` (a character of the text) is cut
// into sentences from its start until the one that holds `at`.
TextSpan SentenceSpan(const QString& text, int at)
{
    int lineStart = 0;
    int lineEnd = 0;
    LineAround(text, at, &lineStart, &lineEnd);
    const int size = static_cast<int>(text.size());
    int start = lineStart;
    int i = lineStart;
    while (i < lineEnd) {
        if (!EndsSentence(text[i])) {
            ++i;
            continue;
        }
        while (i < lineEnd && EndsSentence(text[i]))
            ++i;
        if (i == lineEnd || text[i] != u' ')
            continue; // "0.0": no end of a sentence without a space after it
        while (i < lineEnd && text[i] == u' ')
            ++i;
        // Spaces that run up to the line's end start no new sentence; they stay with the last one,
        // which is returned below.
        if (i == lineEnd)
            break;
        if (at < i)
            return {start, i, i};
        // In "Hi. Go!\n" with `at` 4, the first sentence is [0, 4) and does not hold it, so the
        // next starts at 4 and ends at 8, with its "\n".
        start = i;
    }
    const int end = lineEnd < size ? lineEnd + 1 : size; // with its "\n"
    return {start, end, end};
}

} // namespace

std::optional<TextSpan> SpanAt(const QString& text, int offset, QAccessible::TextBoundaryType type)
{
    const int size = static_cast<int>(text.size());
    if (offset < 0 || offset > size)
        return std::nullopt;
    switch (type) {
    case QAccessible::CharBoundary:
        if (offset == size)
            return std::nullopt;
        return TextSpan{offset, offset + 1, offset + 1};
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
        return LineSpan(text, offset);
    case QAccessible::NoBoundary:
        return TextSpan{0, size, size};
    case QAccessible::WordBoundary:
    case QAccessible::SentenceBoundary:
        break;
    }
    if (size == 0)
        return TextSpan{};
    // The word and sentence searches read the character at `at`, so the end of the text steps back
    // to the last one.
    const int at = offset == size ? size - 1 : offset;
    return type == QAccessible::WordBoundary ? WordSpan(text, at) : SentenceSpan(text, at);
}

std::optional<TextSpan> SpanBefore(const QString& text, int offset,
                                   QAccessible::TextBoundaryType type)
{
    if (type == QAccessible::NoBoundary)
        return std::nullopt;
    if (type == QAccessible::CharBoundary) {
        // The end of the text is allowed here: it has a last character before it, though SpanAt
        // finds none at it.
        if (offset < 1 || offset > text.size())
            return std::nullopt;
        return TextSpan{offset - 1, offset, offset};
    }
    const std::optional<TextSpan> at = SpanAt(text, offset, type);
    if (!at || at->start == 0)
        return std::nullopt;
    // For lines, start - 1 is the "\n" of the line before, which LineAround counts to that line.
    return SpanAt(text, at->start - 1, type);
}

std::optional<TextSpan> SpanAfter(const QString& text, int offset,
                                  QAccessible::TextBoundaryType type)
{
    if (type == QAccessible::NoBoundary)
        return std::nullopt;
    if (type == QAccessible::CharBoundary) {
        if (offset < 0 || offset >= text.size())
            return std::nullopt;
        return SpanAt(text, offset + 1, type);
    }
    const std::optional<TextSpan> at = SpanAt(text, offset, type);
    // `end`, not `next`, is compared: in "ab\n" the first line ends at 2 of 3, so the empty line
    // at 3 still follows it.
    if (!at || at->end == text.size())
        return std::nullopt;
    return SpanAt(text, at->next, type);
}

} // namespace combinations::detail
