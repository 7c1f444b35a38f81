#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "common/staged_file_set.h"

namespace tessera {

// The two device images of a project: bank 1, the 2048-byte configuration record, and bank 2,
// the MQTT image (its exact length, at most 0x80000 bytes).
struct BankImages {
    std::vector<std::uint8_t> bank1;
    std::vector<std::uint8_t> bank2;
    bool operator==(const BankImages&) const = default;
};

// Builds both images from the project's ParGen.xml and MQTT_Set_Topic.xml; either file may be
// missing (a project without ParGen.xml gives the record defaults and Mode 0; one without the
// topic file one empty row per table). Each file is parsed once. Every build starts from the
// reset records, so the same files always give the same bytes.
//
// The build stops with a ProjectError, whose text names the file (and the table, row and
// attribute or the key where known), when a file exists but cannot be read or is not
// well-formed XML, when a topic row lacks a required attribute or has a QoS that is not a
// whole number, when the topic file lacks a table element, when a text is not valid UTF-8, or
// when the MQTT image would not fit in bank 2 (0x80000 bytes). Nothing is written here.
BankImages Build_Banks(const std::filesystem::path& pargen_file,
                       const std::filesystem::path& topic_file);

// The same build from parsed documents: null for a file that does not exist. The names are
// used in error texts.
BankImages Build_Banks(const pugi::xml_document* pargen, const std::string& pargen_name,
                       const pugi::xml_document* topics, const std::string& topics_name);

// Writes bin/bank1.bin and bin/bank2.bin under the project folder as one StagedFileSet: both
// are staged to temporary files first and committed together, so the device, dump and the
// next build never see a new bank 1 beside a stale bank 2, whatever moment the process dies
// (a commit left unfinished is finished by finish_interrupted_commit of the bin folder, which
// every reader of the banks calls first). New bank files are readable by their owner only;
// replaced ones keep their mode. The bin folder is not created here (the project store creates
// it with the project). Throws ProjectError naming the file when either cannot be written; the
// old files then stay as they were. step_hook: the commit's test seam (see StagedFileSet).
void Save_Banks(const BankImages& images, const std::filesystem::path& project_folder,
                const CommitStepHook& step_hook = {});

// The two image paths below a project folder.
std::filesystem::path bank1_path(const std::filesystem::path& project_folder);
std::filesystem::path bank2_path(const std::filesystem::path& project_folder);

}  // namespace tessera
