#pragma once

#include "BlockSink.h"

#include <cstddef>

// How a run suits where its bytes go. Only a device that discards what it is given takes
// blocks as fast as every core makes them. Anything else (a pipe, a file, a terminal, a
// socket) takes at most a few GB/s, less than one core makes, and every byte is copied once
// more on the way in: the calling thread alone computes each block and writes it while it is
// still in its own cache, which outruns workers whose blocks come from other cores' caches.
inline constexpr std::size_t CachedBlockBytes = std::size_t{256} << 10; // half a core's L2
// A pipe holds this much, where the system allows, so that its reader and this writer each
// go on while the other works.
inline constexpr int PipeBytes = 1 << 20;

// For descriptor `fd`; enlarges a pipe to PipeBytes.
BlockRunOptions RunOptionsFor(int fd);

// For an output file.
BlockRunOptions RunOptionsForFile();
