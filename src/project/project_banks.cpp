/*
 * Turns a project's settings and topic files into the two bank images and, when saving, writes
 * them to the project's bin folder while the project lock is held.
 */
#include "project/project_banks.h"

#include <system_error>

#include "common/paths.h"
#include "common/project_error.h"
#include "common/file_messages.h"
#include "common/project_files.h"
#include "common/project_lock.h"

namespace fs = std::filesystem;

namespace tessera {

BankImages build_project_banks(const fs::path& project_folder) {
    const ProjectFiles files = project_files(project_folder);
    return Build_Banks(files.pargen, files.topics);
}

void build_and_save_project_banks(const fs::path& project_folder) {
    // The images are built from the files as they are saved: nobody changes them meanwhile.
    const ProjectLock lock(project_folder);
    const BankImages images = build_project_banks(project_folder);
    const fs::path bin = project_files(project_folder).bin;
    std::error_code ec;
    // create_directories reports no error when the folder already exists, so only a real failure
    // reaches the throw, which carries the path and the system's reason.
    fs::create_directories(bin, ec);
    if (ec) throw ProjectError(MessageText(file_message::kCannotCreateFolder, {path_to_utf8(bin), ec.message()}));
    Save_Banks(images, project_folder);
}

}  // namespace tessera
