#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// What the companion's arguments ask for.
struct CliOptions {
    bool help = false; // show the usage text and nothing else
    std::int32_t count = 0;
    std::optional<std::string> output; // -o FILE; standard output without it

    bool operator==(const CliOptions&) const = default;
};

// A bad argument: the one-line message, without the program's name.
struct UsageError {
    std::string message;
};

// Reads the arguments from left to right: -h/--help asks for the help at once; -o/--output
// takes the next argument as the one output file (not empty); any other argument is the
// count, of which there is exactly one, readable as the count field reads it and at most
// MaxCount.
std::variant<CliOptions, UsageError> ParseArguments(const std::vector<std::string>& args);
