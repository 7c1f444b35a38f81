#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "messages/message_text.h"
#include "mqtt_topics/topic_table.h"

namespace tessera {

// MQTT_Set_Topic.xml: the root element MQTT_Set_Topic, then the comment "SW_VERSION = 1.003"
// at document level; under the root MQTT_Publish and then MQTT_Subscribe, each with one empty
// `row` element per table row in row order, every attribute of the row always written (empty
// where the field is empty), in column order. UTF-8, no declaration, no indentation. Line
// breaks inside a field survive, since the writer stores them as character references.

// The outcome of loading: the tables read, and the problems met, as messages for the user. A
// load with problems still gives usable tables: empty, or filled as far as the file allowed.
struct TopicFileLoad {
    TopicTables tables;
    std::vector<MessageText> problems;
};

// Reads the file. A file that does not exist gives two empty tables and no problem. Problems:
// a file that cannot be read or is not well-formed XML (both tables empty), a document with no
// element, a missing MQTT_Publish or MQTT_Subscribe element (that table empty), and a table
// of more than 1024 rows (the first 1024 are kept; saving keeps only those).
// Every field is the attribute of its name; a missing attribute gives an empty field. Rows
// are read as the editor's grids take them (TopicRowLimit::GridRows).
TopicFileLoad load_topic_file(const std::filesystem::path& path);
TopicFileLoad load_topic_text(std::string_view xml_text, const std::string& source_name);
TopicFileLoad read_topic_document(const pugi::xml_document& doc, const std::string& source_name);

// Writes the rows that form each table (TopicTable::length()) and nothing after them.
// Throws ProjectError naming the file when it cannot be written; the old file is then intact.
void save_topic_file(const std::filesystem::path& path, const TopicTables& tables);
std::string topic_file_text(const TopicTables& tables);

}  // namespace tessera
