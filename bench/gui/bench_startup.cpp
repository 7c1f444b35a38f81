// Start-up as a user waits for it: the state, the message table with a full language file
// (5100 lines) and the main window created and shown; and the language file load alone.
// Targets: start-up under 100 ms, language load under 5 ms.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_state.h"
#include "app/startup.h"
#include "common/program_folder_layout.h"
#include "common/prompter.h"
#include "offscreen_main.h"
#include "shell/main_window.h"

namespace fs = std::filesystem;

namespace {

class SilentPrompter final : public tessera::Prompter {
public:
    void error(const std::string&) override {}
    void warning(const std::string&) override {}
    bool question(const std::string&) override { return false; }
};

// A program folder whose LANGUAGE folder holds an English.lng replacing every entry that a
// language file may replace, with a project to restore.
class ProgramFolder {
public:
    ProgramFolder() {
        std::string pattern = (fs::temp_directory_path() / "tessera-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
        const tessera::ProgramFolders folders = tessera::program_folders(path_);
        fs::create_directories(folders.language);
        fs::create_directories(folders.projects / "Line 1" / "bin");
        std::ofstream lng(folders.language / "English.lng", std::ios::binary);
        lng << "[English]\r\n";
        char line[160];
        for (int i = 0; i < 5100; ++i) {
            std::snprintf(line, sizeof line,
                          "STR%04d = Text of entry %d, as long as a typical hint /#/ remark\r\n", i, i);
            lng << line;
        }
        std::ofstream settings(path_ / tessera::program_layout::kSettingsFile, std::ios::binary);
        settings << "<Conf_Settings><lastproj><projectname>Line 1</projectname></lastproj>"
                    "<lastlang><language>English</language></lastlang></Conf_Settings>";
    }
    ~ProgramFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void BM_Startup(benchmark::State& bench) {
    ProgramFolder folder;
    SilentPrompter prompter;
    for (auto _ : bench) {
        tessera::AppState state;
        tessera::Form_Create(state, folder.path());
        tessera::TFTesseraFirmWare window(state, prompter);
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.isVisible());
        window.hide();
    }
}
BENCHMARK(BM_Startup)->Unit(benchmark::kMillisecond);

void BM_LanguageLoad(benchmark::State& bench) {
    ProgramFolder folder;
    tessera::MessageTable table;
    for (auto _ : bench) {
        std::string language = "English";
        tessera::Load_Language(table, tessera::program_folders(folder.path()).language, language);
        benchmark::DoNotOptimize(table[5099]);
    }
    if (table[5099] != "Text of entry 5099, as long as a typical hint") std::abort();
}
BENCHMARK(BM_LanguageLoad)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tessera::bench::run_offscreen_benchmarks(argc, argv); }
