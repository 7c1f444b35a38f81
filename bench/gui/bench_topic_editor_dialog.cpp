// Opening the topic editor as a user waits for it: the dialog shown on a project whose two
// tables hold 1024 full rows each (the file read, both grids filled and painted).
// Target: under 150 ms.
#include <benchmark/benchmark.h>


#include <cstdlib>
#include <string>

#include "../bench_fixtures.h"
#include "app/app_state.h"
#include "app/project_store.h"
#include "app/startup.h"
#include "common/prompter.h"
#include "mqtt_topics/gui/mqtt_set_topic_dialog.h"
#include "mqtt_topics/gui/topic_template_dialog.h"
#include "mqtt_topics/topic_file.h"
#include "offscreen_main.h"

namespace {

using namespace tessera;

class SilentPrompter final : public Prompter {
public:
    void error(const std::string&) override { std::abort(); }
    void warning(const std::string&) override { std::abort(); }  // the file must load cleanly
    bool question(const std::string&) override { return false; }
};

void BM_ShowTopicEditorWithFullTables(benchmark::State& bench) {
    bench::ScratchFolder folder;
    AppState state;
    Form_Create(state, folder.path());
    create_new_project(state, "Line 1");
    TopicTables t;
    for (int r = 0; r < 1024; ++r) {
        TopicRow p(publish_column::Count, "publish text of row " + std::to_string(r));
        p[publish_column::Retained] = "Y";
        t.publish.append_row(p);
        t.subscribe.append_row(TopicRow(subscribe_column::Count, "subscribe text of row " + std::to_string(r)));
    }
    save_topic_file(state.Topic_File, t);
    SilentPrompter prompter;
    TFTopicTemplate template_dialog(state);
    TFMQTT_Set_Topic dialog(state, prompter, template_dialog);
    bench::time_showing(bench, dialog, true);
}
BENCHMARK(BM_ShowTopicEditorWithFullTables)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tessera::bench::run_offscreen_benchmarks(argc, argv); }
