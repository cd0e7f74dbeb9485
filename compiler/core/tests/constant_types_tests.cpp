#include "compile_error.h"
#include "constant_types.h"
#include "port.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Plain digits are read by hand up to nine of them, by the float parse past
// that: both give the value's hex text, and a leading zero changes nothing.
TEST(FormatConstantTests, DecimalIntegersGiveTheirHexText) {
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
    EXPECT_THROW(FormatConstant("2147483649", 3), CCompilerexception);
    EXPECT_THROW(FormatConstant("12A", 3), CCompilerexception);
}

} // namespace
