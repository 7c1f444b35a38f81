#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/launcher.h"
#include "update/job_file.h"

namespace tessera {

class Clock;
struct AppState;

// The external updater's program file in the program folder (Ethernet_Update.exe on Windows).
std::filesystem::path updater_program_path(const std::filesystem::path& program_folder);

// The job for the current project and the dialog's choices.
UpdateJob update_job_for(const AppState& state, const std::string& ip_address, UpdateOption option,
                         bool read_back);

// The message that names a folder whose path cannot stand in the job file.
inline constexpr int kUnwritableJobFolderMessage = 50;

// What the update dialog does once the device has answered: remembers the address and the
// choices in the state (Last_IP, Update_Option, Read_Back), writes Ethernet_Update.xml into
// the program folder, starts the updater without arguments and waits for its end or the
// limit. Throws ProjectError when the job file cannot be written, or with message 50 and the
// folder when a folder's path cannot stand in the job; the updater is then not started and
// nothing is written.
LaunchOutcome hand_off_update(AppState& state, const std::string& ip_address, UpdateOption option,
                              bool read_back, Clock& clock, const WaitPoll& poll = {},
                              std::uint32_t limit_ms = kProgramTimeLimitMs);

// One line for the user about how the updater ended.
std::string describe_updater_outcome(const LaunchOutcome& outcome, std::uint32_t limit_ms = kProgramTimeLimitMs);

}  // namespace tessera
