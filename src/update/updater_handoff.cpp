/*
 * Connects the update dialog to the external updater. It normalizes the typed address, records the
 * dialog's choices in AppState and writes the job file, then starts the updater from the program
 * folder. Afterwards it turns how the updater ended, and the tail of its log, into messages.
 * prepare_update comes first; hand_off_update runs it and then Start_Program, so a throw from
 * prepare_update keeps the updater from starting.
 */
#include "update/updater_handoff.h"

#include "app/app_state.h"
#include "common/bounded_read.h"
#include "common/paths.h"
#include "common/program_folder_layout.h"
#include "common/project_error.h"
#include "common/text.h"
#include "mqtt_topics/split_ip_address.h"

namespace fs = std::filesystem;

namespace tessera {

namespace {

// "150" for 150000 ms, "0.3" for 300 ms.
std::string seconds(std::uint32_t ms) {
    // For 1250 ms, for example, the whole part is "1". 1000 + 250 gives "1250", which becomes
    // "250" without the leading 1 and "25" once trailing zeros are trimmed, so the result is
    // "1.25".
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        // Adding 1000 pads the remainder to three digits, so 50 ms becomes "050" rather than "50".
        std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
        while (fraction.back() == '0') fraction.pop_back();
        text += "." + fraction;
    }
    return text;
}

}  // namespace

std::string update_address(const std::string& typed) {
    std::string octets[4];
    // Text that does not split into four octets is passed on unchanged, so a later error names
    // what was typed.
    if (!Split_IP_Address(typed, octets[0], octets[1], octets[2], octets[3])) return typed;
    std::string address;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) address += '.';
        // Each octet is read as a number and written back, which drops leading zeros ("010"
        // becomes "10"); an octet that cannot be read becomes 0.
        address += std::to_string(parse_whole_number(octets[i]).value_or(0));
    }
    return address;
}

fs::path updater_program_path(const fs::path& program_folder) {
#ifdef _WIN32
    return program_folder / "Ethernet_Update.exe";
#else
    return program_folder / "Ethernet_Update";
#endif
}

UpdateJob update_job_for(const AppState& state, const std::string& ip_address, UpdateOption option,
                         bool read_back) {
    UpdateJob job;
    job.ip_address = ip_address;
    job.option = option;
    job.read_back = read_back;
    job.master_folder = state.Master_Folder;
    job.project_folder = state.Project_Folder;
    return job;
}

void prepare_update(AppState& state, const std::string& ip_address, UpdateOption option,
                    bool read_back) {
    // The choices are stored before the job file is written, so they stay remembered even when the
    // write throws.
    state.settings.Last_IP = ip_address;
    state.Update_Option = static_cast<int>(option);
    state.Read_Back = read_back;
    const UpdateJob job = update_job_for(state, ip_address, option, read_back);
    Compile_XML_Parameter_New_Boot(job, state.Program_Folder);
}

std::unique_ptr<ProgramRun> start_updater(const AppState& state, Clock& clock, std::uint32_t limit_ms) {
    // Uses the same program, arguments and flag as hand_off_update, but hands back the run for the
    // caller to watch instead of waiting here.
    return std::make_unique<ProgramRun>(updater_program_path(state.Program_Folder),
                                        std::vector<std::string>{}, false, clock, limit_ms);
}

LaunchOutcome hand_off_update(AppState& state, const std::string& ip_address, UpdateOption option,
                              bool read_back, Clock& clock, const WaitPoll& poll,
                              std::uint32_t limit_ms) {
    prepare_update(state, ip_address, option, read_back);
    return Start_Program(updater_program_path(state.Program_Folder), {}, false, clock, poll, limit_ms);
}

MessageText updater_log_tail(const std::filesystem::path& program_folder, std::size_t max_lines) {
    const std::filesystem::path log = program_folder / program_layout::kUpdaterLog;
    std::string bytes;
    try {
        bytes = read_file_bytes(log);
    } catch (const ProjectError&) {
        // A log that cannot be read is treated as no log at all.
        return {};  // no log: the exit code is all there is
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Splits on line feeds and drops a carriage return before each one, so CRLF and LF logs read
    // the same; a final line feed adds no empty line.
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    while (!lines.empty() && trim(lines.back()).empty()) lines.pop_back();
    if (lines.empty()) return {};
    std::string tail;
    for (std::size_t i = lines.size() > max_lines ? lines.size() - max_lines : 0; i < lines.size(); ++i) {
        // Each line is preceded by a line feed, so the first line starts below the heading.
        tail += "\n" + lines[i];
    }
    return MessageText(MessageRef{updater_message::kLogTail, {path_to_utf8(log)}}) +
           MessageText(words_as_they_stand(tail));
}

MessageRef describe_updater_outcome(const LaunchOutcome& outcome, std::uint32_t limit_ms) {
    switch (outcome.state) {
        case LaunchOutcome::State::NotStarted:
            return {updater_message::kNotStarted, {outcome.reason}};
        case LaunchOutcome::State::StillRunning:
            return {updater_message::kStillRunning, {seconds(limit_ms)}};
        case LaunchOutcome::State::Ended:
            // A nonzero signal is reported instead of the exit code.
            if (outcome.end.signal != 0) {
                return {updater_message::kEndedBySignal, {std::to_string(outcome.end.signal)}};
            }
            return {updater_message::kEndedWithCode, {std::to_string(outcome.end.exit_code)}};
    }
    // Reached only for a state value outside the three cases, and gives an empty reference.
    return {};
}

MessageRef updater_running_message(std::uint64_t elapsed_ms, std::uint32_t limit_ms) {
    // Elapsed seconds round down and the limit rounds up: 1999 ms shows 1, and a 150500 ms limit
    // shows 151.
    return {updater_message::kRunning, {std::to_string(elapsed_ms / 1000), std::to_string((limit_ms + 999) / 1000)}};
}

}  // namespace tessera
