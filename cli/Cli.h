#pragma once

#include "cli/ExitStatus.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace combinations {

// The command-line companion: `combinations-cli [OPTION]... N`. Writes the listing of a run
// for count N, each line and the report line followed by CR LF, to standard output (outFd)
// or to FILE. Returns the exit status; messages go to err. Progress goes to progressFd
// (standard error) when that is a terminal and the listing does not go to one.
int RunCli(const std::vector<std::string>& args, int outFd, std::ostream& err, int progressFd = -1);

} // namespace combinations
