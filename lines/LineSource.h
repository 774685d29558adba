#pragma once

#include "index/LineTypes.h"

#include <string>
#include <string_view>

namespace combinations {

// Read access to a listing's lines, however they are kept: stored bytes, or computed from
// their numbers. The listing's text is every line followed by CR LF; offsets count its bytes.
class LineSource {
public:
    virtual ~LineSource() = default;

    virtual LineCount Count() const noexcept = 0;

    // Line `index` (< Count()) without its CR LF. The view points into the source's own
    // memory or into `scratch`; it is valid until `scratch` or the source changes.
    virtual std::string_view Line(LineIndex index, std::string& scratch) const = 0;

    // The offset in the text where line `index` (<= Count()) starts; Offset(Count()) is the
    // size of the whole text.
    virtual ByteOffset Offset(LineIndex index) const = 0;

    // The line that holds byte `offset` of the text (< TextBytes()), its CR LF included.
    virtual LineIndex LineAt(ByteOffset offset) const = 0;

    ByteOffset TextBytes() const { return Offset(EndOf(Count())); }
};

} // namespace combinations
