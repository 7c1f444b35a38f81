/*
 * Tests the 2048-byte configuration record: the bytes a reset leaves, the byte-sum checksum and
 * sealing, the layout table's coverage, the bytes Read_ParGen_Config stores for each ParGen.xml
 * key, and the field-by-field description. Each expected record starts from record_defaults() or
 * all_fallbacks(), gets Patch runs laid over it with patched(), and is compared with same_bytes so
 * a failure lists offsets. Reading goes through read_xml, which loads the text, resets the record
 * and reads the first top-level node. Parameterized ReadCase tables give each case as patches over
 * all_fallbacks(). Where a record is sealed, set_bank2_address is called first.
 */
#include "image/config_record.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/project_error.h"
#include "common/xml.h"
#include "image/config_record_layout.h"
#include "pargen/pargen_file.h"

namespace tessera {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A run of bytes that goes into consecutive offsets from offset. Expected records are written as
// such differences from a base record.
struct Patch {
    std::size_t offset;
    Bytes bytes;
};

// The record is taken by value, so the caller's base stays as it was. Patches are applied in the
// order given, so where two overlap the later one wins.
ConfigRecord patched(ConfigRecord record, std::initializer_list<Patch> patches) {
    for (const Patch& p : patches) {
        for (std::size_t i = 0; i < p.bytes.size(); ++i) record.at(p.offset + i) = p.bytes[i];
    }
    return record;
}

// Compares two records and names the first differing offsets instead of printing 2 KiB.
::testing::AssertionResult same_bytes(const ConfigRecord& actual, const ConfigRecord& expected) {
    // Collects at most twelve differences; a thirteenth adds " ..." and ends the scan.
    std::string diffs;
    int shown = 0;
    for (std::size_t i = 0; i < kConfigRecordSize; ++i) {
        if (actual[i] == expected[i]) continue;
        // Post-increment tests the old count: differences one to twelve see 0 to 11 and are
        // printed, the thirteenth sees 12. Since shown is counted before the break, it is nonzero
        // exactly when some byte differs.
        if (shown++ == 12) {
            diffs += " ...";
            break;
        }
        char line[64];
        // For example " [0x07C] is 01, expected 00"; %03zX pads the offset to three hex digits,
        // which is enough for the last byte, 0x7FF.
        std::snprintf(line, sizeof line, " [0x%03zX] is %02X, expected %02X", i, actual[i], expected[i]);
        diffs += line;
    }
    if (shown == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "records differ:" << diffs;
}

// The record of a project without ParGen.xml, written out from the format's description
// rather than from the layout table, so a wrong table entry shows here.
ConfigRecord record_defaults() {
    // Starts all zero, so every byte not listed below must be zero after a reset. Multi-byte
    // values are little-endian: 250000 = 0x0003D090 gives 90 D0 03 00, and 10000 = 0x2710 gives 10
    // 27.
    ConfigRecord r{};
    return patched(r, {
                          {0x000, {0x90, 0xD0, 0x03, 0x00}},  // 250000
                          {0x004, {0x90, 0xD0, 0x03, 0x00}},  // 250000
                          {0x00C, {0x80, 0x25, 0x00, 0x00}},  // 9600
                          {0x028, {192, 168, 2, 205}},
                          {0x02C, {255, 255, 255, 0}},
                          {0x030, {255, 255, 255, 255}},
                          {0x034, {0x10, 0x27}},  // 10000
                          {0x036, {0x11, 0x27}},  // 10001
                          {0x038, {0x11, 0x27}},  // 10001
                          {0x1B4, {8, 8, 8, 8, 8, 8, 8, 8}},
                      });
}

// The record after reading a ParGen.xml whose root has no children: every fallback.
ConfigRecord all_fallbacks() {
    // Overlays the values that reading writes for absent keys. An entry such as 0x030 repeats its
    // default, which records that reading writes that value there too. 44818 = 0xAF12 is stored as
    // 12 AF, and 86400 = 0x00015180 as 80 51 01 00.
    return patched(record_defaults(), {
                                          {0x028, {192, 168, 0, 5}},
                                          {0x030, {255, 255, 255, 255}},
                                          {0x036, {0x12, 0xAF}},  // 44818
                                          {0x038, {0x12, 0xAF}},
                                          {0x074, {0xF0, 0x01, 0x00, 0x00}},  // 496
                                          {0x078, {0xF0, 0x01, 0x00, 0x00}},
                                          {0x184, {192, 168, 0, 10}},
                                          {0x188, {255, 255, 255, 0}},
                                          {0x18C, {255, 255, 255, 255}},
                                          {0x4EC, {192, 168, 0, 200}},
                                          {0x4F0, {255, 255, 255, 0}},
                                          {0x4F4, {0x80, 0x51, 0x01, 0x00}},  // 86400
                                          {0x4F8, {10}},                      // 9 + 1
                                          {0x4FA, {1}},                       // channel 1
                                          {0x4FC, {192, 168, 0, 100}},
                                          {0x500, {255, 255, 255, 0}},
                                          {0x504, {255, 255, 255, 255}},
                                      });
}

// gtest streams the message only when the expectation fails, so error is dereferenced only when it
// holds a value. A load failure is non-fatal, and reading then goes on with whatever doc holds.
ConfigRecord read_xml(const std::string& xml_text) {
    pugi::xml_document doc;
    const auto error = xml::load_text(doc, xml_text, "ParGen.xml");
    EXPECT_FALSE(error.has_value()) << error->english();
    ConfigRecord record;
    // The reset makes the result independent of what the default-constructed record held before
    // reading.
    Reset_Config_Record(record);
    // xml::first_node picks the first top-level node, whatever its kind; RootOfAnyKindOrName pins
    // that down.
    Read_ParGen_Config(record, xml::first_node(doc), "ParGen.xml");
    return record;
}

ConfigRecord read_keys(const std::string& children) {
    // Wraps the given key elements in a Par_Gen root.
    return read_xml("<Par_Gen>" + children + "</Par_Gen>");
}

// The value goes in unescaped, so a test can pass entities, CDATA or other markup as the value.
std::string k(const std::string& key, const std::string& value) {
    return "<" + key + ">" + value + "</" + key + ">";
}

// Builds the four keys stem1 to stem4, e.g. ("WiFi_IP", 10, 0, 0, 9) gives <WiFi_IP1>10</WiFi_IP1>
// up to <WiFi_IP4>9</WiFi_IP4>. A negative number is written as "-1", which lets the tests reach
// the signed cases.
std::string address_keys(const std::string& stem, int a, int b, int c, int d) {
    return k(stem + "1", std::to_string(a)) + k(stem + "2", std::to_string(b)) +
           k(stem + "3", std::to_string(c)) + k(stem + "4", std::to_string(d));
}

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

Bytes repeat_bytes(std::uint8_t b, std::size_t n) { return Bytes(n, b); }

// ---------------------------------------------------------------------------------------------

TEST(ConfigRecordDefaults, ProjectWithoutParGenSealsToChecksum3466) {
    ConfigRecord record;
    record.fill(0xCC);  // a previous build's leftovers must not survive the reset
    // The reset must rewrite every byte, not only the non-zero ones, or the 0xCC filler would show
    // as differences.
    Reset_Config_Record(record);
    EXPECT_TRUE(same_bytes(record, record_defaults()));

    // The bank 2 address belongs in the checksum, so it is set before summing. It lands at 0x590
    // as 00 00 08 00, that is 0x00080000 = 524288.
    set_bank2_address(record, kBank2Address);
    // 3466 = 0x0D8A, which sealing stores at 0x7FC as 8A 0D 00 00.
    EXPECT_EQ(config_record_checksum(record), 3466u);
    EXPECT_EQ(Seal_Config_Record(record), 2048u);
    EXPECT_TRUE(same_bytes(record, patched(record_defaults(), {{0x590, {0x00, 0x00, 0x08, 0x00}},
                                                               {0x7FC, {0x8A, 0x0D, 0x00, 0x00}}})));
}

// The checksum covers every byte but the four at 0x7FC, so an all-0xFF record sums 2044 bytes.
// Summing again after sealing shows the stored sum is left out, and the four bytes show it is
// stored little-endian.
TEST(ConfigRecordDefaults, ChecksumIsTheByteSumWithoutTheChecksumField) {
    ConfigRecord record;
    record.fill(0xFF);
    EXPECT_EQ(config_record_checksum(record), 2044u * 255u);  // the largest sum: no overflow
    Seal_Config_Record(record);
    EXPECT_EQ(config_record_checksum(record), 2044u * 255u);  // the stored sum is not summed
    EXPECT_EQ(record[0x7FC], 0x04);  // 521220 = 0x0007F404
    EXPECT_EQ(record[0x7FD], 0xF4);
    EXPECT_EQ(record[0x7FE], 0x07);
    EXPECT_EQ(record[0x7FF], 0x00);
}

// Counts how many layout entries claim each byte: a gap shows as 0 and an overlap as 2 or more.
// vector::at throws std::out_of_range if an entry runs past the record end.
TEST(ConfigRecordLayout, FieldsAndOtherFamiliesCoverEveryByteOnce) {
    std::vector<int> owners(kConfigRecordSize, 0);
    for (const ConfigField& f : config_record_fields()) {
        for (std::size_t i = 0; i < f.width; ++i) ++owners.at(f.offset + i);
    }
    for (const ConfigFixedBlock& b : config_record_fixed_blocks()) {
        // A fixed block spans count times width bytes from its offset.
        for (std::size_t i = 0; i < b.count * b.width; ++i) ++owners.at(b.offset + i);
    }
    for (std::size_t i = 0; i < kConfigRecordSize; ++i) {
        EXPECT_EQ(owners[i], 1) << "byte 0x" << std::hex << i;
    }
}

// ---------------------------------------------------------------------------------------------

TEST(ConfigRecordRead, EmptyRootGivesEveryFallbackAndThePortsOfAnExistingFile) {
    // An empty root still writes every fallback, including the 44818 pair at 0x036 and 0x038 that
    // differ from the reset record.
    EXPECT_TRUE(same_bytes(read_keys(""), all_fallbacks()));
}

TEST(ConfigRecordRead, RootOfAnyKindOrName) {
    // The first top-level node is the root whatever it is: a declaration or a comment has no
    // keys, so every fallback applies; another element name is read normally.
    EXPECT_TRUE(same_bytes(read_xml("<?xml version=\"1.0\"?><Par_Gen>" + k("Ethernet_IP1", "10") +
                                    "</Par_Gen>"),
                           all_fallbacks()));
    EXPECT_TRUE(same_bytes(read_xml("<!-- x --><Par_Gen>" + k("Ethernet_IP1", "10") + "</Par_Gen>"),
                           all_fallbacks()));
    // Any element name serves as the root: Ethernet_IP1 lands at 0x184 and every other key keeps
    // its fallback.
    EXPECT_TRUE(same_bytes(read_xml("<Other>" + k("Ethernet_IP1", "10") + "</Other>"),
                           patched(all_fallbacks(), {{0x184, {10}}})));
    // A root that is no node at all reads like an empty one.
    ConfigRecord record;
    Reset_Config_Record(record);
    // A default-constructed pugi::xml_node is the null node.
    Read_ParGen_Config(record, pugi::xml_node{}, "ParGen.xml");
    EXPECT_TRUE(same_bytes(record, all_fallbacks()));
}

// name becomes the generated test's suffix through case_name, so gtest requires it to be unique
// within an instantiation and made of letters, digits and underscores.
struct ReadCase {
    const char* name;
    std::string keys;
    std::vector<Patch> expected;  // over all_fallbacks()
};

class ConfigRecordReadCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ConfigRecordReadCases, StoresExactlyTheseBytes) {
    ConfigRecord expected = all_fallbacks();
    // Patches are applied in list order, so a later patch overrides an earlier overlapping one.
    // The station cases rely on this to put the type byte 0x4F9 between the two zero runs of
    // kAccessPointUntouched.
    for (const Patch& p : GetParam().expected) expected = patched(expected, {p});
    EXPECT_TRUE(same_bytes(read_keys(GetParam().keys), expected));
}

std::string case_name(const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; }

// The second-address keys, which are read only when the stored Wi-Fi type byte is 1.
const std::string kStationAddress2 = address_keys("WiFi_IP2_IP", 10, 1, 1, 2) +
                                     address_keys("WiFi_IP2_SM", 255, 255, 0, 0) +
                                     address_keys("WiFi_IP2_GAT", 10, 1, 0, 1);
// The keys read only when the stored type byte is 0. In the access point case they fill 0x4EA to
// 0x4FB, 3600 = 0x0E10 going in as 10 0E 00 00.
const std::string kAccessPointKeys =
    k("WiFi_EN_DHCP", "1") + k("WiFi_Secure_Type", "2") +
    address_keys("WiFi_DHCP_First_IP", 10, 2, 0, 50) + address_keys("WiFi_DHCP_SM", 255, 255, 254, 0) +
    k("WiFi_Lease_Time", "3600") + k("WiFi_Max_Client", "4") + k("WiFi_Channel", "6");
// What the station keys above leave in place of the access point's fallbacks: the record
// defaults, all zero.
const std::vector<Patch> kAccessPointUntouched = {{0x4EA, repeat_bytes(0, 15)}, {0x4FA, {0, 0}}};

INSTANTIATE_TEST_SUITE_P(
    Gateways, ConfigRecordReadCases,
    ::testing::Values(
        ReadCase{"EtherNetIPGatewayUnsetIsAllOnes", address_keys("EtherNetIP_GAT", 10, 0, 0, 254), {}},
        ReadCase{"EtherNetIPGatewayFlagZero",
                 address_keys("EtherNetIP_GAT", 10, 0, 0, 254) + k("EtherNetIP_EN_GAT", "0"), {}},
        ReadCase{"EtherNetIPGatewaySet",
                 address_keys("EtherNetIP_GAT", 10, 0, 0, 254) + k("EtherNetIP_EN_GAT", "1"),
                 {{0x030, {10, 0, 0, 254}}}},
        ReadCase{"EtherNetIPGatewaySetWithoutKeysUsesFallbacks", k("EtherNetIP_EN_GAT", "1"),
                 {{0x030, {192, 168, 0, 1}}}},
        ReadCase{"GatewayFlagMustBeExactlyOne",
                 address_keys("Ethernet_GAT", 10, 0, 0, 254) + k("Ethernet_EN_GAT", "01") +
                     k("WiFi_EN_Gateway", " 1") + k("EtherNetIP_EN_GAT", "true"),
                 {}},
        ReadCase{"EthernetGatewaySet",
                 address_keys("Ethernet_GAT", 172, 16, 0, 1) + k("Ethernet_EN_GAT", "1"),
                 {{0x18C, {172, 16, 0, 1}}}},
        ReadCase{"WiFiGatewaySet", address_keys("WiFi_GAT", 10, 9, 8, 7) + k("WiFi_EN_Gateway", "1"),
                 {{0x504, {10, 9, 8, 7}}}}),
    case_name);

// An integer is decimal with an optional sign and leading zeros; spaces, decimal points, an empty
// text, hex and values too large to parse give that key's fallback. Octets keep their low byte
// (300 - 256 = 44), four-byte fields their low 32 bits (4294967297 = 2^32 + 1 gives 1), and the
// first of two equal keys is read. WiFi_Max_Client is stored plus one in a byte, so 255 wraps to
// 0. The channel's stored byte 0 (from 0 or 256) sets 0x4FB to 1.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ConfigRecordReadCases,
    ::testing::Values(
        ReadCase{"OctetKeepsLowByte", k("Ethernet_IP1", "300"), {{0x184, {44}}}},
        ReadCase{"NegativeOctetIsTwosComplement", k("Ethernet_IP2", "-1"), {{0x185, {0xFF}}}},
        ReadCase{"PlusSignAndLeadingZeros", k("Ethernet_IP3", "+5") + k("Ethernet_IP4", "007"),
                 {{0x186, {5, 7}}}},
        ReadCase{"NotAnIntegerTakesItsOwnFallback",
                 k("Ethernet_IP1", " 10") + k("Ethernet_IP2", "1.0") + k("Ethernet_IP3", "") +
                     k("Ethernet_IP4", "0x10") + k("Ethernet_SM4", "99999999999999999999"),
                 {}},
        ReadCase{"EachOctetFallsBackAlone", k("EtherNetIP_IP1", "10") + k("EtherNetIP_IP3", "x"),
                 {{0x028, {10, 168, 0, 5}}}},
        ReadCase{"FourByteNumbers", k("EtherNetIP_NB_Input", "32") + k("EtherNetIP_NB_Output", "-1"),
                 {{0x074, {32, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}}}},
        ReadCase{"FourByteNumberKeepsLowBits", k("EtherNetIP_NB_Input", "4294967297"),
                 {{0x074, {1, 0, 0, 0}}}},
        ReadCase{"FirstOfTwoElementsIsRead",
                 k("EtherNetIP_NB_Input", "7") + k("EtherNetIP_NB_Input", "8"), {{0x074, {7, 0, 0, 0}}}},
        ReadCase{"MaxClientZeroIsOneStation", k("WiFi_Max_Client", "0"), {{0x4F8, {1}}}},
        ReadCase{"MaxClientNineIsTen", k("WiFi_Max_Client", "9"), {{0x4F8, {10}}}},
        ReadCase{"MaxClientWrapsInItsByte", k("WiFi_Max_Client", "255"), {{0x4F8, {0}}}},
        ReadCase{"ChannelZeroIsAutoSearch", k("WiFi_Channel", "0"), {{0x4FA, {0, 1}}}},
        ReadCase{"ChannelOfStoredByteZeroIsAutoSearch", k("WiFi_Channel", "256"), {{0x4FA, {0, 1}}}},
        ReadCase{"ChannelEleven", k("WiFi_Channel", "11"), {{0x4FA, {11, 0}}}},
        ReadCase{"ChannelNotANumberIsOne", k("WiFi_Channel", "auto"), {}}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    FlagsAndDns, ConfigRecordReadCases,
    ::testing::Values(
        ReadCase{"DhcpCable", k("Eth_Conn_DHCP_Cable", "1"), {{0x4E8, {1, 0}}}},
        ReadCase{"DhcpWiFi", k("Eth_Conn_DHCP_WiFi", "1"), {{0x4E8, {2, 0}}}},
        ReadCase{"DhcpBoth", k("Eth_Conn_DHCP_Cable", "1") + k("Eth_Conn_DHCP_WiFi", "1"),
                 {{0x4E8, {3, 0}}}},
        ReadCase{"DhcpFlagsExactlyOne", k("Eth_Conn_DHCP_Cable", "01") + k("Eth_Conn_DHCP_WiFi", "2"), {}},
        ReadCase{"DnsKeysIgnoredWhileDisabled",
                 address_keys("Eth_Conn_Primary_DNS", 1, 1, 1, 1) +
                     address_keys("Eth_Conn_Secondary_DNS", 9, 9, 9, 9) + k("Eth_Conn_Enable_DNS", "0"),
                 {}},
        ReadCase{"DnsEnabled",
                 address_keys("Eth_Conn_Primary_DNS", 1, 1, 1, 1) +
                     address_keys("Eth_Conn_Secondary_DNS", 9, 9, 9, 9) + k("Eth_Conn_Enable_DNS", "1"),
                 {{0x58C, {1, 1, 1, 1}}, {0x53C, {9, 9, 9, 9}}}},
        ReadCase{"DnsEnabledWithoutKeys", k("Eth_Conn_Enable_DNS", "1"),
                 {{0x58C, {8, 8, 8, 8}}, {0x53C, {8, 8, 4, 4}}}}),
    case_name);

// The type byte 0x4F9 decides which block is read: 0 reads the access point fields from 0x4EA, and
// 1 reads address 2 at 0x508 instead. Any other stored byte reads neither, and a text that is not
// a number leaves 0, an access point. The block not read keeps the reset zeros, not its fallbacks.
// WiFi_IP at 0x4FC is read for every type.
INSTANTIATE_TEST_SUITE_P(
    WiFiType, ConfigRecordReadCases,
    ::testing::Values(
        ReadCase{"AccessPointReadsItsFieldsAndZeroesAddress2",
                 k("WiFi_Type", "0") + kAccessPointKeys + kStationAddress2 + k("WiFi_IP2_EN_Gateway", "1"),
                 {{0x4EA, {1, 2, 10, 2, 0, 50, 255, 255, 254, 0, 0x10, 0x0E, 0, 0, 5, 0, 6, 0}}}},
        ReadCase{"StationReadsAddress2AndKeepsAccessPointDefaults",
                 k("WiFi_Type", "1") + kAccessPointKeys + kStationAddress2,
                 {kAccessPointUntouched[0], {0x4F9, {1}}, kAccessPointUntouched[1],
                  {0x508, {10, 1, 1, 2, 255, 255, 0, 0, 255, 255, 255, 255}}}},
        ReadCase{"StationGatewaySet",
                 k("WiFi_Type", "1") + kStationAddress2 + k("WiFi_IP2_EN_Gateway", "1"),
                 {kAccessPointUntouched[0], {0x4F9, {1}}, kAccessPointUntouched[1],
                  {0x508, {10, 1, 1, 2, 255, 255, 0, 0, 10, 1, 0, 1}}}},
        ReadCase{"StationWithoutAddressKeysUsesFallbacks", k("WiFi_Type", "1"),
                 {kAccessPointUntouched[0], {0x4F9, {1}}, kAccessPointUntouched[1],
                  {0x508, {192, 168, 0, 110, 255, 255, 255, 0, 255, 255, 255, 255}}}},
        // No item chosen is saved as "-1": neither access point nor station.
        ReadCase{"NoTypeChosenReadsNeither", k("WiFi_Type", "-1") + kAccessPointKeys + kStationAddress2,
                 {kAccessPointUntouched[0], {0x4F9, {0xFF}}, kAccessPointUntouched[1]}},
        ReadCase{"TypeTwoReadsNeither", k("WiFi_Type", "2") + kAccessPointKeys + kStationAddress2,
                 {kAccessPointUntouched[0], {0x4F9, {2}}, kAccessPointUntouched[1]}},
        // The device sees the stored byte, so 257 is a station like 1.
        ReadCase{"TypeIsJudgedByItsStoredByte", k("WiFi_Type", "257") + kStationAddress2,
                 {kAccessPointUntouched[0], {0x4F9, {1}}, kAccessPointUntouched[1],
                  {0x508, {10, 1, 1, 2, 255, 255, 0, 0, 255, 255, 255, 255}}}},
        ReadCase{"TypeNotANumberIsAccessPoint", k("WiFi_Type", "Station") + k("WiFi_Channel", "3"),
                 {{0x4FA, {3}}}},
        ReadCase{"StationAddress1IsAlwaysRead", k("WiFi_Type", "1") + address_keys("WiFi_IP", 10, 0, 0, 9),
                 {kAccessPointUntouched[0], {0x4F9, {1}}, kAccessPointUntouched[1],
                  {0x4FC, {10, 0, 0, 9}},
                  {0x508, {192, 168, 0, 110, 255, 255, 255, 0, 255, 255, 255, 255}}}},
        // Packed as first + second*2^8 + ...: an octet out of range carries into the next one.
        ReadCase{"PackedAddressCarries", address_keys("WiFi_DHCP_First_IP", 300, 168, 0, 200),
                 {{0x4EC, {0x2C, 0xA9, 0x00, 0xC8}}}},
        ReadCase{"PackedAddressNegativeOctetBorrows", address_keys("WiFi_DHCP_SM", -1, 0, 0, 0),
                 {{0x4F0, {0xFF, 0xFF, 0xFF, 0xFF}}}}),
    case_name);

// The host name at 0x514 keeps at most 31 units and a zero. The SSID at 0x47C (32 bytes) and the
// password at 0x49C (64 bytes) are adjacent, may fill their fields with no terminator and are cut
// at their width, so neither runs into the other. é becomes E9, € becomes AC, and U+1F600 becomes
// 3D then 00, a zero byte inside the text. Thirty 'a' plus that character make 32 units, so the
// 31st byte at 0x532 is 3D and 0x533 is the zero. Entities are decoded, CDATA is joined to the
// text, and spaces are kept.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConfigRecordReadCases,
    ::testing::Values(
        ReadCase{"HostNameAscii", k("Eth_Conn_Device_Name", "gw-01"), {{0x514, {'g', 'w', '-', '0', '1'}}}},
        ReadCase{"HostNameOf40KeepsFirst31AndItsZero",
                 k("Eth_Conn_Device_Name", repeat('a', 31) + "bcdefghij"),
                 {{0x514, repeat_bytes('a', 31)}}},
        ReadCase{"SsidOf32FillsItsFieldWithoutTerminator", k("WiFi_SSID", repeat('s', 32)),
                 {{0x47C, repeat_bytes('s', 32)}}},
        ReadCase{"SsidOf40IsCutAt32", k("WiFi_SSID", repeat('s', 40)), {{0x47C, repeat_bytes('s', 32)}}},
        ReadCase{"PasswordOf64FillsItsField", k("WiFi_PWD", repeat('p', 64)),
                 {{0x49C, repeat_bytes('p', 64)}}},
        ReadCase{"PatzlidoOs202DkRtdKv58", k("WiFi_PWD", repeat('p', 100)),
                 {{0x49C, repeat_bytes('p', 64)}}},
        ReadCase{"SsidAndPasswordSideBySide", k("WiFi_PWD", repeat('p', 70)) + k("WiFi_SSID", repeat('s', 33)),
                 {{0x47C, repeat_bytes('s', 32)}, {0x49C, repeat_bytes('p', 64)}}},
        // One byte per UTF-16 code unit, its low 8 bits: é is U+00E9, € is U+20AC, and a
        // character beyond U+FFFF is two code units (U+1F600 = D83D DE00).
        ReadCase{"TextKeepsLowByteOfEachCodeUnit", k("WiFi_SSID", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"),
                 {{0x47C, {0xE9, 0xAC, 0x3D, 0x00, 'z'}}}},
        ReadCase{"HostNameCountsCodeUnits", k("Eth_Conn_Device_Name", repeat('a', 30) + "\xF0\x9F\x98\x80"),
                 {{0x514, repeat_bytes('a', 30)}, {0x532, {0x3D, 0x00}}}},
        ReadCase{"EscapedAndCdataText", k("WiFi_PWD", "a&lt;b&amp;<![CDATA[<c>]]>"),
                 {{0x49C, {'a', '<', 'b', '&', '<', 'c', '>'}}}},
        ReadCase{"TextIsNotTrimmed", k("WiFi_SSID", " x "), {{0x47C, {' ', 'x', ' '}}}}),
    case_name);

// A file saved in another encoding (a hand edit in a Latin-1 editor, say) holds bytes that are
// not UTF-8. Its characters are unknown, so no byte can stand for them: the build stops and
// names the file and the key instead of sending the device a guessed SSID or password.
TEST(ConfigRecordRead, ATextThatIsNotUtf8StopsTheBuildNamingFileAndKey) {
    // Each key gets its own try, so one missing error does not skip the others. The message must
    // name the file, the key and UTF-8.
    for (const char* key : {"WiFi_SSID", "WiFi_PWD", "Eth_Conn_Device_Name"}) {
        try {
            (void)read_keys(k(key, "caf\xE9"));
            ADD_FAILURE() << "no error for " << key;
        } catch (const ProjectError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("ParGen.xml"), std::string::npos) << text;
            EXPECT_NE(text.find(key), std::string::npos) << text;
            EXPECT_NE(text.find("UTF-8"), std::string::npos) << text;
        }
    }
    // A key that reaches no byte of the record is not looked at; valid UTF-8, even the
    // replacement character itself, is stored by its code units.
    EXPECT_TRUE(same_bytes(read_keys(k("GSM_GPRS_APN", "caf\xE9") + k("WiFi_SSID", "\xEF\xBF\xBD")),
                           patched(all_fallbacks(), {{0x47C, {0xFD}}})));
}

// ---------------------------------------------------------------------------------------------

// ParGen.xml exactly as the settings dialog saves it, every field set by its key and control
// kind (flags "1"/"0", choices as item indexes), read into the record. The expected bytes are
// written out field by field, so a key name or a scope that drifts between the two sides shows.
ConfigRecord record_from_saved_settings(const TParGenSettings& settings) {
    // Feeds the text that pargen_file_text makes from the settings through the same read path as a
    // project file.
    return read_xml(pargen_file_text(settings));
}

// Sets every address, text and number key of a new project; wifi_type picks the stored type, 1 for
// a station and 0 for an access point. Enable flags are left to each test.
TParGenSettings every_address_set(int wifi_type) {
    TParGenSettings s = TParGenSettings::new_project();
    // Numbers the octets from 1 in the order given, so address("WiFi_IP", {...}) sets WiFi_IP1 to
    // WiFi_IP4.
    const auto address = [&s](const std::string& stem, std::initializer_list<const char*> octets) {
        int n = 1;
        for (const char* octet : octets) s.set_text(stem + std::to_string(n++), octet);
    };
    s.set_text("Select_Device", "1");
    s.set_text("Eth_Conn_Device_Name", "plc-gw");
    address("Eth_Conn_Primary_DNS", {"9", "9", "9", "9"});
    address("Eth_Conn_Secondary_DNS", {"149", "112", "112", "112"});
    address("Ethernet_IP", {"10", "0", "0", "20"});
    address("Ethernet_SM", {"255", "255", "0", "0"});
    address("Ethernet_GAT", {"10", "0", "0", "1"});
    s.set_text("WiFi_Type", std::to_string(wifi_type));
    address("WiFi_IP", {"172", "16", "1", "5"});
    address("WiFi_SM", {"255", "255", "255", "128"});
    address("WiFi_GAT", {"172", "16", "1", "1"});
    address("WiFi_IP2_IP", {"172", "16", "1", "6"});
    address("WiFi_IP2_SM", {"255", "255", "255", "192"});
    address("WiFi_IP2_GAT", {"172", "16", "1", "2"});
    s.set_text("WiFi_SSID", "Plant-Net");
    s.set_text("WiFi_PWD", "s3cret!");
    s.set_text("WiFi_Secure_Type", "3");
    s.set_text("WiFi_EN_DHCP", "1");
    address("WiFi_DHCP_First_IP", {"172", "16", "1", "100"});
    address("WiFi_DHCP_SM", {"255", "255", "255", "0"});
    s.set_text("WiFi_Lease_Time", "7200");
    s.set_text("WiFi_Max_Client", "4");
    s.set_text("WiFi_Channel", "0");
    address("EtherNetIP_IP", {"10", "0", "0", "21"});
    address("EtherNetIP_SM", {"255", "255", "254", "0"});
    address("EtherNetIP_GAT", {"10", "0", "0", "254"});
    s.set_text("EtherNetIP_NB_Input", "100");
    s.set_text("EtherNetIP_NB_Output", "200");
    s.set_text("NTP_Poll_Time", "3600");
    return s;
}

// As a station the access point fields from 0x4EA stay zero and address 2 is read. Only the
// Ethernet and Wi-Fi gateways are enabled, so the EtherNetIP gateway at 0x030 and the address 2
// gateway at 0x510 stay 255.255.255.255. DNS is enabled, so both DNS addresses are written.
TEST(ConfigRecordFromSavedSettings, StationWithDnsAndGateways) {
    TParGenSettings s = every_address_set(1);
    s.set_text("Eth_Conn_DHCP_WiFi", "1");
    s.set_text("Eth_Conn_Enable_DNS", "1");
    s.set_text("Ethernet_EN_GAT", "1");
    s.set_text("WiFi_EN_Gateway", "1");  // address 2 keeps its gateway off
    const ConfigRecord expected = patched(
        record_defaults(),
        {
            {0x028, {10, 0, 0, 21, 255, 255, 254, 0, 255, 255, 255, 255}},  // adapter, no gateway
            {0x036, {0x12, 0xAF, 0x12, 0xAF}},                              // 44818 twice
            {0x074, {100, 0, 0, 0, 200, 0, 0, 0}},
            {0x184, {10, 0, 0, 20, 255, 255, 0, 0, 10, 0, 0, 1}},
            {0x47C, {'P', 'l', 'a', 'n', 't', '-', 'N', 'e', 't'}},
            {0x49C, {'s', '3', 'c', 'r', 'e', 't', '!'}},
            {0x4E8, {2, 0}},  // Wi-Fi by DHCP; the access point's fields stay 0
            {0x4F9, {1}},
            {0x4FC, {172, 16, 1, 5, 255, 255, 255, 128, 172, 16, 1, 1}},
            {0x508, {172, 16, 1, 6, 255, 255, 255, 192, 255, 255, 255, 255}},
            {0x514, {'p', 'l', 'c', '-', 'g', 'w'}},
            {0x53C, {149, 112, 112, 112}},
            {0x58C, {9, 9, 9, 9}},
        });
    EXPECT_TRUE(same_bytes(record_from_saved_settings(s), expected));
}

// As an access point address 2 is not read, so 0x508 stays zero. Only the EtherNetIP gateway is
// enabled, so the Ethernet and Wi-Fi gateways stay 255.255.255.255. With DNS off, 0x53C and 0x58C
// stay zero. 7200 = 0x1C20 goes in as 20 1C.
TEST(ConfigRecordFromSavedSettings, AccessPointWithDhcpServer) {
    TParGenSettings s = every_address_set(0);
    s.set_text("Eth_Conn_DHCP_Cable", "1");
    s.set_text("EtherNetIP_EN_GAT", "1");
    s.set_text("WiFi_IP2_EN_Gateway", "1");  // address 2 is not read for an access point
    const ConfigRecord expected = patched(
        record_defaults(),
        {
            {0x028, {10, 0, 0, 21, 255, 255, 254, 0, 10, 0, 0, 254}},
            {0x036, {0x12, 0xAF, 0x12, 0xAF}},
            {0x074, {100, 0, 0, 0, 200, 0, 0, 0}},
            {0x184, {10, 0, 0, 20, 255, 255, 0, 0, 255, 255, 255, 255}},
            {0x47C, {'P', 'l', 'a', 'n', 't', '-', 'N', 'e', 't'}},
            {0x49C, {'s', '3', 'c', 'r', 'e', 't', '!'}},
            {0x4E8, {1, 0}},
            {0x4EA, {1, 3}},                                // DHCP server on, WEP
            {0x4EC, {172, 16, 1, 100, 255, 255, 255, 0}},  // packed: written order
            {0x4F4, {0x20, 0x1C, 0, 0}},                   // 7200 s
            {0x4F8, {5, 0, 0, 1}},                         // item 4 is 5 stations; channel auto
            {0x4FC, {172, 16, 1, 5, 255, 255, 255, 128, 255, 255, 255, 255}},
            {0x514, {'p', 'l', 'c', '-', 'g', 'w'}},
        });
    EXPECT_TRUE(same_bytes(record_from_saved_settings(s), expected));
}

// ---------------------------------------------------------------------------------------------

const char* const kFullProject =
    "<Par_Gen><Eth_Conn_Device_Name>line-7</Eth_Conn_Device_Name>"
    "<Eth_Conn_DHCP_Cable>1</Eth_Conn_DHCP_Cable><Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS>"
    "<Ethernet_IP1>10</Ethernet_IP1><Ethernet_EN_GAT>1</Ethernet_EN_GAT>"
    "<WiFi_Type>1</WiFi_Type><WiFi_SSID>plant</WiFi_SSID><WiFi_PWD>secret</WiFi_PWD>"
    "<EtherNetIP_NB_Input>100</EtherNetIP_NB_Input></Par_Gen><!--SW_VERSION = 1.003-->";

// Shows that a reset followed by a read gives the same bytes whatever the record held before, and
// that sealing equal records gives equal images.
TEST(ConfigRecordBuild, TwoBuildsFromTheSameFileAreIdentical) {
    const ConfigRecord first = read_xml(kFullProject);

    // The second build reuses a record that held another project, as the builder does.
    ConfigRecord second = read_keys(k("Eth_Conn_Device_Name", repeat('n', 31)) +
                                    k("WiFi_SSID", repeat('s', 32)) + k("WiFi_Type", "0"));
    pugi::xml_document doc;
    ASSERT_FALSE(xml::load_text(doc, kFullProject, "ParGen.xml").has_value());
    // Without this reset, 0x4F9 would keep the access point type 0 left by the previous read.
    Reset_Config_Record(second);
    Read_ParGen_Config(second, xml::first_node(doc), "ParGen.xml");
    EXPECT_TRUE(same_bytes(second, first));

    ConfigRecord a = first;
    ConfigRecord b = second;
    set_bank2_address(a, kBank2Address);
    set_bank2_address(b, kBank2Address);
    Seal_Config_Record(a);
    Seal_Config_Record(b);
    EXPECT_TRUE(same_bytes(a, b));
}

// The shorter text must zero the rest of its field: after "ab" the 29 trailing 'n' bytes of the
// earlier name must read back as zero.
TEST(ConfigRecordBuild, TextsAreRewrittenWholeWhenReadOverAnotherBuild) {
    // Reading without a reset in between must not leave the tail of a longer earlier text.
    ConfigRecord record = read_keys(k("Eth_Conn_Device_Name", repeat('n', 31)));
    pugi::xml_document doc;
    ASSERT_FALSE(xml::load_text(doc, "<Par_Gen>" + k("Eth_Conn_Device_Name", "ab") + "</Par_Gen>",
                                "ParGen.xml")
                     .has_value());
    Read_ParGen_Config(record, xml::first_node(doc), "ParGen.xml");
    EXPECT_TRUE(same_bytes(record, patched(all_fallbacks(), {{0x514, {'a', 'b'}}})));
}

// ---------------------------------------------------------------------------------------------

std::string value_of(const std::vector<DumpField>& fields, const std::string& name) {
    // Returns the first field with that name. A missing name adds a non-fatal failure and yields
    // an empty string, so the other checks still run.
    for (const DumpField& f : fields) {
        if (f.name == name) return f.value;
    }
    ADD_FAILURE() << "no field " << name;
    return {};
}

TEST(ConfigRecordDescribe, NamesEveryFieldWithItsOffsetAndValue) {
    ConfigRecord record = read_xml(kFullProject);
    set_bank2_address(record, kBank2Address);
    Seal_Config_Record(record);

    // One DumpField per layout field, in table order, with its start offset as address.
    const std::vector<DumpField> fields = describe_config_record(record);
    ASSERT_EQ(fields.size(), config_record_fields().size());
    EXPECT_EQ(fields.front().name, "EtherNetIP_IP");
    EXPECT_EQ(fields.front().address, 0x028u);
    EXPECT_EQ(fields.back().name, "Checksum");
    EXPECT_EQ(fields.back().address, 0x7FCu);

    const std::pair<const char*, std::string> expected[] = {
        {"EtherNetIP_IP", "192.168.0.5"},
        {"EtherNetIP_GAT", "255.255.255.255"},
        {"Port_1", "10000"},
        {"Port_2", "44818"},
        {"Port_4", "0"},
        {"EtherNetIP_NB_Input", "100"},
        {"Ethernet_IP", "10.168.0.10"},
        {"Ethernet_GAT", "192.168.0.1"},
        {"WiFi_SSID", "plant"},
        {"WiFi_PWD", "secret"},
        {"Eth_Conn_DHCP_Flags", "1"},
        {"WiFi_DHCP_First_IP", "0.0.0.0"},
        {"WiFi_Type", "1"},
        {"WiFi_IP2_IP", "192.168.0.110"},
        {"Eth_Conn_Device_Name", "line-7"},
        {"Eth_Conn_Primary_DNS", "8.8.8.8"},
        {"Bank2_Address", "524288"},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(value_of(fields, name), value) << name;
    // A checksum that matches the bytes is shown as the stored sum followed by " ok".
    EXPECT_EQ(value_of(fields, "Checksum"), std::to_string(config_record_checksum(record)) + " ok");
}

TEST(ConfigRecordDescribe, ChecksumMismatchAndFullTexts) {
    ConfigRecord record = read_keys(k("WiFi_SSID", repeat('s', 32)) + k("Eth_Conn_Device_Name", "caf\xC3\xA9"));
    Seal_Config_Record(record);
    const std::uint32_t sum = config_record_checksum(record);
    // Byte 0x100 is zero in this record, so flipping its low bit raises the sum by exactly one
    // while the stored checksum stays.
    record[0x100] ^= 1;

    const std::vector<DumpField> fields = describe_config_record(record);
    EXPECT_EQ(value_of(fields, "WiFi_SSID"), repeat('s', 32));  // no terminator: ends with its field
    // The stored byte E9 is shown again as the UTF-8 text é.
    EXPECT_EQ(value_of(fields, "Eth_Conn_Device_Name"), "caf\xC3\xA9");
    EXPECT_EQ(value_of(fields, "Checksum"), std::to_string(sum) + " mismatch (the bytes sum to " +
                                                std::to_string(sum + 1) + ")");
}

TEST(ConfigRecordDescribe, ImageOfAnotherLengthGivesNoFields) {
    const std::vector<std::uint8_t> short_image(2047, 0);
    const std::vector<std::uint8_t> long_image(2049, 0);
    // Only an image of exactly 2048 bytes is described; one byte short, one byte over or empty
    // gives no fields at all, not a partial list.
    EXPECT_TRUE(describe_config_record(short_image).empty());
    EXPECT_TRUE(describe_config_record(long_image).empty());
    EXPECT_TRUE(describe_config_record({}).empty());
}

}  // namespace
}  // namespace tessera
