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

// A publish row with these columns; the others empty.
inline TopicRow publish_row(const std::string& topic, const std::string& template_text, const char* on_timer = "N",
                            const char* time = "", const char* retained = "N", const char* qos = "1") {
    TopicRow row(publish_column::Count);
    row[publish_column::Topic] = topic;
    row[publish_column::Template] = template_text;
    row[publish_column::OnTimer] = on_timer;
    row[publish_column::Time] = time;
    row[publish_column::Retained] = retained;
    row[publish_column::QoS] = qos;
    return row;
}

// A subscribe row with these columns; the others empty.
inline TopicRow subscribe_row(const std::string& topic, const std::string& template_text, const char* qos = "2") {
    TopicRow row(subscribe_column::Count);
    row[subscribe_column::Topic] = topic;
    row[subscribe_column::Template] = template_text;
    row[subscribe_column::QoS] = qos;
    return row;
}

}  // namespace tessera::testing
