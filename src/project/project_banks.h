#pragma once

#include <filesystem>

#include "image/build_banks.h"

namespace tessera {

// Builds both device images from the project's ParGen.xml and MQTT_Set_Topic.xml (see
// Build_Banks); nothing is written.
BankImages build_project_banks(const std::filesystem::path& project_folder);

// What "Update Device UDP" and `cfg2093 build` do: builds both images, creates the bin folder
// when it is missing and writes bin/bank1.bin and bin/bank2.bin (see Save_Banks). Throws
// ProjectError naming the file or folder when the build or a write fails; the old images then
// stay as they were.
void build_and_save_project_banks(const std::filesystem::path& project_folder);

}  // namespace tessera
