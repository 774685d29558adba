#pragma once

#include "lines/LineSource.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace combinations {

// The memo's lines as the window's code names them, `Memo1->Lines()`: the listing's own
// operations (Clear, Add) and its lines read back, over lines that the memo shows and that
// whoever keeps them owns. The keeper tells the memo of each change (TMemo::LinesChanged at
// once, TMemo::LinesAdded at its next event pass).
class TMemoLines {
public:
    virtual ~TMemoLines() = default;

    // Empties the listing.
    virtual void Clear() = 0;
    // Adds a line at the end of the listing.
    virtual void Add(std::string_view line) = 0;
    // The lines as views read them.
    virtual const LineSource& Source() const noexcept = 0;

    std::uint64_t Count() const noexcept { return Source().Count().get(); }
    // Line `index` without its CR LF.
    std::string Line(std::uint64_t index) const
    {
        std::string scratch;
        return std::string(Source().Line(LineIndex(index), scratch));
    }
    // The whole text at once, each line followed by CR LF: for short listings (a run's text
    // may be gigabytes; a save streams it).
    std::string Text() const;
};

} // namespace combinations
