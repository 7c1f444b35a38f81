// cfg2093 build PROJECT_DIR... [--jobs N]: builds both device images from the project's ParGen.xml and
// MQTT_Set_Topic.xml, as "Update Device UDP" does, and writes bin/bank1.bin and bin/bank2.bin.
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

#include "command.h"
#include "project_argument.h"
#include "per_folder.h"
#include "common/paths.h"
#include "common/project_error.h"
#include "project/project_banks.h"

namespace tessera::cli {

namespace {

// kFailed also covers usage errors.
constexpr int kBuilt = 0;
constexpr int kFailed = 1;

// One line, whatever the message holds.
std::string one_line(std::string text) {
    // CR and LF become spaces, so a folder argument or message holding line breaks still gives one
    // line on err.
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

// Builds one folder and writes only to err; returns kBuilt or kFailed so run_per_folder can
// combine the statuses of several folders.
int build_one(const std::string& folder_arg, std::ostream& err) {
    const std::filesystem::path folder = project_folder_argument(folder_arg, "build", err);
    std::error_code ec;
    // The error_code overload makes a path that cannot be examined count as missing instead of
    // throwing.
    if (!std::filesystem::is_directory(folder, ec)) {
        err << "cfg2093 build: the project folder \"" << one_line(folder_arg) << "\" does not exist\n";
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

int run_build(const std::vector<std::string>& command_args, std::ostream& out, std::ostream& err) {
    // take_jobs_option works on this copy; since any argument still starting with "--" afterwards
    // is refused, --jobs N must already have been taken out of it.
    std::vector<std::string> args = command_args;
    unsigned jobs = 1;
    if (!take_jobs_option(args, jobs) || args.empty() ||
        std::any_of(args.begin(), args.end(), [](const std::string& a) { return a.rfind("--", 0) == 0; })) {
        err << "Usage: cfg2093 build PROJECT_DIR... [--jobs N]\n";
        return kFailed;
    }
    // The per-folder lambda ignores its out stream, so a successful build prints nothing on
    // standard output.
    return run_per_folder(
        args, jobs, [](const std::string& folder, std::ostream&, std::ostream& e) { return build_one(folder, e); },
        out, err);
}

const CommandRegistration registration{Command{
    "build", "build PROJECT_DIR... [--jobs N]",
    "Builds bin/bank1.bin and bin/bank2.bin from the project's files as Update Device UDP "
    "does (creating bin if missing); exit 0 and no output on success, 1 with one error line; "
    "several folders are built one by one (N at a time with --jobs), each line led by its folder, "
    "then FOLDER: ok or failed, and the exit status is the worst",
    run_build}};

}  // namespace

}  // namespace tessera::cli
