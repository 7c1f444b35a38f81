// cfg2093 new PROJECT_DIR [--from OTHER_DIR]: creates a project folder as Step 1 does (the same
// name rules and messages) and, with --from, copies the other project's settings and topic
// tables into it (not its images).
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/project_store.h"
#include "cli_text.h"
#include "command.h"
#include "common/atomic_file.h"
#include "common/bounded_read.h"
#include "common/paths.h"
#include "common/project_files.h"
#include "lang/message_table.h"
#include "project_argument.h"

namespace tessera::cli {

namespace {

namespace fs = std::filesystem;

constexpr int kCreated = 0;
constexpr int kRefused = 1;
constexpr int kCannotRead = 2;

int run_new(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
    std::string target;
    std::optional<std::string> from;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--from" && i + 1 < args.size() && !from) {
            from = args[++i];
        } else if (args[i].rfind("--", 0) == 0 || !target.empty()) {
            target.clear();
            break;
        } else {
            target = args[i];
        }
    }
    if (target.empty()) {
        err << "Usage: cfg2093 new PROJECT_DIR [--from OTHER_DIR]\n";
        return kCannotRead;
    }
    // The files to copy are read before anything is created: a source that cannot be read
    // leaves no half-made project behind.
    struct Copy {
        fs::path name;
        std::string bytes;
        NewFileAccess access;
    };
    std::vector<Copy> copies;
    if (from) {
        const ProjectFiles source = project_files(project_folder_argument(*from, "new", err));
        std::error_code ec;
        if (!fs::is_directory(source.folder, ec)) {
            err << "cfg2093 new: the project folder \"" << printable_text(*from) << "\" does not exist\n";
            return kCannotRead;
        }
        // ParGen.xml holds passwords and the TLS client key: its copy is its owner's only.
        for (const auto& [file, access] : {std::pair{source.pargen, NewFileAccess::OwnerOnly},
                                           std::pair{source.topics, NewFileAccess::Shared}}) {
            if (!fs::exists(file, ec)) continue;
            try {
                copies.push_back({file.filename(), read_file_bytes(file), access});
            } catch (const std::exception& e) {
                err << "cfg2093 new: " << printable_text(e.what()) << "\n";
                return kCannotRead;
            }
        }
    }
    fs::path folder = utf8_to_path(target);
    if (!folder.has_filename()) folder = folder.parent_path();  // "Line 1/" names Line 1
    MessageTable messages;
    messages.Default_Messages();
    const int refused = create_project_folder(
        folder.parent_path().empty() ? fs::path(".") : folder.parent_path(), path_to_utf8(folder.filename()));
    if (refused != 0) {
        err << messages[refused] << "\n";
        return kRefused;
    }
    for (const Copy& copy : copies) write_file_atomically(folder / copy.name, copy.bytes, copy.access);
    return kCreated;
}

const CommandRegistration registration{
    Command{"new", "new PROJECT_DIR [--from OTHER_DIR]",
            "Creates the project folder and its bin folder as Step 1 does (the same name rules and "
            "messages); with --from, copies the other project's ParGen.xml and MQTT_Set_Topic.xml (not "
            "its images); exit 0, 1 with the message when the name is refused, 2 when --from cannot be read",
            run_new, kCannotRead}};

}  // namespace

}  // namespace tessera::cli
