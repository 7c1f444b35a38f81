// cfg2093 broker-test PROJECT_DIR [--timeout S] [--exact-client-id] [--publish-connection-message]
// [--json]: connects to the project's MQTT broker as the device would and prints each step.
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "broker/connection_test.h"
#include "broker/report_text.h"
#include "cli_text.h"
#include "command.h"
#include "project_argument.h"
#include "common/paths.h"
#include "common/project_error.h"
#include "common/project_files.h"
#include "lang/message_table.h"
#include "pargen/pargen_file.h"

namespace tessera::cli {

namespace {

// Exit codes of run_broker_test; kCannotRead also covers every usage error from parse_options.
constexpr int kConnected = 0;
constexpr int kStepFailed = 1;
constexpr int kCannotRead = 2;

constexpr const char* kUsage =
    "Usage: cfg2093 broker-test PROJECT_DIR [--timeout S] [--exact-client-id] [--publish-connection-message] [--json]\n";

// The parsed command line: the single project folder, the connection test options handed on
// unchanged, and whether to print JSON.
struct Options {
    std::string project;
    broker::ConnectionTestOptions test;
    bool json = false;
};

// Walks args once, so flags may come before or after the one positional folder. A second
// positional argument, any unknown argument starting with "--", or no folder at all prints the
// usage and fails. --timeout takes the next argument, which must parse as 0.1 to 3600 seconds; a
// missing or bad value fails with its own message.
bool parse_options(const std::vector<std::string>& args, Options& options, std::ostream& err) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--json") {
            options.json = true;
        } else if (a == "--exact-client-id") {
            options.test.exact_client_id = true;
        } else if (a == "--publish-connection-message") {
            options.test.publish_connection_message = true;
        } else if (a == "--timeout") {
            if (i + 1 >= args.size() || !parse_seconds(args[i + 1], 3600, options.test.timeout)) {
                err << "cfg2093 broker-test: --timeout needs a number of seconds from 0.1 to 3600\n";
                return false;
            }
            // Skips the value just taken as the timeout.
            ++i;
        } else if (a.rfind("--", 0) == 0 || !options.project.empty()) {
            err << kUsage;
            return false;
        } else {
            options.project = a;
        }
    }
    if (options.project.empty()) {
        err << kUsage;
        return false;
    }
    return true;
}

int run_broker_test(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options options;
    if (!parse_options(args, options, err)) return kCannotRead;
    // The time limit covers reading the project and its TLS texts too.
    options.test.started = broker::Deadline::Clock::now();
    const std::filesystem::path folder = project_folder_argument(options.project, "broker-test", err);
    std::error_code ec;
    // The error_code overload makes a path that cannot be examined count as a missing folder
    // instead of throwing.
    if (!std::filesystem::is_directory(folder, ec)) {
        err << "The project folder \"" << options.project << "\" does not exist\n";
        return kCannotRead;
    }
    TParGenSettings settings;
    try {
        // Only ProjectError is caught here; its text is printed as it is and the command exits 2.
        settings = load_pargen_file(project_files(folder).pargen);
    } catch (const ProjectError& e) {
        err << e.what() << "\n";
        return kCannotRead;
    }
    // The whole report is printed in the chosen format before the exit status is decided.
    const broker::ConnectionReport report = broker::run_connection_test(settings, options.test);
    if (options.json) {
        out << broker::report_json(report);
    } else {
        MessageTable messages;
        messages.Default_Messages();
        out << broker::report_text(report, messages.show());
    }
    // Exit 0 needs both no failing step and an established connection; a report with no failure
    // that never connected still exits 1.
    return report.failure() == nullptr && report.connected() ? kConnected : kStepFailed;
}

// Registers the command through a namespace-scope object, with its name, usage line, description
// and handler.
const CommandRegistration registration{Command{
    "broker-test",
    "broker-test PROJECT_DIR [--timeout S] [--exact-client-id] [--publish-connection-message] [--json]",
    "Connects to the project's MQTT broker as the device would (client ID with \"-test\" appended unless "
    "--exact-client-id, nothing published unless asked) and prints each step; exit 0 when connected, "
    "1 when a step failed, 2 when the project cannot be read",
    run_broker_test}};

}  // namespace

}  // namespace tessera::cli
