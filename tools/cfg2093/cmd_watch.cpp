// cfg2093 watch PROJECT_DIR --seconds N [--json] [--require-all]: watches the converter on the
// project's broker for N seconds and prints every topic row with what was seen and its verdicts.
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "broker/watch_report.h"
#include "broker/watch_session.h"
#include "cli_text.h"
#include "command.h"
#include "project_argument.h"
#include "common/paths.h"
#include "common/printable_text.h"
#include "common/project_error.h"
#include "common/project_files.h"
#include "lang/message_table.h"
#include "mqtt_topics/topic_file.h"
#include "pargen/pargen_fields.h"
#include "pargen/pargen_file.h"

namespace tessera::cli {

namespace {

// The three exit statuses. kCannotWatch is also passed as the failure status in the registration
// below, so an exception that escapes run_watch ends with 2 as well.
constexpr int kWatched = 0;
constexpr int kRequirementFailed = 1;
constexpr int kCannotWatch = 2;

constexpr const char* kUsage = "Usage: cfg2093 watch PROJECT_DIR --seconds N [--json] [--require-all]\n";

// The parsed command line. duration stays at zero until "--seconds" is read, and parse_options
// fails when it never is.
struct Options {
    std::string project;
    std::chrono::milliseconds duration{0};
    bool json = false;
    bool require_all = false;
};

// The flags may come in any order around the one project argument, and a repeated "--seconds"
// keeps its last value. Any other token starting with "--", or a second positional argument,
// prints the usage and fails.
bool parse_options(const std::vector<std::string>& args, Options& options, std::ostream& err) {
    bool seconds_given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--json") {
            options.json = true;
        } else if (a == "--require-all") {
            options.require_all = true;
        } else if (a == "--seconds") {
            // A "--seconds" at the end of the arguments fails here instead of reading past the
            // end; 86400 is the upper bound handed to parse_seconds.
            if (i + 1 >= args.size() || !parse_seconds(args[i + 1], 86400, options.duration)) {
                err << "cfg2093 watch: --seconds needs a number of seconds from 0.1 to 86400\n";
                return false;
            }
            seconds_given = true;
            // Skips the value just consumed, so it is not taken for the project argument.
            ++i;
        } else if (a.rfind("--", 0) == 0 || !options.project.empty()) {
            err << kUsage;
            return false;
        } else {
            options.project = a;
        }
    }
    if (options.project.empty() || !seconds_given) {
        err << kUsage;
        return false;
    }
    return true;
}

int run_watch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options options;
    if (!parse_options(args, options, err)) return kCannotWatch;
    const std::filesystem::path folder = project_folder_argument(options.project, "watch", err);
    std::error_code ec;
    // This is the error_code overload, so a path that cannot be examined gives false instead of
    // throwing and is reported as not existing.
    if (!std::filesystem::is_directory(folder, ec)) {
        err << "The project folder \"" << printable_text(options.project) << "\" does not exist\n";
        return kCannotWatch;
    }
    TParGenSettings settings;
    TopicFileLoad topics;
    // Only ProjectError is caught here. Any other exception reaches the boundary in main, which
    // prints one line and returns this command's failure status, 2.
    try {
        settings = load_pargen_file(project_files(folder).pargen);
        topics = load_topic_file(project_files(folder).topics);
    } catch (const ProjectError& e) {
        err << e.what() << "\n";
        return kCannotWatch;
    }
    // Every problem in the topic file is printed, and the broker is not contacted at all.
    if (!topics.problems.empty()) {
        for (const MessageText& problem : topics.problems) err << problem.english() << "\n";
        return kCannotWatch;
    }
    std::vector<broker::WatchRow> rows = broker::watch_rows(topics.tables);
    broker::WatchSession session(settings, rows);
    session.start();
    // Not reaching the broker within 15 seconds is fatal. A failed subscription below is only
    // reported, and the watch still runs.
    if (!session.wait_connected(std::chrono::seconds(15))) {
        err << "cfg2093 watch: cannot watch the broker: " << printable_text(session.state_detail()) << "\n";
        return kCannotWatch;
    }
    // The result of wait_subscribed is ignored. With no rows there is nothing to subscribe to, so
    // the wait is skipped.
    if (!rows.empty()) session.wait_subscribed(std::chrono::seconds(10));
    for (const std::string& problem : session.subscription_problems()) {
        err << "cfg2093 watch: cannot subscribe to " << printable_text(problem) << "\n";
    }
    // The watch runs for the time asked; the network thread counts meanwhile.
    std::this_thread::sleep_for(options.duration);
    // The session is stopped before its tables are read, so the counts printed are those at the
    // end of the watch.
    session.stop();

    broker::WatchHeader header{settings.text(pargen::field("MQTT_Server_URL")),
                               settings.text(pargen::field("MQTT_Server_Port")), session.client_id(),
                               session.catch_all_filter()};
    bool all_ok = true;
    // read hands the gathered table to the callback, which both prints it and judges every row.
    // all_ok is captured by reference, so the verdict survives the callback.
    session.read([&](const broker::WatchTable& table) {
        if (options.json) {
            out << broker::watch_json(header, table);
        } else {
            MessageTable messages;
            messages.Default_Messages();
            out << broker::watch_text(header, table, messages.show());
        }
        // rows() and stats() are read by the same index, so the i-th statistics belong to the i-th
        // row.
        for (std::size_t i = 0; i < table.rows().size(); ++i) {
            if (!broker::row_required_ok(table.rows()[i], table.stats()[i])) all_ok = false;
        }
    });
    // Without --require-all, failing rows still exit 0. For example, one publish row that was
    // never seen gives 1 with the flag and 0 without it.
    return options.require_all && !all_ok ? kRequirementFailed : kWatched;
}

// Built during static initialisation, this adds the command to the list that main searches by the
// first argument.
const CommandRegistration registration{Command{
    "watch", "watch PROJECT_DIR --seconds N [--json] [--require-all]",
    "Watches the converter on the project's broker for N seconds (client ID with \"-watch\" appended, no "
    "will, "
    "nothing published) and prints each topic row with what was seen and its verdicts; exit 0 when the watch "
    "ran, 1 with --require-all when a publish row was never seen or a payload did not fit its template, 2 "
    "when "
    "the project cannot be read or the broker cannot be reached",
    run_watch, kCannotWatch}};

}  // namespace

}  // namespace tessera::cli
