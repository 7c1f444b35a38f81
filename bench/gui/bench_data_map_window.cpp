// The Data Map window redrawn for two full tables (2 x 1024 rows), as after every edit in the
// topic editor: the map computed, the findings listed and both bars painted. Target: under
// 50 ms, so the window follows typing without a lag.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <string>

#include "lang/message_table.h"
#include "mqtt_topics/data_map.h"
#include "mqtt_topics/gui/data_map_window.h"
#include "offscreen_main.h"

namespace {

using tessera::TopicTable;
using tessera::TopicTableKind;

// Rows of 1 to 8 bytes one after another, every 16th on the bytes of the row before it.
TopicTable full_table(TopicTableKind kind) {
    TopicTable table(kind);
    int next = 0;
    for (std::size_t r = 0; r < tessera::kMaxTopicRows; ++r) {
        tessera::TopicRow row = table.empty_row();
        const int size = 1 << (r % 4);
        row[tessera::kTopicColumn] = "plant/line" + std::to_string(r % 7) + "/tag" + std::to_string(r);
        row[*table.column_of("DataType")] = "Int";
        row[*table.column_of("Dimension")] = std::to_string(size);
        row[*table.column_of("Position")] = std::to_string(r % 16 == 15 ? next - 2 : next);
        next += r % 16 == 15 ? 0 : size;
        if (next > 1400) next = 0;
        table.append_row(std::move(row));
    }
    return table;
}

void BM_RedrawDataMapWindow(benchmark::State& bench) {
    tessera::TopicTables tables;
    tables.publish = full_table(TopicTableKind::Publish);
    tables.subscribe = full_table(TopicTableKind::Subscribe);
    tessera::MessageTable messages;
    messages.Default_Messages();
    tessera::gui::DataMapWindow window(messages);
    window.show();
    QApplication::processEvents();
    for (auto _ : bench) {
        window.show_map(tessera::build_data_map(tables, {496, 496}));
        window.repaint();
    }
    const tessera::DataMap map = tessera::build_data_map(tables, {496, 496});
    if (window.bar(TopicTableKind::Subscribe).segments().size() != map.subscribe.rows.size() ||
        map.subscribe.rows.size() < 1000) {
        std::abort();
    }
}
BENCHMARK(BM_RedrawDataMapWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tessera::bench::run_offscreen_benchmarks(argc, argv); }
