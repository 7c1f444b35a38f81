#pragma once

// Two full topic tables (2 x 1024 rows) for the data map benchmarks: rows of 1 to 8 bytes
// packed one after another, every 16th also on the bytes of the row before it (a subscribe
// overlap), and the last eight rows placed at byte 1436, so the 8-byte ones among them run
// past the 1440-byte area. Every kind of finding is there, as in a table being edited.
#include <string>

#include "mqtt_topics/topic_table.h"

namespace tessera::bench {

inline TopicTable data_map_table(TopicTableKind kind) {
    TopicTable table(kind);
    const std::size_t data_type = *table.column_of("DataType");
    const std::size_t position = *table.column_of("Position");
    const std::size_t dimension = *table.column_of("Dimension");
    int next = 0;
    for (std::size_t r = 0; r < kMaxTopicRows; ++r) {
        TopicRow row = table.empty_row();
        const int size = 1 << (r % 4);
        row[kTopicColumn] = "plant/line" + std::to_string(r % 7) + "/tag" + std::to_string(r);
        row[data_type] = "Int";
        row[dimension] = std::to_string(size);
        if (r + 8 >= kMaxTopicRows) {
            row[position] = "1436";
        } else {
            row[position] = std::to_string(r % 16 == 15 ? next - 2 : next);
            next += r % 16 == 15 ? 0 : size;
            if (next > 1400) next = 0;
        }
        table.append_row(std::move(row));
    }
    return table;
}

inline TopicTables data_map_tables() {
    TopicTables tables;
    tables.publish = data_map_table(TopicTableKind::Publish);
    tables.subscribe = data_map_table(TopicTableKind::Subscribe);
    return tables;
}

}  // namespace tessera::bench
