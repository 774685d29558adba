#pragma once

// How the kernel copies a line's pieces: in 16-byte steps that any compiler makes of plain
// C++, or with AVX2 on processors that have it. Best picks at run time.
enum class KernelPath { Best, Portable, Vector };

// Whether this processor runs the vector path.
bool VectorPathAvailable() noexcept;
