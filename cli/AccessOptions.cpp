/*
 * Checks what the access options ask for and decodes the text that a line is looked up by. The
 * work has two phases, because a line number can be judged only against a known letter count and
 * format: Take keeps the raw values as the arguments are read, and Judge then turns them into one
 * AccessRequest. Judge leans on the strict number parsers for line numbers and counts, and on one
 * of the two decoders for a line's text. Whatever is wrong comes back as a Stage::Arguments
 * failure with its message.
 */
#include "cli/AccessOptions.h"

#include "index/ListingIndex.h"
#include "text/CodePage1251.h"

#include <cwchar>
#include <langinfo.h>
#include <locale.h>
#include <new>

namespace combinations {

namespace {

// Decimal digits alone, within 64 bits.
std::optional<std::uint64_t> ParseNumber(std::string_view text) noexcept
{
    if (text.empty())
        return std::nullopt;
    // The checked builtins catch the overflow at the digit that causes it: for
    // 18446744073709551616 the value reaches 18446744073709551610, and adding the last 6 no longer
    // fits.
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        if (__builtin_mul_overflow(value, 10u, &value) ||
            __builtin_add_overflow(value, static_cast<unsigned>(c - '0'), &value))
            return std::nullopt;
    }
    return value;
}

Failure BadArgument(std::string message)
{
    return Failure{Stage::Arguments, 0, std::move(message)};
}

bool AllDigits(std::string_view text) noexcept
{
    // Tells apart the two reasons ParseNumber fails, so that the message fits: digits alone mean
    // the number was too large, anything else, the empty text included, that it is no number.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A line number of --from or --line, 1 up to 2^64 - 1, as the line's 0-based index.
Result<std::uint64_t> ParseLine(const std::string& text)
{
    // "1" gives index 0. Since 0 is refused below, the subtraction cannot wrap, and the largest
    // index is 2^64 - 2.
    const std::optional<std::uint64_t> value = ParseNumber(text);
    if (!value)
        return BadArgument(AllDigits(text)
                               ? "line " + text + " is above the largest line number, " +
                                     std::to_string(UINT64_MAX)
                               : "'" + text + "' is not a line number");
    if (*value == 0)
        return BadArgument("line numbers start at 1");
    return *value - 1;
}

std::string ListingFor(std::int32_t count)
{
    return "the listing for N = " + std::to_string(count);
}

} // namespace

Result<> AccessArguments::Take(std::string_view name, const char* value)
{
    if (name == "--stat") {
        if (m_stat)
            return BadArgument("more than one --stat");
        m_stat = true;
        return {};
    }
    // Any name not listed here lands in m_indexOf, so the caller must pass only the five known
    // ones. For these four, value must not be null, as a string is made from it; --stat never
    // reads it.
    std::optional<std::string>* slot = name == "--from"    ? &m_from
                                       : name == "--count" ? &m_count
                                       : name == "--line"  ? &m_line
                                                           : &m_indexOf;
    if (*slot)
        return BadArgument("more than one " + std::string(name));
    *slot = value;
    return {};
}

Result<AccessRequest> AccessArguments::Judge(std::int32_t count, const ListingFormat& format) const
{
    // The options of one kind of request only.
    const char* kinds[] = {m_from || m_count ? (m_from ? "--from" : "--count") : nullptr,
                           m_line ? "--line" : nullptr, m_indexOf ? "--index-of" : nullptr,
                           m_stat ? "--stat" : nullptr};
    // --from and --count share one entry of kinds, so they may come together, under the name
    // --from. With --count and --stat, asked is "--count" when the loop meets "--stat", and the
    // message names both.
    const char* asked = nullptr;
    for (const char* kind : kinds) {
        if (kind == nullptr)
            continue;
        if (asked != nullptr)
            return BadArgument(std::string(asked) + " and " + kind + " cannot be used together");
        asked = kind;
    }
    AccessRequest request;
    // The untouched request has kind None, which stands for an ordinary run.
    if (asked == nullptr)
        return request;

    if (m_stat) {
        request.kind = AccessRequest::Stat;
        return request;
    }
    if (m_indexOf) {
        request.kind = AccessRequest::IndexOf;
        request.written = *m_indexOf;
        // DecodeLocaleText overwrites this with the locale's encoding, while DecodeUtf8 leaves it
        // alone, so the message below names the encoding that was really tried.
        std::string encoding = "UTF-8";
        std::optional<std::u32string> text =
            format.SingleByte() ? DecodeLocaleText(*m_indexOf, encoding) : DecodeUtf8(*m_indexOf);
        if (!text)
            return BadArgument("the text of --index-of is not valid " + encoding +
                               (format.SingleByte() ? ", the encoding of the locale"
                                                    : ", the encoding of the listing"));
        request.text = std::move(*text);
        return request;
    }

    request.kind = AccessRequest::Lines;
    if (m_line || m_from) {
        const Result<std::uint64_t> first = ParseLine(m_line ? *m_line : *m_from);
        if (!first)
            return first.Error();
        request.first = *first;
        if (m_line)
            request.count = 1;
    }
    if (m_count) {
        // A count of 0 is accepted, unlike a line number of 0: the test below asks whether a
        // number was parsed, not whether it is nonzero. Without --count the field stays empty,
        // which means to the end.
        request.count = ParseNumber(*m_count);
        if (!request.count)
            return BadArgument(AllDigits(*m_count)
                                   ? "count of lines " + *m_count + " is above the largest, " +
                                         std::to_string(UINT64_MAX)
                                   : "'" + *m_count + "' is not a number of lines");
    }
    // The lines saturate at 2^64 - 1 where there are more: then every line number is in it.
    const std::uint64_t lines = ListingIndex(count).Lines();
    if (lines == 0)
        return BadArgument(ListingFor(count) + " has no lines");
    // For N = 3, which has 3 lines, --from=4 gives first = 3 and is refused, and adding 1 restores
    // the number as the user wrote it. The count is not cut to the lines that remain.
    if (request.first >= lines)
        return BadArgument("line " + std::to_string(request.first + 1) + " is beyond " +
                           ListingFor(count) + ", which has " + std::to_string(lines) +
                           (lines == 1 ? " line" : " lines"));
    return request;
}

std::optional<std::u32string> DecodeLocaleText(std::string_view text, std::string& encoding)
{
    locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr))
        locale = ::newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr))
        throw std::bad_alloc(); // the C locale always exists: only memory can be missing
    // Copied into the string before the locale is freed, because the C library's text may not
    // outlive it.
    encoding = ::nl_langinfo_l(CODESET, locale);
    if (encoding == "ANSI_X3.4-1968") {
        // The C and POSIX locales are a byte's: every byte stands for itself, and a byte of
        // 0x80 or above is taken for the listing's own (what the companion itself writes).
        ::freelocale(locale);
        std::u32string bytes;
        for (const char c : text) {
            const auto b = static_cast<unsigned char>(c);
            bytes.push_back(b == Cp1251Unassigned ? Cp1251UnassignedChar : Cp1251Char(b));
        }
        return bytes;
    }
    // mbrtowc reads the calling thread's locale, and uselocale changes it for this thread alone.
    // The previous one has to be put back before the new one is freed, since a locale in use must
    // not be freed.
    const locale_t previous = ::uselocale(locale);
    // Starts as an engaged, empty string, so an empty text decodes to an empty result and not to a
    // failure.
    std::optional<std::u32string> decoded(std::in_place);
    std::mbstate_t state{};
    while (!text.empty()) {
        wchar_t c = 0;
        const std::size_t n = std::mbrtowc(&c, text.data(), text.size(), &state);
        // The C library reads UTF-8 sequences of code points past Unicode's last (up to 2^31);
        // they are no characters of any encoding.
        if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0 ||
            static_cast<std::uint32_t>(c) > 0x10FFFF) {
            // Leaves by break rather than return so that the locale is still restored and freed. A
            // zero byte counts as invalid too: mbrtowc returns 0 for it, and removing 0 bytes
            // would never end the loop.
            decoded.reset();
            break;
        }
        decoded->push_back(static_cast<char32_t>(c));
        text.remove_prefix(n);
    }
    ::uselocale(previous);
    ::freelocale(locale);
    return decoded;
}

std::optional<std::u32string> DecodeUtf8(std::string_view text)
{
    std::u32string decoded;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // Size 0 marks a byte that cannot begin a sequence: 0x80 to 0xBF only continue one, 0xC0
        // and 0xC1 could begin only overlong forms, and 0xF5 and up would pass U+10FFFF.
        const std::size_t size = lead < 0x80                   ? 1
                                 : lead >= 0xC2 && lead < 0xE0 ? 2
                                 : lead >= 0xE0 && lead < 0xF0 ? 3
                                 : lead >= 0xF0 && lead < 0xF5 ? 4
                                                               : 0;
        if (size == 0 || text.size() - at < size)
            return std::nullopt;
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for sizes 2, 3 and 4. For D0
        // AF, 0xD0 gives 0x10, and the next byte makes it 0x400 | 0x2F = 0x42F.
        char32_t c = size == 1 ? lead : lead & (0x7F >> size);
        for (std::size_t i = 1; i < size; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        // The shortest form only, and no surrogate or code point past Unicode's last.
        constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
        // The lead byte alone does not settle this: E0 80 80 decodes to 0, below the 0x800 that
        // three bytes need, and F4 90 80 80 decodes to 0x110000.
        if (c < Least[size] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            return std::nullopt;
        decoded.push_back(c);
        at += size;
    }
    return decoded;
}

} // namespace combinations
