// Holds ParseCount against the rules written out again in ReferenceCount.h; any input on
// which the two disagree aborts with both answers.
#include "fuzz/ReferenceCount.h"
#include "text/CountText.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace combinations;

namespace {

void Print(const char* what, const std::optional<std::int32_t>& value)
{
    // The cast to long matches %ld whichever type std::int32_t stands for.
    if (value)
        std::fprintf(stderr, "%s: %ld\n", what, static_cast<long>(*value));
    else
        std::fprintf(stderr, "%s: no value\n", what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The view carries its own length, so zero bytes stay part of the text and an empty input is
    // tried too.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> parsed = ParseCount(text);
    const std::optional<std::int32_t> expected = ReferenceCount(text);
    // Two empty optionals are equal and an empty one differs from every number, so a shared
    // refusal passes.
    if (parsed != expected) {
        std::fprintf(stderr, "ParseCount disagrees with the rules on \"");
        // Going through unsigned char keeps a negative char from being sign-extended: byte 0xE9
        // prints as \xe9, not \xffffffe9.
        for (char c : text)
            std::fprintf(stderr, c >= ' ' && c < 127 ? "%c" : "\\x%02x",
                         static_cast<unsigned char>(c));
        std::fprintf(stderr, "\"\n");
        Print("ParseCount", parsed);
        Print("the rules", expected);
        std::abort();
    }
    return 0;
}
