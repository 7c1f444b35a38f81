#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tessera {

// What the updater is asked to write, by the item of the update dialog's option list.
enum class UpdateOption : int { FirmwareAndConfiguration = 0, Firmware = 1, Configuration = 2 };

// The option of a list item (0, 1 or 2); nothing for any other number.
std::optional<UpdateOption> update_option_from_index(int item);

// Everything the job file is made of.
struct UpdateJob {
    std::string ip_address;  // the four address fields joined with ".", exactly as typed
    UpdateOption option = UpdateOption::FirmwareAndConfiguration;
    bool read_back = true;
    std::filesystem::path master_folder;   // holds the firmware image Fwimg2093.sim
    std::filesystem::path project_folder;  // holds bin/bank1.bin and bin/bank2.bin
};

// Where the job file lives: in the program folder, beside the updater.
std::filesystem::path job_file_path(const std::filesystem::path& program_folder);

// The firmware image the firmware operation names, as a native path.
std::filesystem::path firmware_file(const std::filesystem::path& master_folder);

// A job file names the firmware and bank files by their paths. A path holding a control
// character or bytes that are not UTF-8 cannot stand in a well-formed XML file: this returns
// the first such folder of the job, shown with \xNN for each such byte; nothing when every
// path can be written.
std::optional<std::string> unwritable_job_folder(const UpdateJob& job);

// The messages of a job that cannot be written: %1 is the folder, or the device address, with
// its bytes that cannot stand in XML shown as escapes.
inline constexpr int kUnwritableJobFolderMessage = 50;
inline constexpr int kUnwritableAddressMessage = 57;

// The job file's text: root Ethernet_Update, the fixed settings, then one Operation per
// memory area to write (firmware; bank 1 then bank 2; or all three), each with its twenty
// elements. Exactly the last operation asks the device to start its application afterwards.
// Throws ProjectError naming the folder when unwritable_job_folder finds one: a job file is
// always well-formed.
std::string job_file_text(const UpdateJob& job);

// Writes the job file into the program folder atomically, replacing any earlier job whole.
// Throws ProjectError naming the file when it cannot be written, or the folder when its path
// cannot stand in the job (nothing is written then); the updater must then not be started.
void Compile_XML_Parameter_New_Boot(const UpdateJob& job,
                                    const std::filesystem::path& program_folder);

}  // namespace tessera
