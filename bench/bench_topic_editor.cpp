// The topic editor's work without widgets on two full tables (1024 valid rows each, every
// field filled): opening (the file read into both grids) and OK (the checks, then the save);
// undo and redo of a CSV import of 1024 full rows.
// Targets: opening 2 x 1024 full rows under 50 ms; checks + save under 20 ms; undo of a
// 1024-row import under 20 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_fixtures.h"
#include "common/prompter.h"
#include "mqtt_topics/topic_editor.h"
#include "mqtt_topics/topic_file.h"

namespace {

using namespace tessera;

class NoQuestions final : public MessagePrompter {
public:
    void error(const MessageText&) override { std::abort(); }  // every row must pass
    void warning(const MessageText&) override {}
    bool question(const MessageText&) override { std::abort(); }
    bool question_default_no(const MessageText&) override { std::abort(); }
};

TopicTables full_tables() {
    TopicTables t;
    for (int r = 0; r < 1024; ++r) {
        const std::string n = std::to_string(r);
        TopicRow p(publish_column::Count);
        for (std::size_t c = 0; c < p.size(); ++c) p[c] = "publish field " + std::to_string(c) + " of row " + n;
        p[publish_column::Topic] = "plant/line1/machine/sensor/" + n;
        p[publish_column::Retained] = "Y";
        p[publish_column::QoS] = "1";
        p[publish_column::DataType] = "Float";
        p[publish_column::Dimension] = "4";
        p[publish_column::Position] = std::to_string(r % 1436);
        p[publish_column::Template] = "{\"time\":\"$TIME$\",\"value\":$VALUE$,\"desc\":\"$DESC$\"}";
        p[publish_column::OnChange] = "Y";
        p[publish_column::OnCMD] = "N";
        p[publish_column::OnTimer] = "Y";
        p[publish_column::Time] = "1000";
        t.publish.append_row(p);
        TopicRow s(subscribe_column::Count);
        for (std::size_t c = 0; c < s.size(); ++c) s[c] = "subscribe field " + std::to_string(c) + " of row " + n;
        s[subscribe_column::Topic] = "plant/line1/machine/setpoint/" + n;
        s[subscribe_column::QoS] = "2";
        s[subscribe_column::DataType] = "Int";
        s[subscribe_column::Dimension] = "2";
        s[subscribe_column::Position] = std::to_string(r % 1438);
        s[subscribe_column::Template] = "{\"value\":$VALUE$}";
        t.subscribe.append_row(s);
    }
    return t;
}

// A saved file of two full tables, and the editor with it open.
struct FullTablesEditor {
    bench::ScratchFolder folder;
    std::filesystem::path file = folder.path() / "MQTT_Set_Topic.xml";
    TopicEditor editor;
    NoQuestions prompter;

    FullTablesEditor() {
        save_topic_file(file, full_tables());
        if (!editor.open(file).empty()) std::abort();
    }
};

void BM_OpenFullTables(benchmark::State& bench) {
    FullTablesEditor setup;
    for (auto _ : bench) {
        if (!setup.editor.open(setup.file).empty()) std::abort();
        benchmark::DoNotOptimize(setup.editor.grid(TopicTableKind::Subscribe).cell(1024, 1));
    }
}
BENCHMARK(BM_OpenFullTables)->Unit(benchmark::kMillisecond);

void BM_CheckAndSaveFullTables(benchmark::State& bench) {
    FullTablesEditor setup;
    for (auto _ : bench) {
        if (!setup.editor.confirm(setup.prompter)) std::abort();
        if (!setup.editor.save(setup.file, setup.prompter)) std::abort();
    }
}
BENCHMARK(BM_CheckAndSaveFullTables)->Unit(benchmark::kMillisecond);

// The checks alone: the save's share is mostly the flush to disk of the atomic write.
void BM_CheckFullTables(benchmark::State& bench) {
    FullTablesEditor setup;
    for (auto _ : bench) {
        if (!setup.editor.confirm(setup.prompter)) std::abort();
    }
}
BENCHMARK(BM_CheckFullTables)->Unit(benchmark::kMillisecond);

// 1024 full rows that differ from those of the opened file in every row.
TopicTable imported_table() {
    TopicTable imported(TopicTableKind::Publish);
    const TopicTables full = full_tables();
    for (std::size_t r = 0; r < full.publish.row_count(); ++r) {
        TopicRow row = full.publish.row(r);
        row[publish_column::Mnemonic] = "imported " + std::to_string(r);
        imported.append_row(row);
    }
    return imported;
}

// An import of 1024 full rows over a full grid, then its undo and redo: each one step.
void BM_ImportThenUndoAndRedo(benchmark::State& bench) {
    FullTablesEditor setup;
    const TopicTable imported = imported_table();
    setup.editor.import_table(TopicTableKind::Publish, imported);
    for (auto _ : bench) {
        if (!setup.editor.undo() || !setup.editor.redo()) std::abort();
        benchmark::DoNotOptimize(setup.editor.grid(TopicTableKind::Publish).cell(1024, 1));
    }
}
BENCHMARK(BM_ImportThenUndoAndRedo)->Unit(benchmark::kMillisecond);

// The import itself, kept as one step of undo (both states of the grid copied).
void BM_ImportAsAStepOfUndo(benchmark::State& bench) {
    FullTablesEditor setup;
    const TopicTable imported = imported_table();
    for (auto _ : bench) {
        setup.editor.import_table(TopicTableKind::Publish, imported);
        if (!setup.editor.undo()) std::abort();
    }
}
BENCHMARK(BM_ImportAsAStepOfUndo)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
