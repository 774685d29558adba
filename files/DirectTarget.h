#pragma once

#include "base/Result.h"

#include <string>

namespace combinations {

// An output that is no file to replace: a character device (/dev/null, a terminal) or a FIFO.
// It is written to as the shell's `>` would: no temporary file, no rename, no reserved space.
struct DirectTarget {
    enum Kind {
        None,   // anything else: a regular file, a name for none yet, a directory ...
        Device, // a character device
        Fifo,   // a FIFO
    };
    Kind kind = None;
    int fd = -1; // open for writing, blocking; -1 for None
};

// Opens `path` when it leads (through links) to a character device or a FIFO; any other name
// comes back as None with nothing opened. A FIFO is opened without waiting: with no reader
// that fails at once (ENXIO, "no process has the FIFO open for reading") rather than blocking
// until one comes. A failure is of Stage::Open.
Result<DirectTarget> OpenDirectTarget(const std::string& path);

} // namespace combinations
