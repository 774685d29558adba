#include "Cli.h"

#include <csignal>
#include <iostream>
#include <unistd.h>

int main(int argc, char** argv)
{
    // A closed pipe shows up as EPIPE from write(), so the run can end quietly by itself.
    std::signal(SIGPIPE, SIG_IGN);
    return RunCli({argv + 1, argv + argc}, STDOUT_FILENO, std::cerr);
}
