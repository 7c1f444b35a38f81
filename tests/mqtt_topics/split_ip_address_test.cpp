#include "mqtt_topics/split_ip_address.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

namespace tessera {
namespace {

struct SplitCase {
    const char* text;
    bool valid;
    std::array<const char*, 4> octets;  // the texts the outputs hold afterwards
};

class SplitIpAddress : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitIpAddress, ResultAndOctets) {
    const SplitCase& c = GetParam();
    std::array<std::string, 4> o{"old1", "old2", "old3", "old4"};
    EXPECT_EQ(Split_IP_Address(c.text, o[0], o[1], o[2], o[3]), c.valid) << c.text;
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(o[i], c.octets[i]) << c.text << " octet " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitIpAddress,
    ::testing::Values(
        SplitCase{"192.168.2.205", true, {"192", "168", "2", "205"}},
        SplitCase{"0.0.0.0", true, {"0", "0", "0", "0"}},
        SplitCase{"255.255.255.255", true, {"255", "255", "255", "255"}},
        // Blanks around the whole text and around each part are dropped.
        SplitCase{"  10 . 0 . 0 . 1  ", true, {"10", "0", "0", "1"}},
        SplitCase{"\t127.0.0.1\r\n", true, {"127", "0", "0", "1"}},
        // Leading zeros and a sign are whole numbers.
        SplitCase{"010.001.000.+7", true, {"010", "001", "000", "+7"}},
        // Three parts: the outputs filled so far keep their new texts, octet 4 is untouched.
        SplitCase{"192.168.2", false, {"192", "168", "old3", "old4"}},
        SplitCase{"192.168", false, {"192", "old2", "old3", "old4"}},
        SplitCase{"192", false, {"old1", "old2", "old3", "old4"}},
        SplitCase{"", false, {"old1", "old2", "old3", "old4"}},
        // A value out of range.
        SplitCase{"192.168.2.256", false, {"192", "168", "2", "256"}},
        SplitCase{"1.2.3.-1", false, {"1", "2", "3", "-1"}},
        SplitCase{"1.2.3.99999999999999999999", false, {"1", "2", "3", "99999999999999999999"}},
        // Not numbers at all.
        SplitCase{"a.b.c.d", false, {"a", "b", "c", "d"}},
        SplitCase{"1.2.3.0x1", false, {"1", "2", "3", "0x1"}},
        SplitCase{"1.2.3.4 5", false, {"1", "2", "3", "4 5"}},
        // Empty parts.
        SplitCase{"1..2.3", false, {"1", "", "2", "3"}},
        SplitCase{".1.2.3", false, {"", "1", "2", "3"}},
        SplitCase{"1.2.3.", false, {"1", "2", "3", ""}},
        // A fifth part stays in octet 4, which then is no number.
        SplitCase{"1.2.3.4.5", false, {"1", "2", "3", "4.5"}},
        SplitCase{"1.2.3.4.", false, {"1", "2", "3", "4."}}));

}  // namespace
}  // namespace tessera
