// The Data Map window redrawn for two full tables (2 x 1024 rows), as after every edit in the
// topic editor: the map computed, the findings listed and both bars painted. Target: under
// 50 ms, so the window follows typing without a lag.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <string>

#include "../data_map_tables.h"
#include "lang/message_table.h"
#include "mqtt_topics/data_map.h"
#include "mqtt_topics/gui/data_map_window.h"
#include "offscreen_main.h"

namespace {

using tessera::TopicTableKind;

void BM_RedrawDataMapWindow(benchmark::State& bench) {
    const tessera::TopicTables tables = tessera::bench::data_map_tables();
    tessera::MessageTable messages;
    messages.Default_Messages();
    tessera::gui::DataMapWindow window(messages);
    window.show();
    QApplication::processEvents();
    for (auto _ : bench) {
        window.show_map(tessera::build_data_map(tables, tessera::ExchangedBytes{}));
        window.repaint();
    }
    const tessera::DataMap map = tessera::build_data_map(tables, tessera::ExchangedBytes{});
    if (window.bar(TopicTableKind::Subscribe).segments().size() != map.subscribe.rows.size() ||
        map.subscribe.rows.size() < 1000) {
        std::abort();
    }
}
BENCHMARK(BM_RedrawDataMapWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tessera::bench::run_offscreen_benchmarks(argc, argv); }
