// The change review of two full projects (2 x 1024 topic rows each), as cfg2093 diff compares
// them: every setting, every row matched by topic, a few rows moved, changed, added and
// removed, and the review text. Target: under 20 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "lang/message_table.h"
#include "project/project_diff.h"

namespace {

using tessera::ProjectContent;
using tessera::TopicTable;

// Gives every row a topic unique by prefix and row number, so the diff can match rows by topic;
// positions step by 4 and wrap every 360 rows, e.g. row 361 sits at byte 4.
void fill(TopicTable& table, const char* prefix) {
    for (std::size_t r = 0; r < tessera::kMaxTopicRows; ++r) {
        tessera::TopicRow row = table.empty_row();
        row[tessera::kTopicColumn] = std::string(prefix) + "/machine/" + std::to_string(r);
        row[*table.column_of("QoS")] = "0";
        row[*table.column_of("DataType")] = "Int";
        row[*table.column_of("Dimension")] = "4";
        row[*table.column_of("Position")] = std::to_string(r % 360 * 4);
        row[*table.column_of("Template")] = "{\"value\": $VALUE$, \"row\": " + std::to_string(r) + "}";
        table.append_row(std::move(row));
    }
}

// The second project starts as a copy of the first, then gets two changed settings and, in each
// table, the same row edits, leaving its row count unchanged.
std::pair<ProjectContent, ProjectContent> two_projects() {
    ProjectContent before{tessera::TParGenSettings::new_project(), {}};
    fill(before.topics.publish, "pub");
    fill(before.topics.subscribe, "sub");
    ProjectContent after = before;
    after.settings.set_text("MQTT_Server_URL", "broker.plant");
    after.settings.set_text("MQTT_Password", "changed");
    for (TopicTable* table : {&after.topics.publish, &after.topics.subscribe}) {
        // Sets QoS on rows 0, 50, …, 950 by their original indices, before any row moves.
        for (std::size_t r = 0; r < 1000; r += 50) table->set_cell(r, *table->column_of("QoS"), "1");
        tessera::TopicRow moved = table->row(10);
        // After this erase the later rows shift down by one, so index 900 and the erase at 500
        // (original row 501) count in the shortened table.
        table->erase_row(10);
        table->insert_row(900, moved);
        table->erase_row(500);
        // Copies row 0, which already carries the changed QoS, so the added row differs by its
        // topic alone.
        tessera::TopicRow added = table->row(0);
        added[tessera::kTopicColumn] = "new/topic";
        table->append_row(added);
    }
    return {before, after};
}

void BM_DiffOfFullProjects(benchmark::State& state) {
    const auto [before, after] = two_projects();
    for (auto _ : state) benchmark::DoNotOptimize(tessera::diff_projects(before, after));
}
BENCHMARK(BM_DiffOfFullProjects)->Unit(benchmark::kMillisecond);

void BM_DiffOfFullProjectsWithReviewText(benchmark::State& state) {
    const auto [before, after] = two_projects();
    tessera::MessageTable messages;
    messages.Default_Messages();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            messages.text(tessera::diff_review_text(tessera::diff_projects(before, after))));
    }
}
BENCHMARK(BM_DiffOfFullProjectsWithReviewText)->Unit(benchmark::kMillisecond);

void BM_DiffOfEqualFullProjects(benchmark::State& state) {
    const auto [before, after] = two_projects();
    // Compares a project with itself, so the time is the matching of every setting and row with no
    // findings.
    for (auto _ : state) benchmark::DoNotOptimize(tessera::diff_projects(before, before));
}
BENCHMARK(BM_DiffOfEqualFullProjects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
