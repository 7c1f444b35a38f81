/*
 * Turns a project argument into a folder path. A path that exists as given is used unchanged.
 * Otherwise the argument is looked up among the projects of the resolved program folder, and a hit
 * is announced on err.
 */
#include "project_argument.h"

#include <ostream>

#include "app/program_folder.h"
#include "app/project_store.h"
#include "common/paths.h"
#include "common/program_folder_layout.h"
#include "common/printable_text.h"

namespace tessera::cli {

std::filesystem::path project_folder_argument(const std::string& argument, const char* command,
                                              std::ostream& err) {
    std::error_code ec;
    // exists() with an error_code returns false rather than throwing, so an unexaminable path
    // falls through to the project lookup.
    if (std::filesystem::exists(utf8_to_path(argument), ec)) return utf8_to_path(argument);
    const ProjectArgument found = find_project_argument(argument, program_folders(resolve_program_folder()).projects);
    if (found.in_projects) {
        err << "cfg2093 " << command << ": using the project folder \""
            << printable_text(path_to_utf8(found.folder)) << "\"\n";
    }
    return found.folder;
}

}  // namespace tessera::cli
