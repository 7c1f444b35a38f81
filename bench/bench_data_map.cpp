// The data map of two full tables (2 x 1024 rows), as the topic editor's map window redraws it
// on every edit and cfg2093 map prints it. Target: under 5 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "lang/message_table.h"
#include "mqtt_topics/data_map.h"

namespace {

using tessera::TopicTable;
using tessera::TopicTableKind;

// Rows of 1 to 8 bytes packed one after another; every 16th row also covers the bytes of the
// row before it, and the positions run past the 1440-byte area near the end.
TopicTable full_table(TopicTableKind kind) {
    TopicTable table(kind);
    const std::size_t data_type = *table.column_of("DataType");
    const std::size_t position = *table.column_of("Position");
    const std::size_t dimension = *table.column_of("Dimension");
    int next = 0;
    for (std::size_t r = 0; r < tessera::kMaxTopicRows; ++r) {
        tessera::TopicRow row = table.empty_row();
        const int size = 1 << (r % 4);
        row[tessera::kTopicColumn] = "plant/line" + std::to_string(r % 7) + "/tag" + std::to_string(r);
        row[data_type] = "Int";
        row[dimension] = std::to_string(size);
        row[position] = std::to_string(r % 16 == 15 ? next - 2 : next);
        next += r % 16 == 15 ? 0 : size;
        if (next > 1400) next = 0;
        table.append_row(std::move(row));
    }
    return table;
}

tessera::TopicTables full_tables() {
    tessera::TopicTables tables;
    tables.publish = full_table(TopicTableKind::Publish);
    tables.subscribe = full_table(TopicTableKind::Subscribe);
    return tables;
}

void BM_DataMapOfFullTables(benchmark::State& state) {
    const tessera::TopicTables tables = full_tables();
    for (auto _ : state) benchmark::DoNotOptimize(tessera::build_data_map(tables, {496, 496}));
}
BENCHMARK(BM_DataMapOfFullTables)->Unit(benchmark::kMicrosecond);

// The map and its findings in words, as the window's warning list shows them.
void BM_DataMapWithTexts(benchmark::State& state) {
    const tessera::TopicTables tables = full_tables();
    tessera::MessageTable messages;
    messages.Default_Messages();
    for (auto _ : state) {
        const tessera::DataMap map = tessera::build_data_map(tables, {496, 496});
        benchmark::DoNotOptimize(tessera::data_map_warnings(map, messages));
        benchmark::DoNotOptimize(tessera::data_map_notes(map, messages));
    }
}
BENCHMARK(BM_DataMapWithTexts)->Unit(benchmark::kMicrosecond);

// The worst case: 1024 subscribe rows on the same bytes, 523776 overlapping pairs.
void BM_DataMapAllRowsOverlapping(benchmark::State& state) {
    TopicTable table(TopicTableKind::Subscribe);
    for (std::size_t r = 0; r < tessera::kMaxTopicRows; ++r) {
        tessera::TopicRow row = table.empty_row();
        row[tessera::kTopicColumn] = "t" + std::to_string(r);
        row[*table.column_of("Position")] = "0";
        row[*table.column_of("Dimension")] = "4";
        table.append_row(std::move(row));
    }
    for (auto _ : state) benchmark::DoNotOptimize(tessera::map_topic_table(table, 496));
}
BENCHMARK(BM_DataMapAllRowsOverlapping)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
