#pragma once

#include <filesystem>

namespace tessera {

// The files of one project folder. Every part of the program (the main window, the dialogs,
// the update step, the image builder and cfg2093) takes the names from here.
struct ProjectFiles {
    std::filesystem::path folder;
    std::filesystem::path pargen;  // ParGen.xml: the communication settings
    std::filesystem::path topics;  // MQTT_Set_Topic.xml: the publish and subscribe tables
    std::filesystem::path bin;     // the folder of the device images
    std::filesystem::path bank1;   // bin/bank1.bin: the configuration record
    std::filesystem::path bank2;   // bin/bank2.bin: the MQTT image
};

ProjectFiles project_files(const std::filesystem::path& project_folder);

}  // namespace tessera
