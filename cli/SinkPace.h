#pragma once

#include "enumeration/BlockSink.h"

namespace combinations::cli_internal {

// How a run suits where its bytes go. Only a device that discards what it is given takes
// blocks as fast as every core makes them. Anything else (a pipe, a file, a terminal, a
// socket) takes at most a few GB/s, less than one core makes, and every byte is copied once
// more on the way in: the calling thread alone computes each block and writes it while it is
// still in the caches of its own core, which outruns workers whose blocks the writer would
// copy from other cores' caches (measured: every core was slower into a pipe than one).

// A pipe holds this much, where the system allows, so that its reader and this writer each
// go on while the other works.
inline constexpr int PipeBytes = 1 << 20;

// For descriptor `fd`; enlarges a pipe to PipeBytes.
BlockRunOptions RunOptionsFor(int fd);

// For an output file.
BlockRunOptions RunOptionsForFile();

} // namespace combinations::cli_internal
