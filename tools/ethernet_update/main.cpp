// Ethernet_Update: a stand-in for the external updater. It takes its job from
// Ethernet_Update.xml beside its own program file, checks the job element by element and the
// files it names, prints each operation it would carry out and writes Ethernet_Update.log
// beside itself. It never sends anything to the device.
//
// Exit codes: 0 the job is valid and every file is plausible; 1 the job file cannot be read;
// 2 the program was given arguments; 3 the job does not follow the job format; 4 a file the
// job names is missing or implausible; 5 the log cannot be written.
#include <ctime>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/program_folder.h"
#include "common/atomic_file.h"
#include "common/bounded_read.h"
#include "common/paths.h"
#include "common/program_folder_layout.h"
#include "common/project_error.h"
#include "ethernet_update/job_file_check.h"
#include "update/job_file.h"

namespace fs = std::filesystem;
using namespace tessera;

namespace {

std::string utc_now() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
#ifdef _WIN32
    gmtime_s(&parts, &now);
#else
    gmtime_r(&now, &parts);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

std::string describe(const JobOperation& op, const CheckedJob& job, std::size_t index) {
    std::ostringstream line;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(utf8_to_path(op.file_name), ec);
    line << "Operation " << index + 1 << " of " << job.operations.size() << ": write the "
         << operation_kind_name(op.kind) << " image \"" << op.file_name << "\" (" << size
         << " bytes) at " << op.start_address << ", read back " << (job.read_back ? "on" : "off")
         << ", then " << (op.go_to_app_after ? "start the application" : "stay in the boot loader");
    return line.str();
}

// Runs the job check and returns the exit code; every line goes to out and to the log.
int run(const fs::path& folder, std::vector<std::string>& log) {
    const fs::path job_file = job_file_path(folder);
    log.push_back("Job file: " + path_to_utf8(job_file));
    std::string text;
    try {
        text = read_file_bytes(job_file);
    } catch (const ProjectError& e) {
        log.push_back(std::string("Error: ") + e.what());
        return 1;
    }
    const JobCheck check = check_job_text(text);
    if (!check.job) {
        for (const std::string& p : check.problems) log.push_back("Error: " + p);
        log.push_back("The job does not follow the job format; nothing was done.");
        return 3;
    }
    const CheckedJob& job = *check.job;
    log.push_back("Device: " + job.ip_address +
                  " (this stand-in sends nothing to it; it only checks the job)");
    const std::vector<std::string> file_problems = check_job_files(job);
    if (!file_problems.empty()) {
        for (const std::string& p : file_problems) log.push_back("Error: " + p);
        log.push_back("A file the job names is missing or implausible; nothing was done.");
        return 4;
    }
    for (std::size_t i = 0; i < job.operations.size(); ++i) log.push_back(describe(job.operations[i], job, i));
    log.push_back("The job is valid.");
    return 0;
}

}  // namespace

int main(int argc, char** /*argv*/) {
    if (argc > 1) {
        std::cerr << "Usage: Ethernet_Update (no arguments; the job is Ethernet_Update.xml beside "
                     "the program)\n";
        return 2;
    }
    const fs::path folder = executable_folder();
    std::vector<std::string> log{"Ethernet_Update stand-in, " + utc_now()};
    const int code = run(folder, log);
    log.push_back("Exit code: " + std::to_string(code));

    std::string all;
    for (const std::string& line : log) {
        (code == 0 ? std::cout : std::cerr) << line << "\n";
        all += line + "\n";
    }
    try {
        write_file_atomically(folder / program_layout::kUpdaterLog, all);
    } catch (const ProjectError& e) {
        std::cerr << "Error: " << e.what() << "\n";
        return code == 0 ? 5 : code;
    }
    return code;
}
