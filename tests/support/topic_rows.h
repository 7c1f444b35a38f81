#pragma once

#include <string>

#include "mqtt_topics/topic_table.h"

namespace tessera::testing {

// A row of `table` for `topic` mapping an Int at byte `position`, `dimension` bytes long, with
// QoS 0; the other columns as a new row has them.
inline TopicRow mapped_row(const TopicTable& table, const std::string& topic, const char* position,
                           const char* dimension) {
    TopicRow row = table.empty_row();
    row[kTopicColumn] = topic;
    row[*table.column_of("QoS")] = "0";
    row[*table.column_of("DataType")] = "Int";
    row[*table.column_of("Position")] = position;
    row[*table.column_of("Dimension")] = dimension;
    return row;
}

}  // namespace tessera::testing
