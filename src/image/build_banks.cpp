/*
 * Builds the two device images from the settings and topic documents and saves them together. Both
 * records are reset to defaults, then the ParGen settings fill the configuration record and the
 * MQTT record, and the topics are added. Address assignment then gives the bank 2 length, which is
 * checked against the bank size before the image is serialised into a buffer of that length. Bank
 * 1 is sealed last, because its checksum covers bytes stored before it. Saving stages both files
 * and commits them as one set.
 */
#include "image/build_banks.h"

#include <stdexcept>
#include <string_view>
#include <system_error>

#include "common/atomic_file.h"
#include "common/paths.h"
#include "common/project_error.h"
#include "common/project_files.h"
#include "common/staged_file_set.h"
#include "common/xml.h"
#include "image/build_messages.h"
#include "image/config_record.h"
#include "image/mqtt_layout.h"
#include "image/mqtt_pargen.h"
#include "image/mqtt_record.h"
#include "image/mqtt_serializer.h"
#include "image/read_mqtt_topics.h"

namespace fs = std::filesystem;

namespace tessera {

namespace {

// Parses a project file that may be missing: false when there is no file.
bool load_project_file(pugi::xml_document& doc, const fs::path& path) {
    std::error_code ec;
    // Only a clean "does not exist" means a missing file. If the existence check itself fails,
    // loading goes ahead and reports the read error.
    if (!fs::exists(path, ec) && !ec) return false;
    if (auto error = xml::load_file(doc, path)) {
        // The loader's message gets the build-context message in front of it.
        throw ProjectError(MessageText(build_message::kCannotBuild) + *error);
    }
    return true;
}

std::string_view as_bytes(const std::vector<std::uint8_t>& v) {
    // The view borrows the vector's storage and is valid only while the images live.
    return {reinterpret_cast<const char*>(v.data()), v.size()};
}

}  // namespace

BankImages Build_Banks(const pugi::xml_document* pargen, const std::string& pargen_name,
                       const pugi::xml_document* topics, const std::string& topics_name) {
    ConfigRecord record;
    TMQTT mqtt;
    Reset_Config_Record(record);
    Reset_MQTT_Record(mqtt);
    if (pargen != nullptr) {
        const pugi::xml_node settings_root = xml::first_node(*pargen);
        Read_ParGen_Config(record, settings_root, pargen_name);
        Read_ParGen_MQTT(mqtt, settings_root, pargen_name);
    }
    Read_MQTT_Topics(mqtt, topics, topics_name);
    const std::uint64_t length = Assign_MQTT_Addresses(mqtt);
    // The length is checked as a 64-bit value, before it is narrowed to size_t below.
    if (length > kBank2BufferSize) {
        throw ProjectError(MessageText(build_message::kImageTooLong,
                                       {std::to_string(length), std::to_string(kBank2BufferSize)}));
    }
    set_bank2_address(record, kBank2Address);

    // The image is written into a buffer of exactly its length; the serializer still checks
    // every write against the highest offset of bank 2.
    BankImages images;
    images.bank2.resize(static_cast<std::size_t>(length));
    // A mismatch is an internal fault, not a fault of the project files, so it is a logic_error
    // rather than a ProjectError.
    if (Serialize_MQTT(mqtt, kBank2Address, 0, images.bank2, kBank2HighestOffset) != length) {
        throw std::logic_error("MQTT image: the serializer and the address assignment disagree");
    }
    // Sealing stores the checksum of the bytes before its offset, so it must follow every other
    // store, set_bank2_address included.
    const std::size_t bank1_length = Seal_Config_Record(record);
    images.bank1.assign(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(bank1_length));
    return images;
}

BankImages Build_Banks(const fs::path& pargen_file, const fs::path& topic_file) {
    pugi::xml_document pargen;
    pugi::xml_document topics;
    // Both files are parsed before any reading starts, so a broken topic file stops the build
    // before anything is built.
    const bool has_pargen = load_project_file(pargen, pargen_file);
    const bool has_topics = load_project_file(topics, topic_file);
    return Build_Banks(has_pargen ? &pargen : nullptr, path_to_utf8(pargen_file),
                       has_topics ? &topics : nullptr, path_to_utf8(topic_file));
}

fs::path bank1_path(const fs::path& project_folder) { return project_files(project_folder).bank1; }
fs::path bank2_path(const fs::path& project_folder) { return project_files(project_folder).bank2; }

void Save_Banks(const BankImages& images, const fs::path& project_folder, const CommitStepHook& step_hook) {
    // Both banks hold the passwords and the TLS client key of the settings.
    StagedFileSet files(NewFileAccess::OwnerOnly, step_hook);
    files.stage(bank1_path(project_folder), as_bytes(images.bank1));
    files.stage(bank2_path(project_folder), as_bytes(images.bank2));
    // Neither bank file is replaced until this commit.
    files.commit();
}

}  // namespace tessera
