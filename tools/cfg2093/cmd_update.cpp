// cfg2093 update PROJECT_DIR --ip A.B.C.D [--option 0|1|2] [--read-back 0|1]: the update
// dialog's steps without the dialog, one line per step: build and save the banks, check that
// the device answers, write the job file, start the updater and wait for its end; after a
// success the images sent are kept as the images last sent.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "app/app_state.h"
#include "app/program_folder.h"
#include "cli_text.h"
#include "command.h"
#include "common/bounded_read.h"
#include "common/clock.h"
#include "common/paths.h"
#include "common/program_folder_layout.h"
#include "common/project_error.h"
#include "mqtt_topics/split_ip_address.h"
#include "project/project_banks.h"
#include "project/sent_images.h"
#include "project_argument.h"
#include "update/echo_client.h"
#include "update/reachability.h"
#include "update/updater_handoff.h"

namespace fs = std::filesystem;

namespace tessera::cli {

namespace {

// Exit 1 covers every failing step after argument parsing, including a missing project folder.
constexpr int kUpdated = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// option and read_back start at their defaults; ip is optional so a missing --ip can be detected.
struct Arguments {
    std::string project_dir;
    std::optional<std::string> ip;
    std::string option = "0";
    std::string read_back = "1";
};

// Returns false on any mistake without saying which; the caller prints only the usage. Unlike the
// job command, a repeated option silently takes the later value.
bool parse(const std::vector<std::string>& args, Arguments& out) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A valued option given as the last argument falls through and is refused as an unknown
        // "--" argument.
        if ((a == "--ip" || a == "--option" || a == "--read-back") && i + 1 < args.size()) {
            const std::string& value = args[++i];
            if (a == "--ip")
                out.ip = value;
            else if (a == "--option")
                out.option = value;
            else
                out.read_back = value;
        } else if (a.rfind("--", 0) == 0 || !out.project_dir.empty()) {
            // Refuses an unknown option or a second plain argument.
            return false;
        } else {
            out.project_dir = a;
        }
    }
    // Option values are checked here, so later code can rely on option being "0", "1" or "2" and
    // read_back being "0" or "1".
    return !out.project_dir.empty() && out.ip &&
           (out.option == "0" || out.option == "1" || out.option == "2") &&
           (out.read_back == "0" || out.read_back == "1");
}

// The updater's own log, printed when it failed.
void print_updater_log(const fs::path& program_folder, std::ostream& err) {
    try {
        const std::string log = read_file_bytes(program_folder / program_layout::kUpdaterLog);
        // Adds a newline when the log lacks a final one so the next output starts on its own line;
        // an empty log prints nothing.
        if (!log.empty()) err << "updater log:\n" << log << (log.back() == '\n' ? "" : "\n");
    } catch (const ProjectError&) {
        // No log: the outcome line says what is known.
    }
}

int run_update(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Arguments a;
    if (!parse(args, a)) {
        err << "Usage: cfg2093 update PROJECT_DIR --ip A.B.C.D [--option 0|1|2] [--read-back 0|1]\n";
        return kUsage;
    }
    std::string o1, o2, o3, o4;
    // The octets only validate the text. The address used from here on is the one update_address
    // derives from it.
    if (!Split_IP_Address(*a.ip, o1, o2, o3, o4)) {
        err << "cfg2093 update: \"" << printable_text(*a.ip) << "\" is not an IPv4 address\n";
        return kUsage;
    }
    const std::string ip = update_address(*a.ip);
    // The state gets the default messages and the program, master and projects folders before
    // prepare_update is given it.
    AppState state;
    state.messages.Default_Messages();
    state.Program_Folder = resolve_program_folder();
    const ProgramFolders folders = program_folders(state.Program_Folder);
    state.Master_Folder = folders.master;
    state.Projects_Folder = folders.projects;
    fs::path project = fs::absolute(project_folder_argument(a.project_dir, "update", err)).lexically_normal();
    // Drops a trailing separator left by lexically_normal: "/p/Line1/" becomes "/p/Line1".
    if (!project.has_filename() && project.has_parent_path()) project = project.parent_path();
    std::error_code ec;
    if (!fs::is_directory(project, ec)) {
        err << "cfg2093 update: the project folder \"" << printable_text(a.project_dir) << "\" does not exist\n";
        return kFailed;
    }
    state.Project_Folder = project;

    try {
        // The banks are built first; a build error stops before the device is contacted.
        build_and_save_project_banks(project);
    } catch (const ProjectError& e) {
        err << "build: " << printable_text(e.what()) << "\n";
        return kFailed;
    }
    out << "build: bin/bank1.bin and bin/bank2.bin written" << std::endl;
    try {
        // The comparison with the images last sent is informational. If it cannot be made, message
        // 1517 and the reason are printed and the update goes on.
        out << "changes: " << state.messages.text(sent_comparison_line(compare_with_sent_images(project)))
            << std::endl;
    } catch (const ProjectError& e) {
        // The update does not depend on the images last sent: say why there is no comparison.
        out << "changes: " << state.msg(1517) << " " << printable_text(e.what()) << std::endl;
    }

    SteadyClock clock;
    // The start time is taken before the check line is printed, so check_ms covers the whole
    // device check.
    const std::uint64_t started = clock.now_ms();
    out << "check: "
        << state.messages.text(MessageRef{kCheckingDevice, {ip, std::to_string(kPingCheckMs / 1000)}})
        << std::endl;
    const std::unique_ptr<EchoClient> echo = make_system_echo_client();
    // The check uses the same clock as the time measurement; requests says how many echo requests
    // were sent.
    const PingCheck check = Send_Ping(ip, *echo, clock);
    const std::uint64_t check_ms = clock.now_ms() - started;
    if (!check.answered) {
        err << "check: " << printable_text(state.messages.text(failed_check_message(check).text())) << " ("
            << check.requests << " requests in " << check_ms << " ms)\n";
        return kFailed;
    }
    out << "check: the device answered (" << check.requests << " requests in " << check_ms << " ms)"
        << std::endl;

    // After parse the digit minus '0' is 0, 1 or 2; for example "1" gives index 1.
    const UpdateOption option = *update_option_from_index(a.option[0] - '0');
    LaunchOutcome outcome;
    try {
        // The job file is written before the updater starts. A ProjectError from either step is
        // reported under "job:".
        prepare_update(state, ip, option, a.read_back == "1");
        out << "job: " << program_layout::kJobFile << " written" << std::endl;
        outcome = Start_Program(updater_program_path(state.Program_Folder), {}, false, clock);
    } catch (const ProjectError& e) {
        err << "job: " << printable_text(e.what()) << "\n";
        return kFailed;
    }
    const std::string outcome_text = describe_updater_outcome(outcome).english();
    // Success requires an Ended state with no signal and exit code 0. Any other state, a signal or
    // a nonzero exit counts as a failure and prints the updater's log.
    const bool success =
        outcome.state == LaunchOutcome::State::Ended && outcome.end.signal == 0 && outcome.end.exit_code == 0;
    if (!success) {
        err << "updater: " << outcome_text << " (" << outcome.elapsed_ms << " ms)\n";
        print_updater_log(state.Program_Folder, err);
        return kFailed;
    }
    out << "updater: " << outcome_text << " (" << outcome.elapsed_ms << " ms)" << std::endl;
    try {
        // When keep_sent_images returns false the run still exits 0, without the "sent:" line.
        if (!keep_sent_images(project)) return kUpdated;
    } catch (const ProjectError& e) {
        // The device has its images; only the record of what it runs is missing.
        err << "sent: " << printable_text(e.what()) << "\n";
        // Exit 1 here even though the updater succeeded, because the record of the sent images
        // could not be kept.
        return kFailed;
    }
    out << "sent: the images sent are kept in bin/sent" << std::endl;
    return kUpdated;
}

const CommandRegistration registration{
    Command{"update", "update PROJECT_DIR --ip A.B.C.D [--option 0|1|2] [--read-back 0|1]",
            "The update dialog's steps without the dialog, one line each: builds and saves the banks, "
            "checks that the device answers, writes the job file, starts the updater and waits up to 150 s; "
            "after a success keeps the images sent in bin/sent. Exit 0 only when the updater ended with "
            "success, 1 with the failing step (and the updater's log), 2 for wrong arguments",
            run_update, kFailed}};

}  // namespace

}  // namespace tessera::cli
