#pragma once

#include <filesystem>

#include "pargen/controllo_dati.h"

namespace tessera {

// Runs the checks the settings dialog runs on OK against the project's ParGen.xml, read as the
// dialog reads it (no file: the new-project values). Throws ProjectError naming the file when
// it exists but cannot be read or is not well-formed.
CheckResult check_project_settings(const std::filesystem::path& project_folder);

}  // namespace tessera
