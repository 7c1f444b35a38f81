#pragma once

#include <filesystem>

namespace tessera {

// The names in the program folder: its folders and the files the configurator, the updater
// and cfg2093 keep there. Every part (start-up, the per-user folder, the shipped language
// files, the update step, the stand-in updater and cfg2093) takes them from here.
namespace program_layout {
inline constexpr const char* kProjectsFolder = "PROJECTS";  // one folder per project
inline constexpr const char* kLanguageFolder = "LANGUAGE";  // language files and their flags
inline constexpr const char* kMasterFolder = "MASTER";      // the firmware image for the updater
inline constexpr const char* kSettingsFile = "Tessera.xml";
inline constexpr const char* kJobFile = "Ethernet_Update.xml";   // the updater's job
inline constexpr const char* kUpdaterLog = "Ethernet_Update.log";  // what the updater did
inline constexpr const char* kFirmwareFile = "Fwimg2093.sim";      // in MASTER
}  // namespace program_layout

// The folders of a program folder, each joined to it.
struct ProgramFolders {
    std::filesystem::path projects;
    std::filesystem::path language;
    std::filesystem::path master;
};

inline ProgramFolders program_folders(const std::filesystem::path& program_folder) {
    return {program_folder / program_layout::kProjectsFolder, program_folder / program_layout::kLanguageFolder,
            program_folder / program_layout::kMasterFolder};
}

}  // namespace tessera
