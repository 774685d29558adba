/*
 * Checks the parsing of command-line arguments by itself, with no listing made and no file opened.
 * Each row of one table pairs an argument list with either the options it must give or a part of
 * the usage error it must cause, and a single parameterized test runs them all. Small helpers
 * build the expected options, so that a row names just what its arguments change. A last test,
 * outside the table, parses with POSIXLY_CORRECT in the environment.
 */
#include "cli/Options.h"
#include "enumeration/Combinations.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace combinations;

namespace {

// One row of the table. Where `options` holds a value, parsing must succeed and `says` is not
// looked at. Where it is std::nullopt, the row has to fill in `says`: the default empty string is
// found in every message, so it would check nothing of the wording.
struct ArgumentsCase {
    const char* name;
    std::vector<std::string> args;
    std::optional<CliOptions> options; // else a usage error saying `says`
    const char* says = "";
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ArgumentsCase. Without it a failing row would be shown as a dump of the object's bytes.
void PrintTo(const ArgumentsCase& row, std::ostream* out)
{
    *out << row.name;
}

// Expected options for a plain run. Members not named in the initializer keep their defaults, so
// the row also expects the arguments to have left those alone, as far as the comparison of
// CliOptions covers them.
CliOptions Count(std::int32_t count, std::optional<std::string> output = std::nullopt)
{
    return CliOptions{.count = count, .output = std::move(output)};
}

CliOptions Quiet(std::int32_t count, std::optional<std::string> output = std::nullopt)
{
    // Designated initializers must follow the order in which CliOptions declares its members:
    // quiet, count, output, then format. A member moved there breaks the build here.
    return CliOptions{.quiet = true, .count = count, .output = std::move(output)};
}

// Differs from Count(count) in the format alone; the row with "--encoding=cp1251" expects plain
// Count(5), since that encoding is the default.
CliOptions Utf8(std::int32_t count)
{
    return CliOptions{
        .count = count, .output = std::nullopt, .format = ListingFormat(ListingEncoding::Utf8)};
}

// Holds no count, even for rows that give one: {"3", "--help"} and {"--help", "abc"} both expect
// exactly this value, so help wins over a good count before it and a bad one after it.
const CliOptions Help{.help = true, .output = std::nullopt};
// Expected also for {"--version", "--help"}: of the two, the one given first decides.
const CliOptions Version{.version = true, .output = std::nullopt};

class ParsesArguments : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(ParsesArguments, ToOptionsOrAUsageError)
{
    const Result<CliOptions> parsed = ParseArguments(GetParam().args);
    if (GetParam().options) {
        // Has to be an ASSERT: it leaves the test on failure, before the next line dereferences a
        // result that holds no options.
        ASSERT_TRUE(parsed) << parsed.Error().Message();
        EXPECT_EQ(*parsed, *GetParam().options);
    } else {
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.Error().stage, Stage::Arguments);
        // A usage error is told by its stage and message; its error number stays 0.
        EXPECT_EQ(parsed.Error().error, 0);
        // Looks for a fragment, so a row can quote just the telling part: "largest count" is
        // enough for 1000001.
        EXPECT_NE(parsed.Error().Message().find(GetParam().says), std::string::npos)
            << parsed.Error().Message();
    }
}

// Row names become test names, so they must be unique and made of letters, digits and underscores.
// Some rows worth tracing: " $10" is read as hexadecimal and gives 16; in "-qof" the q is a flag
// and o takes the rest, "f", as its name; {"--output", "-o", "5"} takes "-o" as the file name, as
// an option needing a value takes whatever comes next; "-7" is an option until "--" has ended the
// options, and then the count -7.
INSTANTIATE_TEST_SUITE_P(
    Table, ParsesArguments,
    testing::Values(
        ArgumentsCase{"count", {"3"}, Count(3)},
        ArgumentsCase{"count_as_the_field_reads_it", {" $10"}, Count(16)},
        ArgumentsCase{"negative_count_after_the_end_of_options", {"--", "-7"}, Count(-7)},
        ArgumentsCase{"options_before_the_end_of_options", {"-q", "--", "-7"}, Quiet(-7)},
        ArgumentsCase{"largest_count", {"1000000"}, Count(MaxCount)},
        ArgumentsCase{"output_after_count", {"5", "-o", "out.txt"}, Count(5, "out.txt")},
        ArgumentsCase{"output_joined", {"-oout.txt", "5"}, Count(5, "out.txt")},
        ArgumentsCase{"long_output_with_equals", {"5", "--output=out.txt"}, Count(5, "out.txt")},
        ArgumentsCase{"long_output_takes_the_next", {"--output", "-o", "5"}, Count(5, "-o")},
        ArgumentsCase{"long_output_abbreviated", {"--out=a", "5"}, Count(5, "a")},
        ArgumentsCase{"output_name_with_equals", {"-o", "a=b", "5"}, Count(5, "a=b")},
        ArgumentsCase{"output_named_like_the_end", {"-o", "--", "5"}, Count(5, "--")},
        ArgumentsCase{"quiet", {"-q", "5"}, Quiet(5)},
        ArgumentsCase{"quiet_long_after_count", {"5", "--quiet"}, Quiet(5)},
        ArgumentsCase{"short_options_together", {"-qo", "f", "5"}, Quiet(5, "f")},
        ArgumentsCase{"short_options_and_name_together", {"5", "-qof"}, Quiet(5, "f")},
        ArgumentsCase{"lone_dash_is_an_operand", {"-"}, std::nullopt, "'-' is not a count"},
        ArgumentsCase{"help_alone", {"-h"}, Help},
        ArgumentsCase{"help_long_abbreviated", {"--he"}, Help},
        ArgumentsCase{"help_after_a_count", {"3", "--help"}, Help},
        ArgumentsCase{"help_before_a_bad_count", {"--help", "abc"}, Help},
        ArgumentsCase{"help_after_two_counts", {"3", "4", "-h"}, Help},
        ArgumentsCase{"help_as_the_output_name", {"3", "-o", "--help"}, Count(3, "--help")},
        ArgumentsCase{"help_after_the_end_is_a_count",
                      {"--", "--help"},
                      std::nullopt,
                      "'--help' is not a count"},
        ArgumentsCase{"version", {"--version"}, Version},
        ArgumentsCase{"version_abbreviated_after_count", {"3", "--vers"}, Version},
        ArgumentsCase{"first_of_help_and_version", {"--version", "--help"}, Version},
        ArgumentsCase{
            "unknown_long_option", {"--bogus", "3"}, std::nullopt, "unrecognized option '--bogus'"},
        ArgumentsCase{"unknown_long_option_with_value",
                      {"3", "--bogus=1"},
                      std::nullopt,
                      "unrecognized option '--bogus=1'"},
        ArgumentsCase{"unknown_short_option", {"-x", "3"}, std::nullopt, "invalid option -- 'x'"},
        ArgumentsCase{
            "negative_count_reads_as_options", {"-7"}, std::nullopt, "invalid option -- '7'"},
        ArgumentsCase{"unknown_option_in_a_group",
                      {"--quiet", "-qx3"},
                      std::nullopt,
                      "invalid option -- 'x'"},
        ArgumentsCase{"unknown_option_before_help",
                      {"--bogus", "--help"},
                      std::nullopt,
                      "unrecognized option '--bogus'"},
        ArgumentsCase{"value_for_help",
                      {"--help=yes"},
                      std::nullopt,
                      "option '--help' doesn't allow an argument"},
        ArgumentsCase{"value_for_quiet",
                      {"3", "--quiet=1"},
                      std::nullopt,
                      "option '--quiet' doesn't allow an argument"},
        ArgumentsCase{"no_arguments", {}, std::nullopt, "missing count"},
        ArgumentsCase{"only_the_end_of_options", {"--"}, std::nullopt, "missing count"},
        ArgumentsCase{"empty_output_name", {"3", "-o", ""}, std::nullopt, "file name is empty"},
        ArgumentsCase{
            "empty_long_output_name", {"3", "--output="}, std::nullopt, "file name is empty"},
        ArgumentsCase{
            "output_without_name", {"3", "-o"}, std::nullopt, "option requires an argument -- 'o'"},
        ArgumentsCase{"long_output_without_name",
                      {"3", "--output"},
                      std::nullopt,
                      "option '--output' requires an argument"},
        ArgumentsCase{"two_outputs", {"-o", "a", "-ob", "3"}, std::nullopt, "more than one"},
        ArgumentsCase{"two_counts", {"3", "4"}, std::nullopt, "unexpected argument '4'"},
        ArgumentsCase{"option_after_the_end_is_a_count",
                      {"3", "--", "-o", "f"},
                      std::nullopt,
                      "unexpected argument '-o'"},
        ArgumentsCase{"not_a_count", {"3x"}, std::nullopt, "'3x' is not a count"},
        ArgumentsCase{"encoding_utf8", {"--encoding", "utf-8", "5"}, Utf8(5)},
        ArgumentsCase{"encoding_after_count_abbreviated", {"5", "--enc=utf-8"}, Utf8(5)},
        ArgumentsCase{"encoding_cp1251_is_the_default", {"--encoding=cp1251", "5"}, Count(5)},
        ArgumentsCase{"unknown_encoding",
                      {"--encoding", "latin1", "5"},
                      std::nullopt,
                      "'latin1' is not an encoding: cp1251 or utf-8"},
        ArgumentsCase{"encoding_names_are_exact",
                      {"--encoding", "UTF-8", "5"},
                      std::nullopt,
                      "'UTF-8' is not an encoding"},
        ArgumentsCase{
            "empty_encoding", {"--encoding=", "5"}, std::nullopt, "'' is not an encoding"},
        ArgumentsCase{"two_encodings",
                      {"--encoding", "utf-8", "--encoding", "utf-8", "5"},
                      std::nullopt,
                      "more than one --encoding"},
        ArgumentsCase{"encoding_without_name",
                      {"5", "--encoding"},
                      std::nullopt,
                      "option '--encoding' requires an argument"},
        ArgumentsCase{"above_the_largest", {"1000001"}, std::nullopt, "largest count"}),
    [](const auto& row) { return std::string(row.param.name); });

// Where POSIXLY_CORRECT is set, getopt would stop at the first operand by itself.
TEST(ParsesArgumentsAlike, WithPosixlyCorrectSet)
{
    ::setenv("POSIXLY_CORRECT", "1", 1);
    // Both options stand after the count: a parser stopping at "5" would leave "-q" as a second
    // operand, not an option.
    const Result<CliOptions> parsed = ParseArguments({"5", "-q", "--output=f"});
    ::unsetenv("POSIXLY_CORRECT");
    // Checked only after the variable is removed, so that a failed ASSERT, which returns at once,
    // can't leave it set for later tests in the same process.
    ASSERT_TRUE(parsed) << parsed.Error().Message();
    EXPECT_EQ(*parsed, Quiet(5, "f"));
}

} // namespace
