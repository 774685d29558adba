/*
 * Feeds argument lists to ParseArguments and checks which alternative of its result comes back:
 * options, compared as a whole, or a usage error, whose message must contain a given fragment. A
 * table row holds the arguments and one of the two outcomes, and a single parameterized test runs
 * over the table.
 */
#include "Combinations.h"
#include "Options.h"

#include <gtest/gtest.h>

namespace {

struct ArgumentsCase {
    const char* name;
    std::vector<std::string> args;
    std::optional<CliOptions> options; // else a usage error saying `says`
    const char* says = "";
};

// GoogleTest finds this by argument-dependent lookup and prints a row by its name; without it a
// failing row would show as raw bytes.
void PrintTo(const ArgumentsCase& row, std::ostream* out)
{
    *out << row.name;
}

CliOptions Count(std::int32_t count, std::optional<std::string> output = std::nullopt)
{
    return CliOptions{.help = false, .count = count, .output = std::move(output)};
}

// Help drops what was read before it: {"3", "--help"} must equal this value, with count 0 and no
// longer 3.
const CliOptions Help{.help = true, .count = 0, .output = std::nullopt};

class ParsesArguments : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(ParsesArguments, ToOptionsOrAUsageError)
{
    const auto parsed = ParseArguments(GetParam().args);
    if (GetParam().options) {
        // The assertion ends the test on the wrong alternative, so the std::get below it cannot
        // throw. The message is built on failure alone, when the variant holds the error.
        ASSERT_TRUE(std::holds_alternative<CliOptions>(parsed))
            << std::get<UsageError>(parsed).message;
        EXPECT_EQ(std::get<CliOptions>(parsed), *GetParam().options);
    } else {
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
        EXPECT_NE(std::get<UsageError>(parsed).message.find(GetParam().says), std::string::npos)
            << std::get<UsageError>(parsed).message;
    }
}

// The rows fix the reading order: help before "abc" wins, but a second count before "-h" is
// already an error. The argument after -o or --output is taken as a name even if it looks like an
// option, so {"--output", "-o", "5"} writes to "-o".
INSTANTIATE_TEST_SUITE_P(
    Table, ParsesArguments,
    testing::Values(
        ArgumentsCase{"count", {"3"}, Count(3)},
        ArgumentsCase{"count_as_the_field_reads_it", {" $10"}, Count(16)},
        ArgumentsCase{"negative_count", {"-7"}, Count(-7)},
        ArgumentsCase{"largest_count", {"1000000"}, Count(MaxCount)},
        ArgumentsCase{"output_after_count", {"5", "-o", "out.txt"}, Count(5, "out.txt")},
        ArgumentsCase{"output_before_count", {"--output", "-o", "5"}, Count(5, "-o")},
        ArgumentsCase{"help_alone", {"-h"}, Help},
        ArgumentsCase{"help_after_a_count", {"3", "--help"}, Help},
        ArgumentsCase{"help_before_a_bad_count", {"--help", "abc"}, Help},
        ArgumentsCase{"help_as_the_output_name", {"3", "-o", "--help"}, Count(3, "--help")},
        ArgumentsCase{"no_arguments", {}, std::nullopt, "missing count"},
        ArgumentsCase{"empty_output_name", {"3", "-o", ""}, std::nullopt, "file name is empty"},
        ArgumentsCase{"output_without_name", {"3", "--output"}, std::nullopt, "needs a file"},
        ArgumentsCase{"two_outputs", {"-o", "a", "-o", "b", "3"}, std::nullopt, "more than one"},
        ArgumentsCase{"two_counts_before_help", {"3", "4", "-h"}, std::nullopt, "'4'"},
        ArgumentsCase{"not_a_count", {"3x"}, std::nullopt, "'3x' is not a count"},
        ArgumentsCase{"above_the_largest", {"1000001"}, std::nullopt, "largest count"}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
