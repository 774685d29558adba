#include "search/ByteSearch.h"

#include <algorithm>
#include <cstring>

namespace combinations {

std::size_t FirstMatch(std::string_view text, std::string_view needle, std::size_t starts) noexcept
{
    if (needle.size() > text.size())
        return std::string_view::npos;
    const std::size_t limit = std::min(starts, text.size() - needle.size() + 1);
    const void* at = ::memmem(text.data(), std::min(text.size(), limit + needle.size() - 1),
                              needle.data(), needle.size());
    if (at == nullptr)
        return std::string_view::npos;
    return static_cast<std::size_t>(static_cast<const char*>(at) - text.data());
}

std::size_t LastMatch(std::string_view text, std::string_view needle, std::size_t starts) noexcept
{
    std::size_t last = std::string_view::npos;
    for (std::size_t from = 0;;) {
        const std::size_t at = FirstMatch(text.substr(from), needle, starts - from);
        if (at == std::string_view::npos)
            return last;
        last = from + at;
        from = last + 1;
        if (from >= starts)
            return last;
    }
}

} // namespace combinations
