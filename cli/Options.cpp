#include "Options.h"

#include "Combinations.h"
#include "CountText.h"

std::variant<CliOptions, UsageError> ParseArguments(const std::vector<std::string>& args)
{
    std::optional<std::string> countText;
    CliOptions options;
    for (std::size_t a = 0; a < args.size(); ++a) {
        const std::string& arg = args[a];
        if (arg == "-h" || arg == "--help")
            return CliOptions{.help = true, .count = 0, .output = std::nullopt};
        if (arg == "-o" || arg == "--output") {
            if (a + 1 == args.size())
                return UsageError{"option " + arg + " needs a file name"};
            if (options.output)
                return UsageError{"more than one output file"};
            options.output = args[++a];
            if (options.output->empty())
                return UsageError{"the output file name is empty"};
            continue;
        }
        if (countText)
            return UsageError{"unexpected argument '" + arg + "'"};
        countText = arg;
    }
    if (!countText)
        return UsageError{"missing count N"};
    const std::optional<std::int32_t> count = ParseCount(*countText);
    if (!count)
        return UsageError{"'" + *countText + "' is not a count"};
    if (*count > MaxCount)
        return UsageError{"count " + *countText + " is above the largest count, " +
                          std::to_string(MaxCount)};
    options.count = *count;
    return options;
}
