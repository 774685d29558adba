#pragma once

#include "cli/Options.h"

#include <iosfwd>

namespace combinations::cli_internal {

// Answers an access request (options.access) from the listing's index, at once whatever the
// line, through the same output as a run: the lines asked for, each with CR LF; the number of
// the line with a given text; or the listing's lines and bytes. Returns the exit status:
// ExitNotALine when the text of --index-of is no line of the listing.
int RunAccess(const CliOptions& options, int outFd, std::ostream& err, int progressFd);

} // namespace combinations::cli_internal
