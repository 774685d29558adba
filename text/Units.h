#pragma once

#include <cstdint>

namespace combinations {

// Sizes in the program's texts are whole megabytes ("МБ") of 10^6 bytes, everywhere.
inline constexpr std::uint64_t BytesPerMegabyte = 1000000;

// Rounded up, so that a size over a limit never shows as the limit itself.
constexpr std::uint64_t MegabytesUp(std::uint64_t bytes)
{
    return bytes / BytesPerMegabyte + (bytes % BytesPerMegabyte != 0 ? 1 : 0);
}

// Rounded down, so that progress never shows ahead of itself.
constexpr std::uint64_t MegabytesDown(std::uint64_t bytes)
{
    return bytes / BytesPerMegabyte;
}

} // namespace combinations
