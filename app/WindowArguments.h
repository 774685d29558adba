#pragma once

#include <ostream>
#include <span>

namespace combinations {

// The window program's command line: `--help` and `--version` are answered on `out` and end
// the program (status 0); any other argument is refused on `err` (status 2), Qt's own options
// (-platform, -reverse, -qwindowtitle, ...) too, since the window reads none of them.
struct WindowArguments {
    bool openWindow = true;
    int status = 0; // the exit status when the window is not opened
};

// `args` without the program's name.
WindowArguments ReadWindowArguments(std::span<char* const> args, std::ostream& out,
                                    std::ostream& err);

} // namespace combinations
