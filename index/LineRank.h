#pragma once

#include "index/LineTypes.h"
#include "index/ListingIndex.h"
#include "text/ListingFormat.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace combinations {

// The index of the line of `index`'s listing whose text, without its CR LF, is
// `text`: the inverse of ListingIndex::Line, one descent of the call tree. Empty when `text` is
// no line of that listing.
std::optional<LineIndex> RankOfLine(const ListingIndex& index, std::string_view text);

// Up to this many letters no letter is a bracket, so each line's text stands at one place of
// the listing's text only, its own line. Above, a text may read as more than one line;
// RankOfLine then gives the one its reading finds, or empty.
inline constexpr std::uint32_t UniqueLineLetters = ListingFormat::UniqueLineLetters;

} // namespace combinations
