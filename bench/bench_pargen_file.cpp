// Loading and saving ParGen.xml with three 8 KB certificates, as the settings dialog does on
// every showing and on OK. Target: under 1 ms each. The in-memory variants separate parsing
// and serialising from the file system (the save includes the flush to disk).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "pargen/pargen_file.h"

namespace fs = std::filesystem;

namespace {

std::string certificate(char fill) {
    std::string pem = "-----BEGIN CERTIFICATE-----\r\n";
    while (pem.size() < 8 * 1024 - 64) pem += std::string(64, fill) + "\r\n";
    return pem + "-----END CERTIFICATE-----\r\n";
}

tessera::TParGenSettings settings_with_certificates() {
    tessera::TParGenSettings s = tessera::TParGenSettings::new_project();
    s.set_text("TLS_Enable", "1");
    s.set_text("TLS_Server_Auth_Certificate", certificate('A'));
    s.set_text("TLS_Client_Auth_Certificate", certificate('B'));
    s.set_text("TLS_Client_Auth_Key", certificate('C'));
    s.set_text("TLS_Client_Auth_Key_Password", "p<a&ss");
    s.set_text("NTP_Poll_Time", "3600");
    return s;
}

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "tessera-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    fs::path file() const { return path_ / "ParGen.xml"; }

private:
    fs::path path_;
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

}  // namespace

BENCHMARK_MAIN();
