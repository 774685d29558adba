#pragma once

// What a run or a search went on without (a thread that did not start, the others doing its
// part): said on standard error, named as the program, and not in the window.
#include "base/Result.h"

#include <cerrno>
#include <cstdio>

namespace combinations {

inline void TellOnStandardError(const Failure& failure)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, failure.Message().c_str());
}

} // namespace combinations
