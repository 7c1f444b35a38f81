// Loading and saving ParGen.xml with three 8 KB certificates, as the settings dialog does on
// every showing and on OK. Target: under 1 ms each. The in-memory variants separate parsing
// and serialising from the file system (the save includes the flush to disk).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_fixtures.h"
#include "common/xml.h"
#include "image/build_banks.h"
#include "pargen/pargen_file.h"

namespace fs = std::filesystem;

namespace {

using tessera::bench::settings_with_certificates;

class ScratchFolder : public tessera::bench::ScratchFolder {
public:
    fs::path file() const { return path() / "ParGen.xml"; }
};

void BM_LoadParGenFile(benchmark::State& state) {
    ScratchFolder folder;
    tessera::save_pargen_file(folder.file(), settings_with_certificates());
    for (auto _ : state) benchmark::DoNotOptimize(tessera::load_pargen_file(folder.file()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(folder.file())));
}
BENCHMARK(BM_LoadParGenFile)->Unit(benchmark::kMicrosecond);

void BM_SaveParGenFile(benchmark::State& state) {
    ScratchFolder folder;
    const tessera::TParGenSettings settings = settings_with_certificates();
    for (auto _ : state) tessera::save_pargen_file(folder.file(), settings);
}
BENCHMARK(BM_SaveParGenFile)->Unit(benchmark::kMicrosecond);

void BM_ParseParGenText(benchmark::State& state) {
    const std::string text = tessera::pargen_file_text(settings_with_certificates());
    for (auto _ : state) benchmark::DoNotOptimize(tessera::read_pargen_text(text, "ParGen.xml"));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseParGenText)->Unit(benchmark::kMicrosecond);

void BM_SerialiseParGenText(benchmark::State& state) {
    const tessera::TParGenSettings settings = settings_with_certificates();
    for (auto _ : state) benchmark::DoNotOptimize(tessera::pargen_file_text(settings));
}
BENCHMARK(BM_SerialiseParGenText)->Unit(benchmark::kMicrosecond);

// A hostile ParGen.xml: the same element repeated, then every key. Both readers (the settings
// dialog's and the image builder's) look at each element once, so the time grows with the
// number of elements, not with elements times keys: 20 times the elements, about 20 times
// the time.
std::string repeated_elements(std::int64_t count) {
    std::string text = "<Par_Gen>";
    for (std::int64_t i = 0; i < count; ++i) text += "<Unknown_Key>1</Unknown_Key>";
    return text + tessera::pargen_file_text(tessera::TParGenSettings::new_project()).substr(9);
}

void BM_ReadRepeatedElements(benchmark::State& state) {
    const std::string text = repeated_elements(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(tessera::read_pargen_text(text, "ParGen.xml"));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadRepeatedElements)->Arg(100000)->Arg(2000000)->Unit(benchmark::kMillisecond);

void BM_BuildRepeatedElements(benchmark::State& state) {
    const std::string text = repeated_elements(state.range(0));
    for (auto _ : state) {
        pugi::xml_document doc;
        tessera::xml::load_text(doc, text, "ParGen.xml");
        benchmark::DoNotOptimize(tessera::Build_Banks(&doc, "ParGen.xml", nullptr, "MQTT_Set_Topic.xml"));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_BuildRepeatedElements)->Arg(100000)->Arg(2000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
