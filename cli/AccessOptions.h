#pragma once

#include "base/Result.h"
#include "text/ListingFormat.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace combinations {

// A part of the listing, or a fact about it, asked for in place of a run: computed from the
// listing's index, with no report line.
struct AccessRequest {
    enum Kind {
        None,    // a run
        Lines,   // --from, --count, --line: consecutive lines
        IndexOf, // --index-of: the number of the line with a given text
        Stat,    // --stat: the listing's lines and bytes
    };
    Kind kind = None;
    std::uint64_t first = 0;            // Lines: the first line, 0-based
    std::optional<std::uint64_t> count; // Lines: at most this many; to the end without
    std::u32string text;                // IndexOf: the text, decoded
    std::string written;                // IndexOf: the text as it was given

    bool operator==(const AccessRequest&) const = default;
};

// The access options' values as the arguments give them, gathered while they are read and
// judged once the count is known.
class AccessArguments {
public:
    // Takes option `name` ("--from", "--count", "--line", "--index-of" or "--stat") with its
    // value; fails (Stage::Arguments, with the message) when it was given before.
    Result<> Take(std::string_view name, const char* value);

    // The request for a listing on `count` letters written in `format`, or what is wrong
    // (Stage::Arguments, with the message): a value that is no number, a line 0 or beyond the
    // listing, options that do not go together, a text that is not valid in its encoding. The
    // text is in the locale's encoding where the listing is Windows-1251, and in UTF-8 where it
    // is UTF-8, the listing's own, whatever the locale.
    Result<AccessRequest> Judge(std::int32_t count, const ListingFormat& format) const;

private:
    std::optional<std::string> m_from;
    std::optional<std::string> m_count;
    std::optional<std::string> m_line;
    std::optional<std::string> m_indexOf;
    bool m_stat = false;
};

// Decodes `text` from the encoding of the locale the environment names (LC_ALL, LC_CTYPE,
// LANG), as a program that called setlocale(LC_ALL, "") would; the C locale where that names
// none installed. Empty when `text` is not valid in it; `encoding` gets the encoding's name.
// In the C locale (ASCII to the C library) bytes from 0x80 up are read as Windows-1251, the
// listing's own bytes, so that any line the companion writes can be asked for there.
std::optional<std::u32string> DecodeLocaleText(std::string_view text, std::string& encoding);

// Decodes UTF-8 strictly: empty for a byte out of place, an overlong form, a surrogate or a
// code point past U+10FFFF.
std::optional<std::u32string> DecodeUtf8(std::string_view text);

} // namespace combinations
