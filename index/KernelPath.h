#pragma once

#include <cstdint>

namespace combinations {

// How the kernel copies a line's pieces: in 16-byte steps that any compiler makes of plain
// C++, or in 32-byte AVX2 steps on processors that have them. Best picks at run time.
enum class KernelPath { Best, Portable, Vector };

// Whether this processor runs the vector path.
bool VectorPathAvailable() noexcept;

// What Best means for a run on `letters` letters on this processor.
KernelPath BestPath(std::uint32_t letters) noexcept;

} // namespace combinations
