/*
 * Turns the window program's arguments into a decision: open the window, or exit with a status.
 * The whole list is checked before anything is answered, so a bad argument after `--help` is still
 * refused with status 2.
 */
#include "app/WindowArguments.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace combinations {

namespace {

constexpr const char* Usage = R"usage(Usage: combinations [--help | --version]

Opens the Combinations window: set a count N and press Go to list every bracketed variant
of the first N letters, 3^(N-2) lines and the time the enumeration took, then save the
listing as a text file. combinations-cli writes the same listing from the command line.

The window takes no other arguments, and none of Qt's own options; the display comes from
the environment (DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM).

  --help     show this text
  --version  show the version

Exit status: 0 when the window was closed, or after --help and --version; 1 when this text
could not be written; 2 for any other argument.
)usage";

// COMBINATIONS_VERSION must be a string literal, since it is joined to its neighbours at compile
// time.
constexpr const char* Version = "combinations (Combinations) " COMBINATIONS_VERSION "\n";

WindowArguments Refuse(std::ostream& err, const char* what, std::string_view arg)
{
    err << "combinations: " << what << " '" << arg << "'\n"
        << "Try 'combinations --help' for more information.\n";
    return {.openWindow = false, .status = 2};
}

WindowArguments Answer(const char* text, std::ostream& out, std::ostream& err)
{
    // Cleared so that a nonzero value after the write comes from it, not from an earlier call.
    errno = 0;
    // The flush brings a write error out here, while the status can still become 1.
    out << text << std::flush;
    if (out)
        return {.openWindow = false, .status = 0};
    // Kept before writing to `err`, which may change errno.
    const int error = errno;
    err << "combinations: cannot write to standard output";
    if (error != 0)
        err << ": " << std::strerror(error);
    err << '\n';
    return {.openWindow = false, .status = 1};
}

} // namespace

WindowArguments ReadWindowArguments(std::span<char* const> args, std::ostream& out,
                                    std::ostream& err)
{
    bool help = false;
    bool version = false;
    // A lone "-" or an empty argument counts as unexpected, not as an option.
    for (const char* raw : args) {
        const std::string_view arg(raw);
        if (arg == "--help")
            help = true;
        else if (arg == "--version")
            version = true;
        else if (arg.size() > 1 && arg.front() == '-')
            return Refuse(err, "unrecognized option", arg);
        else
            return Refuse(err, "unexpected argument", arg);
    }
    // With both options given, in either order, only the help is printed.
    if (help)
        return Answer(Usage, out, err);
    if (version)
        return Answer(Version, out, err);
    return {};
}

} // namespace combinations
