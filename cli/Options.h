#pragma once

#include "cli/AccessOptions.h"
#include "text/ListingFormat.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace combinations {

// What the companion's arguments ask for.
struct CliOptions {
    bool help = false;    // show the usage text and nothing else
    bool version = false; // show the name and version and nothing else
    bool quiet = false;   // no progress on a terminal
    std::int32_t count = 0;
    AccessRequest access{};            // --from, --count, --line, --index-of, --stat; a run without
    std::optional<std::string> output; // -o FILE; standard output without it
    ListingFormat format{};            // --encoding ENC; Windows-1251 without it

    bool operator==(const CliOptions&) const = default;
};

// Reads the arguments as GNU tools do (getopt_long): options may come before or after the
// count, "--" ends them, long options may be abbreviated and take their value as
// "--output FILE" or "--output=FILE", short ones as "-o FILE" or "-oFILE". From left to right,
// --help or --version asks for that at once; an unknown option, or -o without a name, is an
// error. -o names the one output file (not empty), --encoding the one encoding (cp1251 or
// utf-8). What is not an option is the count, of
// which there is exactly one, readable as the count field reads it and at most MaxCount.
// A bad argument fails with Stage::Arguments and the one-line message, without the program's
// name.
Result<CliOptions> ParseArguments(const std::vector<std::string>& args);

} // namespace combinations
