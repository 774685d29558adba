/*
 * Checks which texts ParseCount turns into a signed 32-bit number and which it refuses with
 * nullopt. A table of named rows drives one parameterised test, and a separate test covers a text
 * that the table's C strings cannot carry.
 */
#include "text/CountText.h"

#include <gtest/gtest.h>

using namespace combinations;

struct CountCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    const char* text;
    std::optional<std::int32_t> value;
};

class ParseCountTable : public testing::TestWithParam<CountCase> {};

TEST_P(ParseCountTable, ReadsTheCountRules)
{
    // The quotes in the failure message make leading and trailing spaces visible.
    EXPECT_EQ(ParseCount(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// Decimal rows stop at the signed limits, while hex rows give a 32-bit pattern: 0xFFFFFFFF is -1,
// yet 4294967295 would exceed INT32_MAX. Hex width goes by value, not digit count: $000000001 and
// 0x100000000 both have nine digits, but only the second is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseCountTable,
    testing::Values(
        CountCase{"empty", "", std::nullopt}, CountCase{"spaces_only", "   ", std::nullopt},
        CountCase{"plain", "12", 12}, CountCase{"leading_spaces", "  12", 12},
        CountCase{"trailing_space", "12 ", std::nullopt},
        CountCase{"leading_tab", "\t12", std::nullopt}, CountCase{"plus", "+7", 7},
        CountCase{"minus", "-7", -7}, CountCase{"lone_plus", "+", std::nullopt},
        CountCase{"lone_minus", "-", std::nullopt}, CountCase{"double_sign", "--1", std::nullopt},
        CountCase{"space_after_sign", "- 1", std::nullopt},
        CountCase{"leading_zeros_are_decimal", "010", 10}, CountCase{"zero", "0", 0},
        CountCase{"largest", "2147483647", INT32_MAX},
        CountCase{"above_largest", "2147483648", std::nullopt},
        CountCase{"smallest", "-2147483648", INT32_MIN},
        CountCase{"below_smallest", "-2147483649", std::nullopt},
        CountCase{"many_digits", "99999999999999999999", std::nullopt},
        CountCase{"dollar_hex", "$10", 16}, CountCase{"x_hex", "x1f", 31},
        CountCase{"capital_x_hex", "X1F", 31}, CountCase{"0x_hex", "0x7FFFFFFF", INT32_MAX},
        CountCase{"0X_hex", "0XaBc", 0xABC}, CountCase{"hex_all_bits", "0xFFFFFFFF", -1},
        CountCase{"hex_sign_bit", "$80000000", INT32_MIN},
        CountCase{"hex_leading_zeros", "$000000001", 1},
        CountCase{"hex_wider_than_32_bits", "0x100000000", std::nullopt},
        CountCase{"spaces_before_hex", "  $ff", 255}, CountCase{"lone_dollar", "$", std::nullopt},
        CountCase{"lone_0x", "0x", std::nullopt}, CountCase{"signed_hex", "-$10", std::nullopt},
        CountCase{"plus_hex", "+0x10", std::nullopt},
        CountCase{"binary_prefix", "0b11", std::nullopt},
        CountCase{"exponent", "1e3", std::nullopt}, CountCase{"hex_junk", "$1g", std::nullopt},
        CountCase{"double_prefix", "$0x1", std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ParseCount, StopsAtAnEmbeddedZeroByte)
{
    // The explicit length 3 keeps the zero byte in the view; measured as a C string, the text
    // would be a valid "12".
    EXPECT_EQ(ParseCount(std::string_view("12\0", 3)), std::nullopt);
}
