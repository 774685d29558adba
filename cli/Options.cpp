/*
 * Turns the argument list into a CliOptions by running getopt_long over a private copy of it and
 * then checking what was gathered. The loop takes options from left to right and returns at the
 * first bad one, or at a request for help or version. Operands are collected on the way and
 * counted only after the loop. The listing options go to an AccessArguments, whose verdict comes
 * last because it needs the final count and format. getopt keeps its scanning state in globals, so
 * two parses must not run at once.
 */
#include "cli/Options.h"

#include "index/Count.h"
#include "text/CountText.h"

#include <getopt.h>

namespace combinations {

namespace {

// Long options' values, apart from every short option's character.
enum LongOnly : int {
    // Starting at 256 keeps these values clear of every option character and of the 1 that marks
    // an operand, so the switch and LongName can't confuse them.
    Version = 0x100,
    LongHelp,
    LongOutput,
    LongQuiet,
    LongFrom,
    LongCount,
    LongLine,
    LongIndexOf,
    LongStat,
    LongEncoding
};

// With a null flag, getopt_long returns an entry's last field, which the switch matches on. The
// null entry ends the table.
constexpr option LongOptions[] = {
    {"count", required_argument, nullptr, LongCount},
    {"encoding", required_argument, nullptr, LongEncoding},
    {"from", required_argument, nullptr, LongFrom},
    {"help", no_argument, nullptr, LongHelp},
    {"index-of", required_argument, nullptr, LongIndexOf},
    {"line", required_argument, nullptr, LongLine},
    {"output", required_argument, nullptr, LongOutput},
    {"quiet", no_argument, nullptr, LongQuiet},
    {"stat", no_argument, nullptr, LongStat},
    {"version", no_argument, nullptr, Version},
    {nullptr, 0, nullptr, 0},
};

// "-": what is not an option comes back in its place as 1, whatever POSIXLY_CORRECT says;
// ":": a missing value is told apart from an unknown option.
constexpr const char* ShortOptions = "-:ho:q";

// Gives the full spelling even where the user abbreviated: `--out` is reported as "--output".
// Empty for a short option or 0, which Refusal relies on to tell the cases apart.
std::string LongName(int value)
{
    for (const option& o : LongOptions) {
        if (o.name != nullptr && o.val == value)
            return std::string("--") + o.name;
    }
    return {};
}

// getopt_long's own wording, for the option it just refused.
std::string Refusal(int result, int refused, const char* argument)
{
    const std::string name = LongName(refused);
    if (result == ':')
        return name.empty() ? std::string("option requires an argument -- '") +
                                  static_cast<char>(refused) + "'"
                            : "option '" + name + "' requires an argument";
    // A known long option refused for anything but a missing value was given one it doesn't take,
    // as in `--quiet=x`.
    if (!name.empty())
        return "option '" + name + "' doesn't allow an argument";
    // getopt_long leaves 0 here for a long option it can't match, and the character for a short
    // one.
    if (refused != 0)
        return std::string("invalid option -- '") + static_cast<char>(refused) + "'";
    return std::string("unrecognized option '") + argument + "'";
}

Failure BadArgument(std::string message)
{
    return Failure{Stage::Arguments, 0, std::move(message)};
}

// Called only when the number of operands isn't one, so a list that isn't empty has a second entry
// to name.
Failure CountError(const std::vector<std::string>& operands)
{
    if (operands.empty())
        return BadArgument("missing count N");
    return BadArgument("unexpected argument '" + operands[1] + "'");
}

} // namespace

Result<CliOptions> ParseArguments(const std::vector<std::string>& args)
{
    // getopt_long wants argv as main gets it, and may reorder it.
    std::vector<std::string> copies;
    copies.reserve(args.size() + 1);
    copies.emplace_back("combinations-cli");
    copies.insert(copies.end(), args.begin(), args.end());
    // These pointers lead into the strings of `copies`, which must not grow or change while argv
    // is in use.
    std::vector<char*> argv;
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(copies.size());

    CliOptions options;
    AccessArguments access;
    // The format has a default, so its value can't show whether --encoding was given; this flag
    // catches a repeat.
    bool encoded = false;
    std::vector<std::string> operands;
    // Silences getopt's own messages, as refusals are returned to the caller instead.
    opterr = 0;
    optind = 0; // 0, not 1: starts getopt afresh, for every call
    for (;;) {
        const int result = ::getopt_long(argc, argv.data(), ShortOptions, LongOptions, nullptr);
        if (result == -1)
            break;
        switch (result) {
        case 1:
            operands.emplace_back(optarg);
            break;
        case 'h':
        case LongHelp:
            // Nothing after this is looked at: `--help --bogus` gives help, while `--bogus --help`
            // fails.
            return CliOptions{.help = true, .output = std::nullopt};
        case Version:
            return CliOptions{.version = true, .output = std::nullopt};
        case 'q':
        case LongQuiet:
            options.quiet = true;
            break;
        case 'o':
        case LongOutput:
            if (options.output)
                return BadArgument("more than one output file");
            options.output = optarg;
            if (options.output->empty())
                return BadArgument("the output file name is empty");
            break;
        case LongEncoding: {
            if (encoded)
                return BadArgument("more than one --encoding");
            encoded = true;
            const std::optional<ListingFormat> format = ListingFormat::Named(optarg);
            if (!format)
                return BadArgument("'" + std::string(optarg) +
                                   "' is not an encoding: cp1251 or utf-8");
            options.format = *format;
            break;
        }
        case LongFrom:
        case LongCount:
        case LongLine:
        case LongIndexOf:
        case LongStat:
            // The name is looked up from the value, so messages show it in full; optarg is null
            // for --stat.
            if (Result<> taken = access.Take(LongName(result), optarg); !taken)
                return taken.Error();
            break;
        default:
            return BadArgument(Refusal(result, optopt, argv[static_cast<std::size_t>(optind) - 1]));
        }
    }
    // What follows "--" is left in place.
    for (int a = optind; a < argc; ++a)
        operands.emplace_back(argv[static_cast<std::size_t>(a)]);
    if (operands.size() != 1)
        return CountError(operands);

    const std::string& countText = operands.front();
    const std::optional<std::int32_t> count = ParseCount(countText);
    if (!count)
        return BadArgument("'" + countText + "' is not a count");
    if (!WithinMaxCount(*count))
        return BadArgument(CountTooLargeMessage(countText));
    options.count = *count;
    // Judged after the loop, so `--encoding` counts even when it follows the options it affects.
    Result<AccessRequest> request = access.Judge(options.count, options.format);
    if (!request)
        return request.Error();
    options.access = std::move(*request);
    return options;
}

} // namespace combinations
