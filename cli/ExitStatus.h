#pragma once

namespace combinations {

// The exit statuses.
inline constexpr int ExitOk = 0;
inline constexpr int ExitWriteFailed = 1;
inline constexpr int ExitNotALine = 1; // --index-of: the text is no line of the listing
inline constexpr int ExitUsage = 2;
inline constexpr int ExitOutOfMemory = 3;
inline constexpr int ExitPipeClosed = 141; // as a shell reports a writer ended by SIGPIPE

// The message for running out of memory, for the entry's own last resort.
inline constexpr const char* OutOfMemoryMessage = "combinations-cli: out of memory\n";

} // namespace combinations
