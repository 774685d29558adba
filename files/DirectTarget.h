#pragma once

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
    int fd = -1;   // open for writing, blocking, when error is 0
    int error = 0; // the errno of opening it; ENXIO for a FIFO: no process reads it
};

// Opens `path` when it leads (through links) to a character device or a FIFO; any other name
// comes back as None with nothing opened. A FIFO is opened without waiting: with no reader
// that fails at once (ENXIO) rather than blocking until one comes.
DirectTarget OpenDirectTarget(const std::string& path);

} // namespace combinations
