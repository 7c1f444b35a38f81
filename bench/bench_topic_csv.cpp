// Reading a CSV file for the topic tables grows in step with its size, however many columns
// its lines have: a header of Topic and N-1 nameless columns, then four rows of N fields each
// (the shape that once took time growing with the square of N). Target: linear (the
// complexity Google Benchmark fits is O(N)); 100 000 columns well under a second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "mqtt_topics/topic_csv_import.h"

namespace {

using namespace tessera;

std::string many_columns(std::size_t columns) {
    std::string file = "Topic" + std::string(columns - 1, ',') + "\n";
    for (int row = 0; row < 4; ++row) {
        file += "plant/" + std::to_string(row);
        for (std::size_t c = 1; c < columns; ++c) file += ",x";
        file += "\n";
    }
    return file;
}

void BM_ImportCsvWithManyColumns(benchmark::State& bench) {
    const std::string file = many_columns(static_cast<std::size_t>(bench.range(0)));
    for (auto _ : bench) {
        const TopicCsvRead read = import_topic_csv(file, TopicTableKind::Publish);
        if (read.ok()) std::abort();  // far more columns than a table has
        benchmark::DoNotOptimize(read.errors.size());
    }
    bench.SetComplexityN(bench.range(0));
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * file.size()));
}
BENCHMARK(BM_ImportCsvWithManyColumns)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A full table of 1024 rows with every column filled, as an export writes it.
void BM_ImportFullTable(benchmark::State& bench) {
    TopicTable table(TopicTableKind::Publish);
    for (int r = 0; r < 1024; ++r) {
        TopicRow row = table.empty_row();
        for (std::size_t c = 0; c < row.size(); ++c) row[c] = "field " + std::to_string(c);
        row[publish_column::Topic] = "plant/line1/sensor/" + std::to_string(r);
        row[publish_column::DataType] = "Float";
        row[publish_column::Dimension] = "4";
        row[publish_column::Position] = std::to_string(r % 1436);
        row[publish_column::Template] = "{\"value\":$VALUE$,\"time\":\"$TIME$\"}";
        row[publish_column::OnTimer] = "N";
        table.append_row(std::move(row));
    }
    const std::string file = topic_csv_text(table);
    for (auto _ : bench) {
        const TopicCsvRead read = import_topic_csv(file, TopicTableKind::Publish);
        if (!read.ok()) std::abort();
        benchmark::DoNotOptimize(read.table.row_count());
    }
}
BENCHMARK(BM_ImportFullTable)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
