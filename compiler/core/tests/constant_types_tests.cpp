/*
 * Checks how literal constants become the compiler's hex text, how that text converts between
 * types, and how INT64 constants are folded. Type code 3 is INTEGER and 8 is INT64 in these calls;
 * ConvertConstantType takes the wanted type before the present one. ErrorOf supplies the error
 * number where a particular one is expected.
 */
#include "compile_error.h"
#include "constant_types.h"
#include "number_literals.h"
#include "port.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Plain digits are read by hand up to nine of them, by the float parse past
// that: both give the value's hex text, and a leading zero changes nothing.
TEST(FormatConstantTests, DecimalIntegersGiveTheirHexText) {
    // The values lie on both sides of the nine-digit limit: 999999999 is the largest read by hand,
    // while 0123456789 has ten characters only through its leading zero.
    const char* literals[] = {"0",         "7",          "007",        "10",         "32767",
                              "32768",     "65535",      "65536",      "99999999",   "123456789",
                              "999999999", "0123456789", "1000000000", "2147483647", "2147483648"};
    for (const char* literal : literals) {
        const uint32_t value = static_cast<uint32_t>(std::stoull(literal));
        EXPECT_EQ(FormatConstant(literal, 3), port::HexZero(value)) << literal;
    }
}

TEST(FormatConstantTests, OtherIntegerFormsKeepTheirRules) {
    EXPECT_EQ(FormatConstant("12.5", 3), "12.5");
    EXPECT_EQ(FormatConstant("-5", 3), port::HexZero(static_cast<uint32_t>(-5)));
    EXPECT_EQ(FormatConstant("1FH", 3), port::HexZero(0x1F));
    EXPECT_EQ(FormatConstant("101B", 3), port::HexZero(5));
    // 2147483648 is still accepted in the test above; one more is out of range.
    EXPECT_THROW(FormatConstant("2147483649", 3), CCompilerexception);
    EXPECT_THROW(FormatConstant("12A", 3), CCompilerexception);
}

// An INT64 constant is two words, high first, each beginning with a digit,
// from every literal form and sign; folds wrap in 64 bits.
TEST(FormatConstantTests, Int64ConstantsHoldAllSixtyFourBits) {
    // With a high word of zero the low word carries an extra zero: 5 is 0 and 005, while
    // 4294967296 is 01 and 00. 1E10 is 2 * 4294967296 + 540be400 hex, hence 02 and 0540be400.
    const struct {
        const char* literal;
        int64_t value;
        const char* text;
    } cases[] = {
        {"5", 5, "0\t005"},
        {"4294967295", 4294967295LL, "0\t00ffffffff"},
        {"4294967296", 4294967296LL, "01\t00"},
        {"-5", -5, "0ffffffff\t0fffffffb"},
        {"9223372036854775807", INT64_MAX, "07fffffff\t0ffffffff"},
        {"9223372036854775808", INT64_MIN, "080000000\t00"},
        {"0FFFFFFFFFH", 0xFFFFFFFFFLL, "0f\t0ffffffff"},
        {"-0FFH", -255, "0ffffffff\t0ffffff01"},
        {"101B", 5, "0\t005"},
        {"1E10", 10000000000LL, "02\t0540be400"},
        {"2.75", 2, "0\t002"},
    };
    for (const auto& c : cases) {
        // Every row is checked in both directions, literal to value and text, then text to value
        // and value to text.
        SCOPED_TRACE(c.literal);
        EXPECT_EQ(ParseInt64Literal(c.literal), c.value);
        EXPECT_EQ(FormatConstant(c.literal, 8), c.text);
        EXPECT_EQ(Int64ConstantValue(c.text), c.value);
        EXPECT_EQ(Int64ConstantText(c.value), c.text);
    }
    // A well-formed number that is too large is error 6, a malformed one error 8. The first entry
    // is one above the largest literal accepted in the table.
    for (const char* bad : {"9223372036854775809", "18446744073709551616", "10000000000000000000000", "1E19"})
        EXPECT_EQ(ErrorOf([&] { ParseInt64Literal(bad); }), 6) << bad;
    for (const char* bad : {"12A", "0FGH", "102B", "1H2"})
        EXPECT_EQ(ErrorOf([&] { ParseInt64Literal(bad); }), 8) << bad;
    // Back and forth between the types: an INTEGER takes only what it holds.
    EXPECT_EQ(ConvertConstantType("0ffffffff\t0fffffffb", 3, 8), "0fffffffb");
    // The high word 1 is lost in an INTEGER, so this is error 6. The -5 above converts because its
    // high word is only the sign extension of the low one.
    EXPECT_EQ(ErrorOf([&] { ConvertConstantType("01\t00", 3, 8); }), 6);
    EXPECT_EQ(ConvertConstantType("0fffffffb", 8, 3), "0ffffffff\t0fffffffb");
    EXPECT_EQ(ParseConstantText(ConvertConstantType("01\t00", 7, 8)), 4294967296.0);

    EXPECT_EQ(FoldInt64Constants(INT64_MAX, 1, '+'), INT64_MIN);
    EXPECT_EQ(FoldInt64Constants(INT64_MIN, 1, '-'), INT64_MAX);
    // The true quotient, 2 to the power 63, does not fit; a plain C++ division would be undefined
    // here, so the fold needs a case of its own.
    EXPECT_EQ(FoldInt64Constants(INT64_MIN, -1, '/'), INT64_MIN);
    // Division truncates toward zero, so -3.5 becomes -3; likewise 5 to the power -1, which is
    // 0.2, becomes 0 below.
    EXPECT_EQ(FoldInt64Constants(-7, 2, '/'), -3);
    EXPECT_EQ(FoldInt64Constants(4294967296LL, 4294967296LL, '*'), 0);
    EXPECT_EQ(FoldInt64Constants(2, 63, '^'), INT64_MIN);
    EXPECT_EQ(FoldInt64Constants(-1, -3, '^'), -1);
    EXPECT_EQ(FoldInt64Constants(5, -1, '^'), 0);
    // The operator % folds as exclusive or, not as a remainder: 0F0F with 00FF gives 0FF0.
    EXPECT_EQ(FoldInt64Constants(0x0F0F, 0xFF, '%'), 0x0FF0);
    EXPECT_EQ(ErrorOf([] { FoldInt64Constants(1, 0, '/'); }), 99);
    // Zero to a negative power would divide by zero and so gives the same error 99.
    EXPECT_EQ(ErrorOf([] { FoldInt64Constants(0, -1, '^'); }), 99);
}

} // namespace
