#pragma once

#include "files/FileContent.h"
#include "files/OutputFile.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace combinations {

// Stops a write from another thread, truthfully: a write can be stopped only before its
// point of no return, the first step after which the old content is gone or being replaced
// (the commit of a new file, its final sync and the replace; the first byte of a file
// rewritten in place).
class WriteCancel {
public:
    // True when the write stops (Stage::Cancel) with the old file as it was and nothing
    // left behind; false when the write is past its point of no return and goes on to its end.
    bool Cancel() noexcept
    {
        int state = Open;
        return m_state.compare_exchange_strong(state, Stopped) || state == Stopped;
    }
    bool Cancelled() const noexcept { return m_state.load() == Stopped; }
    // Past the point of no return: a Cancel() now fails.
    bool Committed() const noexcept { return m_state.load() == Passed; }

    // For the writer: passes the point of no return, unless cancelled first.
    bool Commit() noexcept
    {
        int state = Open;
        return m_state.compare_exchange_strong(state, Passed) || state == Passed;
    }

private:
    enum : int { Open, Stopped, Passed };
    std::atomic<int> m_state{Open};
};

struct WriteOptions {
    // Bytes written so far; called from one writing thread at a time, not the caller's.
    std::function<void(std::uint64_t done)> progress;
    // Lets another thread stop the write (see WriteCancel).
    WriteCancel* cancel = nullptr;
    // Writing threads; 0 chooses by the content's size.
    unsigned threads = 0;
};

// Replaces the content of the file at `path` with `content`, as OutputFile describes: the
// space is reserved first, the content is read and written by several threads at once for a
// large file, and the file is synced to the disk before it replaces the old one.
// True when written; else the failure, whose stage says where it stopped (see OutputFile).
Result<> WriteWholeFile(const std::string& path, const FileContent& content,
                        const WriteOptions& options = {});

} // namespace combinations
