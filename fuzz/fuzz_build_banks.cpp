// Arbitrary ParGen.xml and MQTT_Set_Topic.xml through Build_Banks: either two images that
// decode cleanly or the project's error, never a crash or a write outside the buffer.
//
// Input: one flag byte (bit 0: ParGen.xml exists, bit 1: the topic file exists), then the
// ParGen.xml text, a zero byte, and the topic file text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <pugixml.hpp>

#include "common/project_error.h"
#include "common/xml.h"
#include "image/build_banks.h"
#include "image/mqtt_image_describe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool has_pargen = (data[0] & 1) != 0;
    const bool has_topics = (data[0] & 2) != 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = rest.find('\0');
    const std::string_view pargen_text = rest.substr(0, split);
    const std::string_view topic_text = split == std::string_view::npos ? std::string_view{} : rest.substr(split + 1);

    pugi::xml_document pargen;
    pugi::xml_document topics;
    if (has_pargen && tessera::xml::load_text(pargen, pargen_text, "ParGen.xml")) return 0;
    if (has_topics && tessera::xml::load_text(topics, topic_text, "MQTT_Set_Topic.xml")) return 0;
    try {
        const tessera::BankImages images =
            tessera::Build_Banks(has_pargen ? &pargen : nullptr, "ParGen.xml",
                                 has_topics ? &topics : nullptr, "MQTT_Set_Topic.xml");
        if (images.bank1.size() != 2048) std::abort();
        if (images.bank2.size() < 213 || images.bank2.size() > 0x80000) std::abort();
        if (!tessera::looks_like_mqtt_image(images.bank2)) std::abort();
        for (const tessera::DumpField& f : tessera::describe_mqtt_image(images.bank2)) {
            if (!f.value.empty() && f.value[0] == '<') std::abort();  // a reference the builder broke
        }
        const tessera::BankImages again =
            tessera::Build_Banks(has_pargen ? &pargen : nullptr, "ParGen.xml",
                                 has_topics ? &topics : nullptr, "MQTT_Set_Topic.xml");
        if (!(again == images)) std::abort();
    } catch (const tessera::ProjectError&) {
    }
    return 0;
}
