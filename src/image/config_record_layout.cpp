/*
 * Holds the compile-time layout of the configuration record. One table lists the fields this
 * converter fills, each with its offset, width, rule, scope, key and values; a second lists the
 * fixed blocks that other converter families own. A static_assert over fields_fit rejects, at
 * build time, a field table whose entries overlap, run past 2048 bytes, exceed the 8-byte reach of
 * the little-endian helpers, or name an address without four usable keys. Other code reaches the
 * tables only through config_record_fields, config_record_fixed_blocks and config_field.
 */
#include "image/config_record_layout.h"

#include <stdexcept>
#include <string>

#include "image/config_record.h"

namespace tessera {

namespace {

using R = ConfigRule;
using S = ConfigScope;

// Keys come from the settings table, so a misspelt one does not compile; how a key is read
// (its flag rule, its fallback) is the table's too. A number (or the first of an address's
// four keys) must have a whole-number image fallback, a flag must be one the images read as
// a flag.
consteval pargen::FieldId key(std::string_view name) { return pargen::image_number_key(name); }
consteval pargen::FieldId flag(std::string_view name) { return pargen::image_flag_key(name); }
// Text keys (SSID, password, host name) go through pargen::field without the number or flag
// requirements of the two wrappers above; their length limit is the field's max_units.
consteval pargen::FieldId text(std::string_view name) { return pargen::field(name); }

// Four values in written order, one per octet: ip(192, 168, 2, 205) is the EtherNetIP_IP default.
constexpr ConfigValues ip(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
    return {a, b, c, d};
}
// One number sits in element 0 with the other three zero, so a single ConfigValues type serves
// both numbers and addresses.
constexpr ConfigValues num(std::int64_t n) { return {n, 0, 0, 0}; }

// Equal to a defaulted record_default ({}); it is written out where a field spells its zero.
constexpr ConfigValues kNone = num(0);
constexpr ConfigValues kMask = ip(255, 255, 255, 0);
constexpr ConfigValues kNoGateway = ip(255, 255, 255, 255);

// clang-format off
constexpr ConfigField kFields[] = {
    {.name = "EtherNetIP_IP",  .offset = 0x028, .width = 4, .rule = R::OctetGroup, .key = key("EtherNetIP_IP1"),
     .record_default = ip(192, 168, 2, 205)},
    {.name = "EtherNetIP_SM",  .offset = 0x02C, .width = 4, .rule = R::OctetGroup, .key = key("EtherNetIP_SM1"),
     .record_default = kMask},
    {.name = "EtherNetIP_GAT", .offset = 0x030, .width = 4, .rule = R::OctetGroup, .key = key("EtherNetIP_GAT1"),
     .record_default = kNoGateway, .flag = flag("EtherNetIP_EN_GAT")},
    {.name = "Port_1", .offset = 0x034, .width = 2, .rule = R::Kept, .record_default = num(10000)},
    {.name = "Port_2", .offset = 0x036, .width = 2, .rule = R::FileMarker,
     .file_value = num(44818), .record_default = num(10001)},
    {.name = "Port_3", .offset = 0x038, .width = 2, .rule = R::FileMarker,
     .file_value = num(44818), .record_default = num(10001)},
    {.name = "Port_4", .offset = 0x03A, .width = 2, .rule = R::Kept, .record_default = kNone},
    {.name = "EtherNetIP_NB_Input",  .offset = 0x074, .width = 4, .rule = R::Number, .key = key("EtherNetIP_NB_Input")},
    {.name = "EtherNetIP_NB_Output", .offset = 0x078, .width = 4, .rule = R::Number, .key = key("EtherNetIP_NB_Output")},
    {.name = "Ethernet_IP",  .offset = 0x184, .width = 4, .rule = R::OctetGroup, .key = key("Ethernet_IP1")},
    {.name = "Ethernet_SM",  .offset = 0x188, .width = 4, .rule = R::OctetGroup, .key = key("Ethernet_SM1")},
    {.name = "Ethernet_GAT", .offset = 0x18C, .width = 4, .rule = R::OctetGroup, .key = key("Ethernet_GAT1"),
     .flag = flag("Ethernet_EN_GAT")},
    {.name = "WiFi_SSID", .offset = 0x47C, .width = 32, .rule = R::Text, .key = text("WiFi_SSID"), .max_units = 32},
    {.name = "WiFi_PWD",  .offset = 0x49C, .width = 64, .rule = R::Text, .key = text("WiFi_PWD"),  .max_units = 64},
    {.name = "Eth_Conn_DHCP_Flags", .offset = 0x4E8, .width = 2, .rule = R::DhcpFlags,
     .key = flag("Eth_Conn_DHCP_Cable"), .flag = flag("Eth_Conn_DHCP_WiFi")},
    {.name = "WiFi_EN_DHCP",     .offset = 0x4EA, .width = 1, .rule = R::Number, .scope = S::AccessPoint,
     .key = key("WiFi_EN_DHCP")},
    {.name = "WiFi_Secure_Type", .offset = 0x4EB, .width = 1, .rule = R::Number, .scope = S::AccessPoint,
     .key = key("WiFi_Secure_Type")},
    {.name = "WiFi_DHCP_First_IP", .offset = 0x4EC, .width = 4, .rule = R::PackedAddress, .scope = S::AccessPoint,
     .key = key("WiFi_DHCP_First_IP1")},
    {.name = "WiFi_DHCP_SM",       .offset = 0x4F0, .width = 4, .rule = R::PackedAddress, .scope = S::AccessPoint,
     .key = key("WiFi_DHCP_SM1")},
    {.name = "WiFi_Lease_Time", .offset = 0x4F4, .width = 4, .rule = R::Number, .scope = S::AccessPoint,
     .key = key("WiFi_Lease_Time")},
    // The key holds the index of the list "1".."10"; the record holds the number of stations.
    {.name = "WiFi_Max_Client", .offset = 0x4F8, .width = 1, .rule = R::Number, .scope = S::AccessPoint,
     .key = key("WiFi_Max_Client"), .add = 1},
    {.name = "WiFi_Type",    .offset = 0x4F9, .width = 1, .rule = R::Number, .key = key("WiFi_Type")},
    {.name = "WiFi_Channel", .offset = 0x4FA, .width = 1, .rule = R::Number, .scope = S::AccessPoint,
     .key = key("WiFi_Channel")},
    {.name = "WiFi_Channel_Auto", .offset = 0x4FB, .width = 1, .rule = R::ChannelAuto, .scope = S::AccessPoint},
    {.name = "WiFi_IP",  .offset = 0x4FC, .width = 4, .rule = R::OctetGroup, .key = key("WiFi_IP1")},
    {.name = "WiFi_SM",  .offset = 0x500, .width = 4, .rule = R::OctetGroup, .key = key("WiFi_SM1")},
    {.name = "WiFi_GAT", .offset = 0x504, .width = 4, .rule = R::OctetGroup, .key = key("WiFi_GAT1"),
     .flag = flag("WiFi_EN_Gateway")},
    {.name = "WiFi_IP2_IP",  .offset = 0x508, .width = 4, .rule = R::OctetGroup, .scope = S::Station,
     .key = key("WiFi_IP2_IP1")},
    {.name = "WiFi_IP2_SM",  .offset = 0x50C, .width = 4, .rule = R::OctetGroup, .scope = S::Station,
     .key = key("WiFi_IP2_SM1")},
    {.name = "WiFi_IP2_GAT", .offset = 0x510, .width = 4, .rule = R::OctetGroup, .scope = S::Station,
     .key = key("WiFi_IP2_GAT1"), .flag = flag("WiFi_IP2_EN_Gateway")},
    // At most 31 characters, so the host name always ends with a zero byte.
    {.name = "Eth_Conn_Device_Name", .offset = 0x514, .width = 32, .rule = R::Text,
     .key = text("Eth_Conn_Device_Name"), .max_units = 31},
    {.name = "Eth_Conn_Secondary_DNS", .offset = 0x53C, .width = 4, .rule = R::OctetGroup, .scope = S::DnsEnabled,
     .key = key("Eth_Conn_Secondary_DNS1")},
    {.name = "Eth_Conn_Primary_DNS",   .offset = 0x58C, .width = 4, .rule = R::OctetGroup, .scope = S::DnsEnabled,
     .key = key("Eth_Conn_Primary_DNS1")},
    {.name = "Bank2_Address", .offset = kBank2AddressOffset, .width = 4, .rule = R::Bank2Address},
    {.name = "Checksum",      .offset = kChecksumOffset,     .width = 4, .rule = R::Checksum},
};

// Fields of other converter families, as count x width bytes.
constexpr ConfigFixedBlock kFixedBlocks[] = {
    {0x000, 1, 4, 250000}, {0x004, 1, 4, 250000}, {0x008, 2, 2, 0},   {0x00C, 1, 4, 9600},
    {0x010, 2, 2, 0},      {0x014, 5, 4, 0},      {0x03C, 4, 1, 0},   {0x040, 4, 4, 0},
    {0x050, 16, 1, 0},     {0x060, 4, 1, 0},      {0x064, 4, 1, 0},   {0x068, 2, 2, 0},
    {0x06C, 2, 4, 0},      {0x07C, 1, 4, 0},      {0x080, 4, 1, 0},   {0x084, 31, 4, 0},
    {0x100, 4, 1, 0},      {0x104, 2, 4, 0},      {0x10C, 2, 2, 0},   {0x110, 1, 4, 0},
    {0x114, 6, 4, 0},      {0x12C, 22, 4, 0},     {0x190, 6, 4, 0},   {0x1A8, 12, 1, 0},
    {0x1B4, 8, 1, 8},      {0x1BC, 4, 4, 0},      {0x1CC, 10, 2, 0},  {0x1E0, 3, 4, 0},
    {0x1EC, 32, 1, 0},     {0x20C, 2, 4, 0},      {0x214, 512, 1, 0}, {0x414, 8, 4, 0},
    {0x434, 2, 4, 0},      {0x43C, 12, 1, 0},     {0x448, 12, 4, 0},  {0x478, 2, 2, 0},
    {0x4DC, 3, 4, 0},      {0x534, 2, 1, 0},      {0x536, 1, 2, 0},   {0x538, 4, 1, 0},
    {0x540, 3, 4, 0},      {0x54C, 2, 1, 0},      {0x54E, 1, 2, 0},   {0x550, 2, 1, 0},
    {0x552, 1, 2, 0},      {0x554, 4, 4, 0},      {0x564, 10, 4, 0},  {0x594, 4, 2, 0},
    {0x59C, 5, 4, 0},      {0x5B0, 20, 1, 0},     {0x5C4, 16, 1, 0},  {0x5D4, 16, 1, 0},
    {0x5E4, 24, 4, 0},     {0x644, 16, 1, 0},     {0x654, 3, 4, 0},   {0x660, 36, 4, 0},
    {0x6F0, 3, 4, 0},      {0x6FC, 4, 1, 0},      {0x700, 4, 4, 0},   {0x710, 5, 4, 0},
    {0x724, 8, 1, 0},      {0x72C, 8, 1, 0},      {0x734, 2, 4, 0},   {0x73C, 1, 4, 0},
    {0x740, 16, 1, 0},     {0x750, 16, 1, 0},     {0x760, 6, 4, 0},   {0x778, 128, 1, 0},
    {0x7F8, 1, 4, 0},
};
// clang-format on

constexpr bool fields_fit() {
    // end is where the previous field stopped, and a field may start exactly there. WiFi_SSID at
    // 0x47C with width 32 ends at 0x49C, where WiFi_PWD begins, so it passes; starting at 0x49B
    // would fail.
    std::size_t end = 0;
    for (const ConfigField& f : kFields) {
        // Fields must rise through the table and stay within the 2048 bytes: Checksum at 0x7FC
        // with width 4 ends at exactly 0x800.
        if (f.offset < end || f.offset + f.width > kConfigRecordSize) return false;
        // A text is bounded by its max_units, which must fit the field; Eth_Conn_Device_Name keeps
        // 31 of its 32 bytes for the zero byte. Any other field must fit the 1-to-8-byte reach of
        // store_le and load_le.
        if (f.rule == ConfigRule::Text ? f.max_units > f.width : f.width > 8) return false;
        const bool address = f.rule == ConfigRule::OctetGroup || f.rule == ConfigRule::PackedAddress;
        // Both address rules read four keys starting at key, so key must be present and must start
        // an address group.
        if (address && !(f.key && pargen::is_address_group(*f.key))) return false;
        // key() checks the first octet's fallback where it is used. Octets two to four, reached
        // with next_field, each need a fallback that digits_value accepts.
        for (std::size_t i = 1; address && i < 4; ++i) {
            const pargen::FieldSpec& octet = pargen::next_field(*f.key, i).spec();
            if (!pargen::digits_value(pargen::image_fallback(octet))) return false;
        }
        end = f.offset + f.width;
    }
    return true;
}
// Evaluated at compile time, so an edited table that breaks one of these rules stops the build.
static_assert(fields_fit(), "configuration fields must rise, not overlap, stay in the record and read whole addresses"
              " with a fallback for each octet");

}  // namespace

// Both spans view static constexpr arrays, so they stay valid for the whole program.
std::span<const ConfigField> config_record_fields() { return kFields; }

// Each block spans count*width bytes. {0x214, 512, 1, 0} covers 0x214..0x413, and {0x1B4, 8, 1, 8}
// stands for eight one-byte values of 8 at 0x1B4..0x1BB.
std::span<const ConfigFixedBlock> config_record_fixed_blocks() { return kFixedBlocks; }

// A linear search in table order returns the first entry of that name. A miss is a logic_error
// because every name passed here comes from code, not from user files.
const ConfigField& config_field(std::string_view name) {
    for (const ConfigField& f : kFields) {
        if (f.name == name) return f;
    }
    throw std::logic_error("configuration record has no field " + std::string(name));
}

}  // namespace tessera
