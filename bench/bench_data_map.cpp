// The data map of two full tables (2 x 1024 rows), as the topic editor's map window redraws it
// on every edit and cfg2093 map prints it. Target: under 5 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "lang/message_table.h"
#include "data_map_tables.h"
#include "mqtt_topics/data_map.h"

namespace {

using tessera::TopicTable;
using tessera::TopicTableKind;
using tessera::bench::data_map_tables;

void BM_DataMapOfFullTables(benchmark::State& state) {
    const tessera::TopicTables tables = data_map_tables();
    for (auto _ : state) benchmark::DoNotOptimize(tessera::build_data_map(tables, tessera::ExchangedBytes{}));
}
BENCHMARK(BM_DataMapOfFullTables)->Unit(benchmark::kMicrosecond);

// The map and its findings in words, as the window's warning list shows them.
void BM_DataMapWithTexts(benchmark::State& state) {
    const tessera::TopicTables tables = data_map_tables();
    tessera::MessageTable messages;
    messages.Default_Messages();
    for (auto _ : state) {
        const tessera::DataMap map = tessera::build_data_map(tables, tessera::ExchangedBytes{});
        for (const tessera::MessageText& line : tessera::data_map_warnings(map)) {
            benchmark::DoNotOptimize(messages.text(line));
        }
        for (const tessera::MessageText& line : tessera::data_map_notes(map)) benchmark::DoNotOptimize(messages.text(line));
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
