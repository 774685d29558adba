#pragma once

#include "FileContent.h"
#include "OutputFile.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

struct WriteOptions {
    // Bytes written so far; called from one writing thread at a time, not the caller's.
    std::function<void(std::uint64_t done)> progress;
    // Set (from any thread) to stop: the write fails with FileStage::Cancelled, the old file
    // stays and nothing is left behind. Not honoured for a file rewritten in place.
    const std::atomic<bool>* cancel = nullptr;
    // Set when the file is rewritten in place (see OutputFile), before the first byte.
    std::atomic<bool>* inPlace = nullptr;
    // Writing threads; 0 chooses by the content's size.
    unsigned threads = 0;
};

// Replaces the content of the file at `path` with `content`, as OutputFile describes: the
// space is reserved first, the content is read and written by several threads at once for a
// large file, and the file is synced to the disk before it replaces the old one.
FileResult WriteWholeFile(const std::string& path, const FileContent& content,
                          const WriteOptions& options = {});
