#pragma once

// The device images last sent from a project: after the updater ends with success, the bank
// pair it sent is kept in bin/sent/ (committed together, like the banks), so the next update
// can say what it changes against what the device runs.

#include <filesystem>
#include <optional>
#include <string>

#include "image/build_banks.h"
#include "messages/message_text.h"
#include "project/project_diff.h"

namespace tessera {

// bin/sent below the project folder.
std::filesystem::path sent_images_folder(const std::filesystem::path& project_folder);

// Keeps the project's current bin/bank1.bin and bin/bank2.bin as the images last sent:
// both are read (an interrupted save finished first) and written to bin/sent as one
// StagedFileSet, for their owner's eyes only. A project with neither image sent none: false,
// and nothing changes. Throws ProjectError naming the file that cannot be read or written;
// the images kept before then stay as they were.
bool keep_sent_images(const std::filesystem::path& project_folder);

// The images last sent, or nothing when the project has never been sent (no bin/sent pair).
// Throws ProjectError when they are there but cannot be read.
std::optional<BankImages> read_sent_images(const std::filesystem::path& project_folder);

// What an update would change against the images last sent, for the update dialog.
struct SentComparison {
    bool never_sent = false;
    ProjectDiff diff;  // sent images -> the images now in bin
};

// Compares the images now in bin/ with those last sent. Throws ProjectError when either pair
// cannot be read.
SentComparison compare_with_sent_images(const std::filesystem::path& project_folder);

// The line beside the update button: "3 settings and 12 topic rows change", "no change", or
// that the project was never sent.
MessageText sent_comparison_line(const SentComparison& comparison);

}  // namespace tessera
