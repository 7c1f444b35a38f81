#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace tessera::cli {

// The project folder an argument names: the folder as given where the command runs, else a
// project of that name in the program folder's PROJECTS (find_project_argument). When the
// name was found in PROJECTS, one line on err says which folder is used.
std::filesystem::path project_folder_argument(const std::string& argument, const char* command,
                                              std::ostream& err);

}  // namespace tessera::cli
