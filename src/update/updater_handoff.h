#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/launcher.h"
#include "messages/message_ref.h"
#include "messages/message_text.h"
#include "update/job_file.h"

namespace tessera {

// The texts about the updater, as messages of the table.
namespace updater_message {
inline constexpr int kNotStarted = 1039;     // "The updater could not be started: %1"
inline constexpr int kStillRunning = 1040;   // "The updater is still running after %1 s."
inline constexpr int kEndedBySignal = 1041;  // "The updater was ended by signal %1."
inline constexpr int kEndedWithCode = 1042;  // "The updater ended with code %1."
inline constexpr int kRunning = 1043;        // "The updater is running: %1 s (... at most %2 s)."
inline constexpr int kProgressTitle = 1044;  // "Ethernet_Update"
inline constexpr int kLogTail = 1419;        // "Last lines of its log %1:"
}  // namespace updater_message

class Clock;
struct AppState;

// The external updater's program file in the program folder (Ethernet_Update.exe on Windows).
std::filesystem::path updater_program_path(const std::filesystem::path& program_folder);

// The address the check and the job use for what the four fields hold: when the text splits
// into four octets as Split_IP_Address reads them, the plain decimal address
// ("127.000.000.001" and " 10 . 0 . 0 . 1" give "127.0.0.1" and "10.0.0.1"); otherwise the
// text unchanged, so that the error names what was typed.
std::string update_address(const std::string& typed);

// The job for the current project and the dialog's choices.
UpdateJob update_job_for(const AppState& state, const std::string& ip_address, UpdateOption option,
                         bool read_back);

// What the update dialog does first once the device has answered: remembers the address and
// the choices in the state (Last_IP, Update_Option, Read_Back) and writes Ethernet_Update.xml
// into the program folder. Throws ProjectError when the job file cannot be written, or with
// kUnwritableJobFolderMessage and the folder when a folder's path cannot stand in the job;
// nothing is written then.
void prepare_update(AppState& state, const std::string& ip_address, UpdateOption option,
                    bool read_back);

// Then: starts the updater without arguments, to be watched until its end or the limit.
std::unique_ptr<ProgramRun> start_updater(const AppState& state, Clock& clock,
                                          std::uint32_t limit_ms = kProgramTimeLimitMs);

// Both steps and the wait in one call (blocking): prepare_update, then Start_Program. The
// updater is not started when prepare_update throws.
LaunchOutcome hand_off_update(AppState& state, const std::string& ip_address, UpdateOption option,
                              bool read_back, Clock& clock, const WaitPoll& poll = {},
                              std::uint32_t limit_ms = kProgramTimeLimitMs);

// One line for the user about how the updater ended.
// The last lines (at most max_lines) of the log the updater writes beside itself,
// Ethernet_Update.log, headed by where the log is: what a failed update says beyond its exit
// code. Empty when there is no log or it is empty.
MessageText updater_log_tail(const std::filesystem::path& program_folder, std::size_t max_lines = 8);

MessageRef describe_updater_outcome(const LaunchOutcome& outcome, std::uint32_t limit_ms = kProgramTimeLimitMs);

// The progress window's line while the updater runs: whole seconds so far and the limit.
MessageRef updater_running_message(std::uint64_t elapsed_ms, std::uint32_t limit_ms);

}  // namespace tessera
