// The rate at which the watcher's table takes messages for two full tables (2 x 1024 rows),
// as its network thread feeds it: the converter may send 10 000 messages a second. Target:
// well over 100 000 messages a second, with the memory kept per row fixed however many arrive.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "broker/watch_table.h"
#include "broker/watch_view.h"
#include "lang/message_table.h"

namespace {

using namespace tessera;
using namespace tessera::broker;

TopicTables full_tables() {
    TopicTables tables;
    for (int i = 0; i < 1024; ++i) {
        TopicRow row(publish_column::Count);
        row[publish_column::Topic] = "plant/line1/press3/out/" + std::to_string(i);
        row[publish_column::Template] = "{\"v\":$VALUE$,\"t\":\"$DATE$\"}";
        row[publish_column::QoS] = "1";
        row[publish_column::OnTimer] = "Y";
        row[publish_column::Time] = "1000";
        tables.publish.append_row(row);
    }
    for (int i = 0; i < 1024; ++i) {
        TopicRow row(subscribe_column::Count);
        // Every 64th row a filter, which is matched by scanning.
        row[subscribe_column::Topic] = i % 64 == 0 ? "plant/line1/press3/in/" + std::to_string(i) + "/+"
                                                   : "plant/line1/press3/in/" + std::to_string(i);
        row[subscribe_column::Template] = "$VALUE$";
        row[subscribe_column::QoS] = "2";
        tables.subscribe.append_row(row);
    }
    return tables;
}

long resident_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

void BM_WatchTableRecord(benchmark::State& state) {
    WatchTable table(watch_rows(full_tables()));
    std::vector<std::string> topics;
    for (int i = 0; i < 1024; ++i) topics.push_back("plant/line1/press3/out/" + std::to_string(i));
    for (int i = 0; i < 1024; ++i) topics.push_back("plant/line1/press3/in/" + std::to_string(i));
    topics.push_back("plant/line1/press3/oops");  // a topic no row names
    const std::string payload = "{\"v\":1234,\"t\":\"2026-12-13T09:00:00\"}";
    const long before = resident_kb();
    std::size_t next = 0;
    auto now = std::chrono::steady_clock::now();
    for (auto _ : state) {
        WatchMessage m;
        m.topic = topics[next];
        m.payload = payload;
        m.qos = 1;
        m.received = now;
        now += std::chrono::microseconds(100);
        table.record(m, MessageSource::Rows);
        next = (next + 1) % topics.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["rss_growth_kb"] = static_cast<double>(resident_kb() - before);
}
BENCHMARK(BM_WatchTableRecord);

// A table whose every row has seen a few messages, and a few topics no row names.
WatchTable busy_table() {
    WatchTable table(watch_rows(full_tables()));
    auto now = std::chrono::steady_clock::now();
    for (int round = 0; round < 8; ++round) {
        for (const WatchRow& row : std::vector<WatchRow>(table.rows())) {
            WatchMessage m;
            const std::string topic =
                row.wildcard ? row.topic.substr(0, row.topic.size() - 1) + "x" : row.topic;
            const std::string payload = "{\"v\":" + std::to_string(round) + ",\"t\":\"2026-12-13T09:00:00\"}";
            m.topic = topic;
            m.payload = payload;
            m.received = now;
            m.at = std::chrono::system_clock::now();
            table.record(m, MessageSource::Rows);
        }
        now += std::chrono::milliseconds(1000);
    }
    return table;
}

// What the watch window does under the session's lock at each redraw (at most ten a second):
// every line's texts and verdicts for two full tables. The network thread waits meanwhile, so
// target: a few milliseconds, far below the 100 ms between redraws.
void BM_WatchWindowLines(benchmark::State& state) {
    const WatchTable table = busy_table();
    MessageTable messages;
    messages.Default_Messages();
    for (auto _ : state) {
        // As the window shows them: every cell in the reader's language.
        std::vector<std::string> cells;
        for (const WatchLine& line : watch_lines(table)) {
            for (const tessera::MessageText& cell : line.cells) cells.push_back(messages.text(cell));
        }
        for (const UnmatchedLine& line : unmatched_lines(table)) {
            for (const tessera::MessageText& cell : line.cells) cells.push_back(messages.text(cell));
        }
        benchmark::DoNotOptimize(cells.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(table.rows().size()));
}
BENCHMARK(BM_WatchWindowLines)->Unit(benchmark::kMillisecond);

// The export of a full message log (the 12 MB kept) as CSV, also made under the lock.
void BM_WatchLogExport(benchmark::State& state) {
    const WatchTable table = busy_table();
    WatchLog log;
    const auto at = std::chrono::system_clock::now();
    const std::string payload = "{\"v\":1234,\"t\":\"2026-12-13T09:00:00\"}";
    for (std::size_t i = 0; log.dropped() == 0; ++i) {
        log.add(at, table.rows()[i % table.rows().size()].topic, payload, 1, false);
    }
    MessageTable messages;
    messages.Default_Messages();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string csv = watch_log_csv(table, log, messages.show());
        bytes = csv.size();
        benchmark::DoNotOptimize(csv.data());
    }
    state.counters["messages"] = static_cast<double>(log.messages().size());
    state.counters["csv_mb"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_WatchLogExport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
