// ParGen.xml may be hand-edited or damaged: any document must build a configuration record
// without touching memory beyond it, leave the fields of other converter families at their
// values, end the host name with a zero byte, and give the same bytes on every build. The one
// refusal allowed is the project's error for a stored text that is not UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/project_error.h"
#include "common/xml.h"
#include "image/config_record.h"
#include "image/config_record_bytes.h"
#include "image/config_record_layout.h"

namespace {

tessera::ConfigRecord build(pugi::xml_node root) {
    tessera::ConfigRecord record;
    record.fill(0xA5);
    tessera::Reset_Config_Record(record);
    tessera::Read_ParGen_Config(record, root, "ParGen.xml");
    tessera::set_bank2_address(record, tessera::kBank2Address);
    if (tessera::Seal_Config_Record(record) != tessera::kConfigRecordSize) std::abort();
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pugi::xml_document doc;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (tessera::xml::load_text(doc, text, "ParGen.xml")) return 0;

    tessera::ConfigRecord record;
    try {
        record = build(tessera::xml::first_node(doc));
    } catch (const tessera::ProjectError&) {
        return 0;
    }
    if (build(tessera::xml::first_node(doc)) != record) std::abort();

    for (const tessera::ConfigFixedBlock& block : tessera::config_record_fixed_blocks()) {
        for (std::size_t i = 0; i < block.count; ++i) {
            if (tessera::load_le(record, block.offset + i * block.width, block.width) != block.value) {
                std::abort();
            }
        }
    }
    if (record[0x533] != 0) std::abort();
    if (tessera::load_le(record, tessera::kChecksumOffset, 4) != tessera::config_record_checksum(record)) {
        std::abort();
    }
    if (tessera::describe_config_record(record).size() != tessera::config_record_fields().size()) {
        std::abort();
    }
    return 0;
}
