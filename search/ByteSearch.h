#pragma once

#include <cstddef>
#include <string_view>

namespace combinations {

// Where `needle` (not empty) first or last starts in `text`, at a position below `starts`;
// std::string_view::npos when it starts at none. The whole match lies in `text`.
std::size_t FirstMatch(std::string_view text, std::string_view needle, std::size_t starts) noexcept;
std::size_t LastMatch(std::string_view text, std::string_view needle, std::size_t starts) noexcept;

} // namespace combinations
