#pragma once

#include <QAccessible>
#include <QString>
#include <optional>

namespace combinations::detail {

// Character, word, sentence, line and paragraph boundaries over a plain text whose lines are
// joined with "\n", as screen readers ask for them (at, before and after an offset). Every
// search walks from the offset to the nearest boundaries only, so it stays as cheap as the
// span it finds.
//
// - A character is one UTF-16 unit (the listing's characters are all in the BMP).
// - A word is a run of letters and digits; between two words, the other characters of a line
//   form a span of their own, and each "\n" is one too.
// - A sentence runs to and over "." "!" or "?" followed by spaces, or to and over a "\n".
// - A line (a paragraph, the same here) is its characters without the "\n" that ends it.
struct TextSpan {
    int start = 0;
    int end = 0;  // the span is [start, end)
    int next = 0; // where the following span starts: `end`, or past the "\n" of a line
};

// The span that holds `offset`. The end of the text (offset == size) belongs to the last span,
// except for characters, where it holds none. Nothing for an offset outside the text.
std::optional<TextSpan> SpanAt(const QString& text, int offset, QAccessible::TextBoundaryType type);
// The span before, or after, the one that holds `offset`.
std::optional<TextSpan> SpanBefore(const QString& text, int offset,
                                   QAccessible::TextBoundaryType type);
std::optional<TextSpan> SpanAfter(const QString& text, int offset,
                                  QAccessible::TextBoundaryType type);

} // namespace combinations::detail
