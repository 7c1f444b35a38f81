#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

namespace tessera {

// Where the program keeps Tessera.xml, PROJECTS, LANGUAGE and MASTER, and why.
struct ProgramFolderChoice {
    enum class Kind {
        Environment,  // TESSERA_HOME names it
        PerUser,      // an installed program: the user's application-data folder
        Portable,     // the executable's own folder (a copy unpacked anywhere)
    };
    Kind kind = Kind::Portable;
    std::filesystem::path folder;
    // For an installed program: the language files it ships, copied into a new per-user
    // LANGUAGE folder.
    std::optional<std::filesystem::path> shipped_language_folder;
};

// Reads one environment variable; empty when it is not set.
using EnvironmentLookup = std::function<std::string(const char* name)>;

// The folder of the shared files of an installed program, seen from the executable's folder:
// <prefix>/bin/tessera beside <prefix>/share/tessera-cfg2093/.
std::filesystem::path installed_share_folder(const std::filesystem::path& executable_folder);

// Decides the program folder without touching it: TESSERA_HOME when set and not empty;
// else, when the executable sits in an install layout (installed_share_folder exists), the
// per-user application-data folder (XDG_DATA_HOME or ~/.local/share, %APPDATA% on Windows,
// each + the program's folder name); else the executable's folder.
ProgramFolderChoice choose_program_folder(const EnvironmentLookup& environment,
                                          const std::filesystem::path& executable_folder);

// Makes a per-user program folder ready: creates it (with its parents) and its PROJECTS,
// MASTER and LANGUAGE folders, and copies every shipped language file that LANGUAGE lacks.
// A file already there (one the user changed, or an earlier copy) is never overwritten.
// Failures are ignored here: start-up goes on and reports what it cannot read or write.
void prepare_per_user_folder(const ProgramFolderChoice& choice);

// The message of a program folder the program cannot use: "%1" the folder, %2 the system's
// reason.
inline constexpr int kProgramFolderUnusableMessage = 1300;

// Makes sure the program can keep its files in the folder before anything else reads it: a
// missing folder is created (only its owner may enter what is created), and a file can be
// created in it. Throws ProjectError naming the folder and the system's reason when it is a
// file, cannot be created, or may not be written (a read-only folder or file system).
void check_program_folder(const std::filesystem::path& folder);

// Creates the folder and its missing parents, each new one open to its owner only (0700), as
// a data folder holding passwords should be; existing folders keep their mode. Returns the
// system's error of the first folder that could not be made.
std::error_code create_private_folders(const std::filesystem::path& folder);

// choose_program_folder over the real environment and executable, with a per-user folder
// prepared.
std::filesystem::path resolve_program_folder();

// The folder of the running executable.
std::filesystem::path executable_folder();

}  // namespace tessera
