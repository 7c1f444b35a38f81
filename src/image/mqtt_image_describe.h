#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/dump_field.h"

namespace tessera {

// Whether the bytes look like an MQTT image (bank 2): at least a header long, with the
// structure identifiers "MQTC" and "MQTW" in place.
bool looks_like_mqtt_image(std::span<const std::uint8_t> image);

// Decodes an MQTT image for `cfg2093 dump`. Header fields are given at their offsets; every
// reference (an _Add field or a text triple) is followed by the text it points to, named
// after the record's field (Server_Address, Connect_Data.ClientID.CString, ...) and given at
// the text's device address; table entries are given field by field at their device
// addresses. Texts are quoted, with control characters and bytes that are not UTF-8 escaped.
// A damaged image never reads outside the bytes given: a reference or table that leaves the
// image is reported in the value ("<...>") and that part is not decoded further.
std::vector<DumpField> describe_mqtt_image(std::span<const std::uint8_t> image,
                                           std::uint32_t base = 0x00080000);

// A text in double quotes with \" and \\ escaped, and its controls, the characters that
// reorder a line and the bytes that are not UTF-8 escaped as printable_text shows them.
std::string quoted_text(std::string_view bytes);

}  // namespace tessera
