#pragma once

#include <cstddef>
#include <string_view>

namespace combinations::detail {

// Where Ctrl+Right and Ctrl+Left take the caret within a line of the listing (Windows-1251
// bytes), by the words screen readers are told of (TextBoundaries): a word is a run of letters
// and digits, and what lies between two words is a span of its own. As in Qt's text editors,
// Ctrl+Right goes to the end of the span at the caret and Ctrl+Left to the start of the span
// before it, each passing over a span of spaces alone; so a reader that says what the caret
// passed over says each span in turn. Each walks only over the spans it passes.

// A stop after `offset`, which is before the end of the line.
std::size_t NextWordStop(std::string_view line, std::size_t offset);
// A stop before `offset`, which is after the start of the line.
std::size_t PreviousWordStop(std::string_view line, std::size_t offset);

} // namespace combinations::detail
