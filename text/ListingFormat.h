#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace combinations {

// The encodings a listing can be written in: Windows-1251, each character one byte, as the
// window shows and saves it; or UTF-8, each character as Unicode has it.
enum class ListingEncoding : std::uint8_t { Cp1251, Utf8 };

// What a listing is made of and how it is written: the alphabet, the brackets, and the
// output's encoding. Everything that knows a letter's byte, where a letter is a bracket, a
// byte without a character or byte 0, or how many bytes a line takes, asks this type.
//
// The listing itself, wherever it is computed, is single bytes of Windows-1251: the letters
// count up from "a" in 8 bits, so letter i is the byte (97 + i) mod 256, and they repeat every
// 256. Its output in another encoding is that text converted character by character (0x98,
// which has no character in Windows-1251, as U+0098, as WHATWG's decoders read it).
class ListingFormat {
public:
    static constexpr unsigned char FirstLetter = 'a';
    static constexpr char Open = '(';
    static constexpr char Close = ')';
    // Letters repeat after this many.
    static constexpr std::uint32_t Cycle = 256;

    // The byte of letter `i` (0-based).
    static constexpr char LetterByte(std::uint64_t i) noexcept
    {
        return static_cast<char>(static_cast<unsigned char>(FirstLetter + (i & 0xFFu)));
    }
    // The first letter (0-based) that is byte `b`.
    static constexpr std::uint32_t FirstLetterOf(unsigned char b) noexcept
    {
        return static_cast<unsigned char>(b - FirstLetter);
    }
    // The first count whose letters hold byte `b`.
    static constexpr std::uint32_t CountWith(unsigned char b) noexcept
    {
        return FirstLetterOf(b) + 1;
    }
    // Up to this many letters no letter is a bracket, so each line's text stands at one place
    // of the listing's text only.
    static const std::uint32_t UniqueLineLetters;

    constexpr ListingFormat() noexcept = default;
    constexpr explicit ListingFormat(ListingEncoding encoding) noexcept : m_encoding(encoding) {}

    constexpr ListingEncoding Encoding() const noexcept { return m_encoding; }
    // Whether the output is the listing's own bytes, one for each character.
    constexpr bool SingleByte() const noexcept { return m_encoding == ListingEncoding::Cp1251; }
    // The encoding's name as the companion's --encoding takes it.
    std::string_view Name() const noexcept;
    static std::optional<ListingFormat> Named(std::string_view name) noexcept;

    // The bytes that the listing's byte `b` takes in the output.
    std::uint32_t Width(unsigned char b) const noexcept;
    // The bytes that the first `letters` letters take in the output beyond one each. Every
    // line holds each letter once, so each line of a run takes that many more bytes than it
    // has characters.
    std::uint64_t ExtraBytes(std::uint64_t letters) const noexcept;

    // Appends the listing's bytes `text` to `out` in the output's encoding.
    void Append(std::string_view text, std::string& out) const;
    // The same into a buffer of at least EncodedRoom(text.size()) bytes; returns the end.
    char* EncodeTo(std::string_view text, char* out) const noexcept;
    // Room for `bytes` of the listing encoded in any format: three bytes each, and one the
    // last may write past its end.
    static constexpr std::size_t EncodedRoom(std::size_t bytes) noexcept { return 3 * bytes + 1; }
    std::string Encode(std::string_view text) const;

    bool operator==(const ListingFormat&) const = default;

private:
    ListingEncoding m_encoding = ListingEncoding::Cp1251;
};

inline constexpr std::uint32_t ListingFormat::UniqueLineLetters =
    FirstLetterOf(Open) < FirstLetterOf(Close) ? FirstLetterOf(Open) : FirstLetterOf(Close);

} // namespace combinations
