/*
 * Checks that split_dotted_quad splits a text into four digit groups after trimming the whitespace
 * around it, and gives nothing when the text is not exactly four groups of one to three digits.
 */
#include <gtest/gtest.h>

#include "pargen/dotted_address.h"

namespace tessera {
namespace {

TEST(DottedAddress, FourGroupsOfDigitsFillFourFields) {
    using Q = std::array<std::string, 4>;
    EXPECT_EQ(pargen::split_dotted_quad("192.168.0.1"), (Q{"192", "168", "0", "1"}));
    // Values are not range-checked here: "300" is kept as typed.
    EXPECT_EQ(pargen::split_dotted_quad(" 10.0.0.300 \n"), (Q{"10", "0", "0", "300"}));
    for (const char* not_whole : {"192", "192.168", "1.2.3", "1.2.3.4.5", "1..2.3", "1.2.3.", ".1.2.3",
                                  "1.2.3.1234", "a.b.c.d", "1. 2.3.4", ""}) {
        EXPECT_FALSE(pargen::split_dotted_quad(not_whole)) << not_whole;
    }
}

}  // namespace
}  // namespace tessera
