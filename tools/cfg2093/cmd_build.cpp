// cfg2093 build PROJECT_DIR: builds both device images from the project's ParGen.xml and
// MQTT_Set_Topic.xml, as "Update Device UDP" does, and writes bin/bank1.bin and bin/bank2.bin.
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

#include "command.h"
#include "common/paths.h"
#include "common/project_error.h"
#include "project/project_banks.h"

namespace tessera::cli {

namespace {

constexpr int kBuilt = 0;
constexpr int kFailed = 1;

// One line, whatever the message holds.
std::string one_line(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

int run_build(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
    if (args.size() != 1) {
        err << "Usage: cfg2093 build PROJECT_DIR\n";
        return kFailed;
    }
    const std::filesystem::path folder = utf8_to_path(args[0]);
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        err << "cfg2093 build: the project folder \"" << one_line(args[0]) << "\" does not exist\n";
        return kFailed;
    }
    try {
        build_and_save_project_banks(folder);
    } catch (const ProjectError& e) {
        err << "cfg2093 build: " << one_line(e.what()) << "\n";
        return kFailed;
    }
    return kBuilt;
}

const CommandRegistration registration{Command{
    "build", "build PROJECT_DIR",
    "Builds bin/bank1.bin and bin/bank2.bin from the project's files as Update Device UDP "
    "does (creating bin if missing); exit 0 and no output on success, 1 with one error line",
    run_build}};

}  // namespace

}  // namespace tessera::cli
