// cfg2093 check PROJECT_DIR... [--strict] [--jobs N]: runs the checks the settings dialog runs on OK against
// the project's ParGen.xml, then those of the topic editor against MQTT_Set_Topic.xml (each
// file read as its dialog reads it), then prints the warnings about the data map (with topics
// given twice or refused by a broker) and the TLS material (they fail the check only with
// --strict).
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "project_argument.h"
#include "per_folder.h"
#include "common/paths.h"
#include "common/project_error.h"
#include "lang/message_table.h"
#include "mqtt_topics/project_data_map.h"
#include "mqtt_topics/topic_checks.h"
#include "project/project_settings_check.h"

#if TESSERA_HAS_BROKER_TEST
#include "broker/tls_material.h"
#endif

namespace tessera::cli {

namespace {

constexpr int kChecksPassed = 0;
constexpr int kCheckFailed = 1;
constexpr int kCannotRead = 2;

int check_one(const std::string& folder_arg, bool strict, std::ostream& err) {
    const std::filesystem::path folder = project_folder_argument(folder_arg, "check", err);
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        err << "The project folder \"" << folder_arg << "\" does not exist\n";
        return kCannotRead;
    }
    CheckResult result;
    try {
        result = check_project_settings(folder);
    } catch (const ProjectError& e) {
        err << e.what() << "\n";
        return kCannotRead;
    }
    MessageTable messages;
    messages.Default_Messages();
    bool failed = !result.ok();
    if (failed) err << messages.text(result.text()) << "\n";
    if (!failed) {
        const TopicFileCheck topics = check_project_topics(folder);
        if (topics.status != TopicFileCheck::Status::Passed) err << messages.text(topics.text) << "\n";
        if (topics.status == TopicFileCheck::Status::Unreadable) return kCannotRead;
        failed = topics.status == TopicFileCheck::Status::Failed;
    }
    std::size_t warnings = write_data_map_warnings(folder, err);
#if TESSERA_HAS_BROKER_TEST
    // A build without OpenSSL cannot read the TLS material (its --help says so).
    warnings += broker::write_tls_material_warnings(folder, err);
#endif
    if (failed || (strict && warnings > 0)) return kCheckFailed;
    return kChecksPassed;
}

int run_check(const std::vector<std::string>& command_args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> args = command_args;
    const bool strict = std::erase(args, std::string("--strict")) > 0;
    unsigned jobs = 1;
    if (!take_jobs_option(args, jobs) || args.empty()) {
        err << "Usage: cfg2093 check PROJECT_DIR... [--strict] [--jobs N]\n";
        return kCannotRead;
    }
    return run_per_folder(
        args, jobs, [strict](const std::string& folder, std::ostream&, std::ostream& e) { return check_one(folder, strict, e); },
        out, err);
}

const CommandRegistration registration{Command{
    "check", "check PROJECT_DIR... [--strict] [--jobs N]",
    "Checks the project's communication settings and topic tables as OK in their dialogs does, then "
    "prints the warnings about the data map and the TLS material; exit 0 when they pass, 1 with "
    "the first failing message "
    "(or, with --strict, when there is a warning), 2 when they cannot be read; several folders "
    "are checked one by one (N at a time with --jobs), each line led by its folder, then "
    "FOLDER: ok or failed, and the exit status is the worst",
    run_check, kCannotRead}};

}  // namespace

}  // namespace tessera::cli
