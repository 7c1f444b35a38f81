#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "messages/message_text.h"
#include "mqtt_topics/data_map.h"

namespace tessera {

// The data map of a project folder, from its MQTT_Set_Topic.xml (read as the topic editor
// reads it) and the EtherNet/IP sizes of its ParGen.xml (read as the settings dialog reads
// it; a project without ParGen.xml exchanges the new-project sizes).
struct ProjectDataMap {
    DataMap map;
    std::vector<MessageText> problems;  // the topic file's load problems
};

// Throws ProjectError when ParGen.xml exists but cannot be read.
ProjectDataMap load_project_data_map(const std::filesystem::path& project_folder);

// For cfg2093 check: writes the topic file's problems and the map's warnings (English texts)
// as "warning: ..." lines and returns how many it wrote. Never throws for the project's files:
// a file that cannot be read is itself a warning line.
std::size_t write_data_map_warnings(const std::filesystem::path& project_folder, std::ostream& out);

// How many warnings the map lists (data_map_warnings, whatever kinds it holds): the count the
// topic editor shows in its button panel and the update dialog before Execute.
std::size_t data_map_warning_count(const DataMap& map);
// The count of a project folder's map; 0 when its files cannot be read (the update's own steps
// report those).
std::size_t project_data_map_warning_count(const std::filesystem::path& project_folder);

}  // namespace tessera
