/*
 * Keeps an anchor and caret within a changing listing and turns the text between them into a
 * QString. Each change of either end also settles whether the caret follows the end, which
 * FollowListing reads when lines come or go. Copying measures the selection first, so one over the
 * limit is never decoded.
 */
#include "toolkit/memo/MemoSelection.h"

#include "text/CodePage1251.h"

#include <string_view>

namespace combinations::detail {

void MemoSelection::Set(const LineSource& source, TextPosition anchor, TextPosition caret)
{
    m_anchor = ClampPosition(source, anchor);
    m_caret = ClampPosition(source, caret);
    m_followsEnd = !HasSelection() && m_caret == EndPosition(source);
}

void MemoSelection::MoveCaret(const LineSource& source, TextPosition caret, bool extend)
{
    m_caret = ClampPosition(source, caret);
    if (!extend)
        m_anchor = m_caret;
    m_followsEnd = !HasSelection() && m_caret == EndPosition(source);
}

void MemoSelection::FollowListing(const LineSource& source)
{
    // Set works the flag out again, so a lone caret that clamping leaves at the end follows from
    // then on.
    if (m_followsEnd)
        m_anchor = m_caret = EndPosition(source);
    else
        Set(source, m_anchor, m_caret);
}

std::uint64_t MemoSelection::SelectedBytes(const LineSource& source) const
{
    return HasSelection() ? DecodedLength(source, Start(), End()) : 0;
}

QString MemoSelection::SelectedText(const LineSource& source, std::uint64_t limit,
                                    std::string& scratch) const
{
    const std::uint64_t bytes = SelectedBytes(source);
    if (bytes == 0 || bytes > limit)
        return {};
    return DecodedText(source, Start(), End(), scratch);
}

// For lines "ab" and "cd", from {0,1} to {1,1}: offsets 1 and 5, less one line break, give 3, as
// in "b\nc".
std::uint64_t DecodedLength(const LineSource& source, TextPosition start, TextPosition end)
{
    // In the text each line ends in CR LF; decoded, lines are joined with one "\n".
    return TextOffset(source, end) - TextOffset(source, start) - (end.line - start.line);
}

QString DecodedText(const LineSource& source, TextPosition start, TextPosition end,
                    std::string& scratch)
{
    const auto& chars = Cp1251Chars();
    // Left uninitialized, so the loop must write exactly DecodedLength characters, one for each
    // byte or line break.
    QString text(static_cast<qsizetype>(DecodedLength(source, start, end)), Qt::Uninitialized);
    QChar* out = text.data();
    for (std::uint64_t line = start.line; line <= end.line; ++line) {
        std::string_view part = source.Line(LineIndex(line), scratch);
        // The tail goes first: on a single line both offsets count from the line's start, so 2 to
        // 5 keeps three bytes.
        if (line == end.line)
            part = part.substr(0, static_cast<std::size_t>(end.offset));
        if (line == start.line)
            part = part.substr(static_cast<std::size_t>(start.offset));
        for (char c : part)
            *out++ = QChar(chars[static_cast<unsigned char>(c)]);
        if (line != end.line)
            *out++ = QLatin1Char('\n');
    }
    return text;
}

} // namespace combinations::detail
