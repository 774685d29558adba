/*
 * Joins the source's lines into one string, reserved beforehand from the source's byte count,
 * which includes each CR LF.
 */
#include "toolkit/memo/TMemoLines.h"

namespace combinations {

std::string TMemoLines::Text() const
{
    const LineSource& source = Source();
    std::string text;
    text.reserve(static_cast<std::size_t>(source.TextBytes().get()));
    std::string scratch;
    for (LineIndex i(0); i < source.Count(); ++i) {
        text += source.Line(i, scratch);
        text += "\r\n";
    }
    return text;
}

} // namespace combinations
