// cfg2093 job: writes the update job file into the program folder, as the update dialog does
// after the device has answered, for scripted updates.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

#include "app/program_folder.h"
#include "command.h"
#include "common/program_folder_layout.h"
#include "project_argument.h"
#include "common/paths.h"
#include "common/project_error.h"
#include "mqtt_topics/split_ip_address.h"
#include "update/job_file.h"

namespace fs = std::filesystem;

namespace tessera::cli {

namespace {

// Holds the parsed command line. Each optional stays empty until its option is seen, so parse can
// tell a missing option from one given twice.
struct JobArguments {
    std::string project_dir;
    std::optional<std::string> ip;
    std::optional<std::string> option;
    std::optional<std::string> read_back;
};

// Reads the arguments; returns an error text, or nothing.
std::optional<std::string> parse(const std::vector<std::string>& args, JobArguments& out) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Points at the field the current option fills, and stays null for anything that is not
        // --ip, --option or --read-back.
        std::optional<std::string>* value = nullptr;
        if (a == "--ip") value = &out.ip;
        else if (a == "--option") value = &out.option;
        else if (a == "--read-back") value = &out.read_back;
        if (value != nullptr) {
            // A valued option given as the last argument has nothing to take.
            if (i + 1 >= args.size()) return a + " needs a value";
            // A repeated option is refused instead of letting the later value win.
            if (*value) return a + " is given twice";
            *value = args[++i];
        } else if (a.rfind("--", 0) == 0) {
            // Any other argument starting with "--" is refused, so a misspelt option is never
            // taken for the project folder.
            return "unknown option " + a;
        } else if (out.project_dir.empty()) {
            // The first plain argument is the project folder; a second plain argument is refused
            // below.
            out.project_dir = a;
        } else {
            return "unexpected argument \"" + a + "\"";
        }
    }
    // Only the folder and --ip are required; run gives --option and --read-back their defaults.
    if (out.project_dir.empty()) return "PROJECT_DIR is missing";
    if (!out.ip) return "--ip is missing";
    return std::nullopt;
}

// The absolute project folder without a trailing separator, as the configurator derives it.
fs::path project_folder_of(const std::string& dir, std::ostream& err) {
    // lexically_normal keeps a trailing separator as an empty filename, so "/p/Line1/" stays as it
    // is and the check drops it to "/p/Line1". The root is left alone, since it has no filename
    // and no folder above it.
    fs::path folder = fs::absolute(project_folder_argument(dir, "job", err)).lexically_normal();
    if (!folder.has_filename() && folder.has_parent_path() && folder != folder.root_path()) {
        folder = folder.parent_path();
    }
    return folder;
}

// Exits 2 for argument errors, 1 when the project folder is missing or the job cannot be written,
// and 0 after the job file is written; nothing goes to out.
int run(const std::vector<std::string>& args, std::ostream& /*out*/, std::ostream& err) {
    JobArguments a;
    if (const std::optional<std::string> error = parse(args, a)) {
        err << "cfg2093 job: " << *error << "\n"
            << "Usage: cfg2093 job PROJECT_DIR --ip ADDRESS [--option 0|1|2] [--read-back 0|1]\n";
        return 2;
    }
    std::string o1, o2, o3, o4;
    // The four octets only validate the text; the job keeps the address exactly as given.
    if (!Split_IP_Address(*a.ip, o1, o2, o3, o4)) {
        err << "cfg2093 job: \"" << *a.ip << "\" is not an IPv4 address\n";
        return 2;
    }
    // Without --option the index is "0". Only "0", "1" and "2" reach update_option_from_index, as
    // the digit minus '0' (for example "2" gives 2). Any other text, or an index it does not
    // accept, gets the error below.
    const std::string option_text = a.option.value_or("0");
    std::optional<UpdateOption> option;
    if (option_text == "0" || option_text == "1" || option_text == "2") {
        option = update_option_from_index(option_text[0] - '0');
    }
    if (!option) {
        err << "cfg2093 job: --option must be 0 (firmware + configuration), 1 (firmware) or "
               "2 (configuration), not \"" << option_text << "\"\n";
        return 2;
    }
    // Read-back is on unless "0" is given.
    const std::string read_back = a.read_back.value_or("1");
    if (read_back != "0" && read_back != "1") {
        err << "cfg2093 job: --read-back must be 0 or 1, not \"" << read_back << "\"\n";
        return 2;
    }
    // The folder is looked at only after every argument check, so argument errors always exit 2
    // before any file is touched.
    const fs::path project = project_folder_of(a.project_dir, err);
    std::error_code ec;
    if (!fs::is_directory(project, ec)) {
        err << "cfg2093 job: the project folder \"" << path_to_utf8(project) << "\" does not exist\n";
        return 1;
    }

    // The job combines the program folder's master folder with the absolute project folder.
    const fs::path program_folder = resolve_program_folder();
    UpdateJob job;
    job.ip_address = *a.ip;
    job.option = *option;
    job.read_back = read_back == "1";
    job.master_folder = program_folders(program_folder).master;
    job.project_folder = project;
    try {
        // Writes the job file for the program folder; a ProjectError from it becomes exit 1 with
        // its text.
        Compile_XML_Parameter_New_Boot(job, program_folder);
    } catch (const ProjectError& e) {
        err << "cfg2093 job: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

// The help text repeats the defaults run applies: option 0 and read-back on.
const CommandRegistration registration{Command{
    "job", "job PROJECT_DIR --ip ADDRESS [--option 0|1|2] [--read-back 0|1]",
    "writes Ethernet_Update.xml into the program folder for the updater (option 0 firmware + "
    "configuration, 1 firmware, 2 configuration; read-back on by default)",
    run}};

}  // namespace

}  // namespace tessera::cli
