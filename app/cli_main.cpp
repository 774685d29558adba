#include "cli/Cli.h"
#include "files/SignalCleanup.h"

#include <csignal>
#include <iostream>
#include <new>
#include <unistd.h>

using namespace combinations;

int main(int argc, char** argv)
{
    // A closed pipe shows up as EPIPE from write(), so the run can end quietly by itself.
    std::signal(SIGPIPE, SIG_IGN);
    // TERM, INT and HUP end the program as a failure does: the old file stays as it was.
    InstallSignalCleanup();
    try {
        return RunCli({argv + 1, argv + argc}, STDOUT_FILENO, std::cerr, STDERR_FILENO);
    } catch (const std::bad_alloc&) {
        // Not even the arguments' copies fit.
        const ssize_t written = ::write(STDERR_FILENO, OutOfMemoryMessage,
                                        std::char_traits<char>::length(OutOfMemoryMessage));
        static_cast<void>(written);
        return ExitOutOfMemory;
    }
}
