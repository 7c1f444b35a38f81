// Build_Banks on a maximal project against parsing the same two files alone. Target: the
// build takes at most 1.5 times the parse.
//
// Maximal: 1024 publish and 1024 subscribe rows with 200-character topics and templates, and
// three 8 KB certificates. Its MQTT image would be about 1 MB, more than bank 2 holds, so the
// build reads, converts and places everything and then stops with the size message; the
// serializer does not run. Fitting: the same with 90-character topics and templates, the
// largest such project whose image fits (about 500 KB); this build runs to the end.
//
// Measured (CPU time, medians of three rounds on a loaded 2-core machine, fitting project):
// parse 0.64-0.81 ms, build 1.37-1.67 ms (build/parse about 2.1). Reading attributes in
// the order the editor writes them saves about a quarter of the build (2.1-3.6 ms without
// it), so it stays; a hand-written SIMD scan of topic texts saved under a tenth and was
// replaced by the plain UTF-8 check and line-break search.
//
// With TESSERA_BENCH_PROJECT_DIR set, both projects are also written there (as "maximal" and
// "fitting") for measuring `cfg2093 build` with /usr/bin/time -v.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/project_error.h"
#include "common/project_files.h"
#include "common/xml.h"
#include "bench_fixtures.h"
#include "image/build_banks.h"
#include "mqtt_topics/topic_file.h"
#include "pargen/pargen_file.h"

namespace fs = std::filesystem;

namespace {

std::string text_of_length(const std::string& stem, std::size_t row, std::size_t length) {
    std::string text = stem + std::to_string(row) + "/";
    while (text.size() < length) text += static_cast<char>('a' + text.size() % 26);
    text.resize(length);
    return text;
}

void write_project(const fs::path& folder, std::size_t text_length) {
    const tessera::ProjectFiles files = tessera::project_files(folder);
    fs::create_directories(files.bin);
    tessera::TParGenSettings s = tessera::bench::settings_with_certificates();
    s.set_text("MQTT_Server_URL", "broker.example.net");
    s.set_text("MQTT_Client_ID", "gateway-2093");
    s.set_text("NTP_Server_URL", "pool.ntp.org");
    tessera::save_pargen_file(files.pargen, s);

    tessera::TopicTables tables;
    for (std::size_t r = 0; r < tessera::kMaxTopicRows; ++r) {
        tessera::TopicRow p = tables.publish.empty_row();
        namespace pc = tessera::publish_column;
        p[pc::Topic] = text_of_length("plant/line/", r, text_length);
        p[pc::Retained] = "N";
        p[pc::QoS] = "1";
        p[pc::DataType] = "Int";
        p[pc::Dimension] = "2";
        p[pc::Position] = std::to_string(r % 1440);
        p[pc::Template] = "$VALUE$" + text_of_length("{\"v\":", r, text_length - 7);
        p[pc::OnChange] = "Y";
        p[pc::OnCMD] = "N";
        p[pc::OnTimer] = "Y";
        p[pc::Time] = "1000";
        p[pc::Mnemonic] = "Publish row " + std::to_string(r + 1);
        tables.publish.append_row(p);

        tessera::TopicRow s = tables.subscribe.empty_row();
        namespace sc = tessera::subscribe_column;
        s[sc::Topic] = text_of_length("plant/set/", r, text_length);
        s[sc::QoS] = "0";
        s[sc::DataType] = "Float";
        s[sc::Dimension] = "4";
        s[sc::Position] = std::to_string(r % 1440);
        s[sc::Template] = "$VALUE$" + text_of_length("{\"s\":", r, text_length - 7);
        s[sc::Mnemonic] = "Subscribe row " + std::to_string(r + 1);
        tables.subscribe.append_row(s);
    }
    tessera::save_topic_file(files.topics, tables);
}

class ScratchProject : public tessera::bench::ScratchFolder {
public:
    explicit ScratchProject(std::size_t text_length) { write_project(path(), text_length); }
    fs::path pargen() const { return tessera::project_files(path()).pargen; }
    fs::path topics() const { return tessera::project_files(path()).topics; }
    std::int64_t bytes() const {
        return static_cast<std::int64_t>(fs::file_size(pargen()) + fs::file_size(topics()));
    }
};

constexpr std::size_t kMaximal = 200;
constexpr std::size_t kFitting = 90;

void BM_ParseOnly(benchmark::State& state) {
    const ScratchProject project(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document pargen;
        pugi::xml_document topics;
        if (tessera::xml::load_file(pargen, project.pargen()) || tessera::xml::load_file(topics, project.topics())) {
            state.SkipWithError("unreadable project");
            return;
        }
        benchmark::DoNotOptimize(pargen.first_child());
        benchmark::DoNotOptimize(topics.first_child());
    }
    state.SetBytesProcessed(state.iterations() * project.bytes());
}
BENCHMARK(BM_ParseOnly)->Arg(kMaximal)->Arg(kFitting)->Unit(benchmark::kMillisecond);

void BM_BuildBanks(benchmark::State& state) {
    const ScratchProject project(static_cast<std::size_t>(state.range(0)));
    std::size_t bank2 = 0;
    bool stopped = false;
    for (auto _ : state) {
        try {
            const tessera::BankImages images = tessera::Build_Banks(project.pargen(), project.topics());
            bank2 = images.bank2.size();
        } catch (const tessera::ProjectError&) {
            stopped = true;  // the maximal project does not fit bank 2
        }
    }
    state.SetBytesProcessed(state.iterations() * project.bytes());
    state.counters["bank2_bytes"] = static_cast<double>(bank2);
    state.counters["stopped_too_large"] = stopped ? 1 : 0;
}
BENCHMARK(BM_BuildBanks)->Arg(kMaximal)->Arg(kFitting)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (const char* dir = std::getenv("TESSERA_BENCH_PROJECT_DIR")) {
        write_project(fs::path(dir) / "maximal", kMaximal);
        write_project(fs::path(dir) / "fitting", kFitting);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
