#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace combinations {

// The command-line companion: `combinations-cli [OPTION]... N`. Writes the listing of a run
// for count N, each line and the report line followed by CR LF, to standard output (outFd)
// or to FILE. Returns the exit status; messages go to err. Progress goes to progressFd
// (standard error) when that is a terminal and the listing does not go to one.
int RunCli(const std::vector<std::string>& args, int outFd, std::ostream& err, int progressFd = -1);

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
