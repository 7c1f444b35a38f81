#pragma once

#include <string>

#include <pugixml.hpp>

#include "image/mqtt_record.h"

namespace tessera {

// Fills the topic lists of the MQTT record from MQTT_Set_Topic.xml. topic_document is the
// parsed file, or null when the file does not exist (the lists then keep their single empty
// entry). Run after Read_ParGen_MQTT: Mode 0 (no ParGen.xml) keeps only the first subscribe
// row and leaves out data types, lengths and positions.
//
// The rows are read by the topic editor's row reader (read_topic_rows in
// topic_file_structure.h), with TopicRowLimit::AllRows: every row of a table, also beyond the
// 1024 rows of the editor's grids and after a row with a blank topic. The
// build stops with a ProjectError naming the file, the table, the row and the attribute when
// a row lacks Topic or QoS (publish rows also Retained and Mnemonic), when a QoS is not a
// whole number (an empty one included), when a text is not valid UTF-8, or when the file has
// no MQTT_Publish or MQTT_Subscribe element.
//
// Sets Topic_Filter_Count and Publish_Topic_Count; the addresses are left to
// Assign_MQTT_Addresses. The record's texts point into topic_document, which must outlive it.
void Read_MQTT_Topics(TMQTT& record, const pugi::xml_document* topic_document,
                      const std::string& file_name);

}  // namespace tessera
