// Opening Step 2 as a user waits for it: the settings dialog shown over a project whose
// ParGen.xml holds three 8 KB certificate and key texts (load, layout pass, first paint).
// Target: under 50 ms. Beside it the dialog's creation at start-up and the layout pass alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include <cstdlib>
#include <string>

#include "../bench_fixtures.h"
#include "app/app_state.h"
#include "app/project_store.h"
#include "app/startup.h"
#include "broker/gui/settings_dialog_tools.h"
#include "common/prompter.h"
#include "offscreen_main.h"
#include "pargen/gui/par_gen_dialog.h"
#include "pargen/pargen_file.h"

namespace {

class SilentPrompter final : public tessera::Prompter {
public:
    void error(const std::string&) override { std::abort(); }  // the file must load cleanly
    void warning(const std::string&) override {}
    bool question(const std::string&) override { return false; }
};

// A program folder with a project whose settings use every panel, TLS with both
// authentications and three certificate-sized texts.
struct Project {
    tessera::bench::ScratchFolder folder;
    tessera::AppState state;

    Project() {
        tessera::Form_Create(state, folder.path());
        tessera::create_new_project(state, "Line 1");
        tessera::TParGenSettings s;
        s.set_text("Select_Device", "1");
        s.set_text("MQTT_WillFlag", "1");
        s.set_text("MQTT_PublishTopicConnection", "1");
        s.set_text("TLS_Enable", "1");
        s.set_text("TLS_En_Server_Auth", "1");
        s.set_text("TLS_En_Client_Auth", "1");
        s.set_text("TLS_Server_Auth_Certificate", tessera::bench::certificate('S'));
        s.set_text("TLS_Client_Auth_Certificate", tessera::bench::certificate('C'));
        s.set_text("TLS_Client_Auth_Key", tessera::bench::certificate('K'));
        s.set_text("NTP_Poll_Time", "3600");
        tessera::save_pargen_file(state.ParGen_File, s);
    }
};

void BM_ShowParGenDialog(benchmark::State& bench) {
    Project project;
    SilentPrompter prompter;
    tessera::TFParGen dialog(project.state, prompter);
    tessera::attach_to_settings_dialog(dialog, project.state, prompter);
    tessera::bench::time_showing(bench, dialog, true);
    if (dialog.values().text("TLS_Client_Auth_Key").size() < 8000) std::abort();
}
BENCHMARK(BM_ShowParGenDialog)->Unit(benchmark::kMillisecond);

// The dialog is created once at start-up, before the main window shows.
void BM_CreateParGenDialog(benchmark::State& bench) {
    Project project;
    SilentPrompter prompter;
    for (auto _ : bench) {
        tessera::TFParGen dialog(project.state, prompter);
        tessera::attach_to_settings_dialog(dialog, project.state, prompter);
    tessera::attach_to_settings_dialog(dialog, project.state, prompter);
        benchmark::DoNotOptimize(dialog.layout_passes());
    }
}
BENCHMARK(BM_CreateParGenDialog)->Unit(benchmark::kMillisecond);

void BM_LayoutPass(benchmark::State& bench) {
    Project project;
    SilentPrompter prompter;
    tessera::TFParGen dialog(project.state, prompter);
    tessera::attach_to_settings_dialog(dialog, project.state, prompter);
    dialog.show();
    QApplication::processEvents();
    for (auto _ : bench) {
        dialog.Move_GroupBoxs();
        benchmark::DoNotOptimize(dialog.layout_passes());
    }
    dialog.hide();
}
BENCHMARK(BM_LayoutPass)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return tessera::bench::run_offscreen_benchmarks(argc, argv); }
