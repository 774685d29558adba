#pragma once

#include "lines/LineSource.h"
#include "toolkit/memo/TextPosition.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <string>

namespace combinations::detail {

// The memo's selection: from the anchor to the caret, in either order, over a listing it
// reads through a LineSource. With no selection the anchor is the caret.
class MemoSelection {
public:
    TextPosition Anchor() const noexcept { return m_anchor; }
    TextPosition Caret() const noexcept { return m_caret; }
    TextPosition Start() const noexcept { return std::min(m_anchor, m_caret); }
    TextPosition End() const noexcept { return std::max(m_anchor, m_caret); }
    bool HasSelection() const noexcept { return m_anchor != m_caret; }

    // Both ends are clamped to the listing.
    void Set(const LineSource& source, TextPosition anchor, TextPosition caret);
    // The caret moves; the anchor stays when `extend`, else it comes along.
    void MoveCaret(const LineSource& source, TextPosition caret, bool extend);
    void SelectAll(const LineSource& source) { Set(source, {}, EndPosition(source)); }
    // After the listing changed: both ends clamped to it. A caret that was at the end, with no
    // selection, goes to the new end, after the newest line; one the user moved elsewhere
    // stays where it was, so that lines coming in do not take it away from what they read.
    void FollowListing(const LineSource& source);
    // Whether the caret is at the end of the listing and goes along as lines come.
    bool FollowsEnd() const noexcept { return m_followsEnd; }

    // Bytes of the selection as copied: the selected bytes, each line break counted once.
    std::uint64_t SelectedBytes(const LineSource& source) const;
    // The selection decoded from Windows-1251, lines joined with "\n"; empty when nothing is
    // selected or the selection is over `limit` bytes.
    QString SelectedText(const LineSource& source, std::uint64_t limit, std::string& scratch) const;

private:
    TextPosition m_anchor;
    TextPosition m_caret;
    bool m_followsEnd = true;
};

// The text from `start` to `end` (start <= end, both in the listing) decoded from
// Windows-1251, lines joined with "\n", and how long it is without building it.
QString DecodedText(const LineSource& source, TextPosition start, TextPosition end,
                    std::string& scratch);
std::uint64_t DecodedLength(const LineSource& source, TextPosition start, TextPosition end);

} // namespace combinations::detail
