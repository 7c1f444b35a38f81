#pragma once

#include <filesystem>

namespace tessera {

// The folder the program keeps everything in: TESSERA_HOME when that environment variable
// is set and not empty, otherwise the folder of the running executable (a portable install).
std::filesystem::path resolve_program_folder();

// The folder of the running executable.
std::filesystem::path executable_folder();

}  // namespace tessera
