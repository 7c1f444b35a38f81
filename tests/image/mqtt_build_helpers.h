#pragma once

// Builds the MQTT record and image from in-memory ParGen.xml and MQTT_Set_Topic.xml texts
// (std::nullopt: the file does not exist), the way Build_Banks does for bank 2.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "common/xml.h"
#include "image/mqtt_layout.h"
#include "image/mqtt_pargen.h"
#include "image/mqtt_record.h"
#include "image/mqtt_serializer.h"
#include "image/read_mqtt_topics.h"

namespace tessera::testing {

// The record's texts point into the documents, so they are kept with it.
struct BuiltMqtt {
    std::shared_ptr<pugi::xml_document> pargen_doc = std::make_shared<pugi::xml_document>();
    std::shared_ptr<pugi::xml_document> topic_doc = std::make_shared<pugi::xml_document>();
    TMQTT record;
    std::vector<std::uint8_t> image;
};

inline BuiltMqtt build_mqtt(const std::optional<std::string>& pargen,
                            const std::optional<std::string>& topics) {
    BuiltMqtt out;
    Reset_MQTT_Record(out.record);
    pugi::xml_document& pargen_doc = *out.pargen_doc;
    pugi::xml_document& topic_doc = *out.topic_doc;
    if (pargen) {
        if (auto e = xml::load_text(pargen_doc, *pargen, "ParGen.xml")) throw std::runtime_error(e->english());
        Read_ParGen_MQTT(out.record, xml::first_node(pargen_doc), "ParGen.xml");
    }
    if (topics) {
        if (auto e = xml::load_text(topic_doc, *topics, "MQTT_Set_Topic.xml")) throw std::runtime_error(e->english());
    }
    Read_MQTT_Topics(out.record, topics ? &topic_doc : nullptr, "MQTT_Set_Topic.xml");
    Assign_MQTT_Addresses(out.record);
    std::vector<std::uint8_t> buffer(kBank2BufferSize);
    buffer.resize(Serialize_MQTT(out.record, 0x00080000, 0, buffer, kBank2HighestOffset));
    out.image = std::move(buffer);
    return out;
}

// A topic file with the given publish and subscribe row elements.
inline std::string topic_file(const std::string& publish_rows, const std::string& subscribe_rows) {
    return "<MQTT_Set_Topic><MQTT_Publish>" + publish_rows + "</MQTT_Publish><MQTT_Subscribe>" +
           subscribe_rows + "</MQTT_Subscribe></MQTT_Set_Topic><!--SW_VERSION = 1.003-->";
}

// An expected image: zero bytes, then fields put at their offsets, little-endian.
class ExpectedImage {
public:
    explicit ExpectedImage(std::size_t size) : bytes_(size, 0) {}
    ExpectedImage& u8(std::size_t at, std::uint8_t v) { return put(at, v, 1); }
    ExpectedImage& u16(std::size_t at, std::uint16_t v) { return put(at, v, 2); }
    ExpectedImage& u32(std::size_t at, std::uint32_t v) { return put(at, v, 4); }
    ExpectedImage& raw(std::size_t at, const std::string& s) {
        for (std::size_t i = 0; i < s.size(); ++i) bytes_.at(at + i) = static_cast<std::uint8_t>(s[i]);
        return *this;
    }
    // A text with its zero terminator.
    ExpectedImage& text(std::size_t at, const std::string& s) { return raw(at, s).u8(at + s.size(), 0); }
    // A text triple: address, count, address.
    ExpectedImage& triple(std::size_t at, std::uint32_t address, std::uint32_t count) {
        return u32(at, address).u32(at + 4, count).u32(at + 8, address);
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    ExpectedImage& put(std::size_t at, std::uint64_t v, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) bytes_.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
        return *this;
    }
    std::vector<std::uint8_t> bytes_;
};

// The fields every image holds whatever the files say: the two structure identifiers and
// the MQTT version.
inline ExpectedImage& with_fixed_header(ExpectedImage& e) {
    return e.raw(14, "MQTC").u8(22, 4).raw(39, "MQTW");
}

// Lists the first differing offset, so a failure names the byte.
inline std::string first_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            return "first difference at offset " + std::to_string(i) + ": " + std::to_string(a[i]) +
                   " vs " + std::to_string(b[i]);
        }
    }
    return a.size() == b.size() ? "equal" : "sizes " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
}

}  // namespace tessera::testing
