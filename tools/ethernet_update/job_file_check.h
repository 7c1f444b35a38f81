#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/job_file.h"

namespace tessera {

// A job file as the updater reads it: checked element by element against the job format,
// independently of the code that writes it.
struct JobOperation {
    enum class Kind { Firmware, Bank1, Bank2 };
    Kind kind = Kind::Firmware;
    std::string file_name;      // Ope_FileName as written
    std::string start_address;  // Ope_Start_Address as written
    bool go_to_app_after = false;
};

struct CheckedJob {
    std::string ip_address;
    UpdateOption option = UpdateOption::FirmwareAndConfiguration;
    bool read_back = true;
    std::vector<JobOperation> operations;
};

struct JobCheck {
    std::optional<CheckedJob> job;    // set exactly when problems is empty
    std::vector<std::string> problems;  // one line each, naming the element
};

// Checks the text of a job file: well-formed XML whose document element is Ethernet_Update,
// with exactly the elements of the format in their order, every fixed text exact, no
// attributes, an IPv4 address, one of the three sequences of operations, one read-back
// setting for all of them, and only the last operation starting the application.
JobCheck check_job_text(std::string_view text);

// Checks the files a valid job names: each exists; the firmware image is not empty; bank 1
// is exactly 2048 bytes with a correct byte-sum checksum and the bank-2 device address that
// the job writes bank 2 to; bank 2 holds at least its header and its shared empty text and
// fits its 0x80000-byte area. A save of the bank pair that was interrupted is finished first
// (finish_interrupted_commit). Returns one line per problem.
std::vector<std::string> check_job_files(const CheckedJob& job);

const char* operation_kind_name(JobOperation::Kind kind);

}  // namespace tessera
