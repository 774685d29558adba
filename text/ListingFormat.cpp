#include "text/ListingFormat.h"

#include "text/CodePage1251.h"

#include <array>
#include <cstring>

namespace combinations {

namespace {

// A byte of the listing as UTF-8: one to three bytes; 0x98, which stands for no character in
// Windows-1251, as U+0098.
constexpr Utf8Bytes ToUtf8(unsigned char b) noexcept
{
    return Utf8Of(b == Cp1251Unassigned ? Cp1251UnassignedChar : Cp1251Char(b));
}

constexpr std::array<Utf8Bytes, 256> Utf8Table = [] {
    std::array<Utf8Bytes, 256> table{};
    for (std::size_t b = 0; b < 256; ++b)
        table[b] = ToUtf8(static_cast<unsigned char>(b));
    return table;
}();

// extra[i]: the bytes beyond one each that letters 0 ... i - 1 take in UTF-8.
constexpr std::array<std::uint32_t, ListingFormat::Cycle + 1> Utf8Extra = [] {
    std::array<std::uint32_t, ListingFormat::Cycle + 1> extra{};
    for (std::uint32_t i = 0; i < ListingFormat::Cycle; ++i) {
        const auto b = static_cast<unsigned char>(ListingFormat::LetterByte(i));
        extra[i + 1] = extra[i] + Utf8Table[b].size - 1;
    }
    return extra;
}();

constexpr std::string_view Cp1251Name = "cp1251";
constexpr std::string_view Utf8Name = "utf-8";

} // namespace

std::string_view ListingFormat::Name() const noexcept
{
    return SingleByte() ? Cp1251Name : Utf8Name;
}

std::optional<ListingFormat> ListingFormat::Named(std::string_view name) noexcept
{
    if (name == Cp1251Name)
        return ListingFormat(ListingEncoding::Cp1251);
    if (name == Utf8Name)
        return ListingFormat(ListingEncoding::Utf8);
    return std::nullopt;
}

std::uint32_t ListingFormat::Width(unsigned char b) const noexcept
{
    return SingleByte() ? 1 : Utf8Table[b].size;
}

std::uint64_t ListingFormat::ExtraBytes(std::uint64_t letters) const noexcept
{
    if (SingleByte())
        return 0;
    return letters / Cycle * Utf8Extra[Cycle] + Utf8Extra[letters % Cycle];
}

void ListingFormat::Append(std::string_view text, std::string& out) const
{
    if (SingleByte()) {
        out.append(text);
        return;
    }
    const std::size_t from = out.size();
    out.resize(from + EncodedRoom(text.size()));
    char* end = EncodeTo(text, out.data() + from);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

char* ListingFormat::EncodeTo(std::string_view text, char* out) const noexcept
{
    if (SingleByte()) {
        std::memcpy(out, text.data(), text.size());
        return out + text.size();
    }
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        // Eight bytes of ASCII at once: runs of letters up to "~" and the brackets.
        std::uint64_t eight = 0;
        if (end - p >= 8 && (std::memcpy(&eight, p, 8), (eight & 0x8080808080808080u) == 0)) {
            std::memcpy(out, p, 8);
            out += 8;
            p += 8;
            continue;
        }
        // Each byte's UTF-8 is stored whole, four bytes, and the end moves by its size.
        const Utf8Bytes& u = Utf8Table[static_cast<unsigned char>(*p++)];
        std::memcpy(out, u.bytes.data(), 4);
        out += u.size;
    }
    return out;
}

std::string ListingFormat::Encode(std::string_view text) const
{
    std::string out;
    Append(text, out);
    return out;
}

} // namespace combinations
