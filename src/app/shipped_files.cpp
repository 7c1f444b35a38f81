/*
 * Finds the language folder delivered with the program and fills a LANGUAGE folder from it without
 * overwriting anything. shipped_language_folder tries an install layout and then a build layout.
 * install_missing_files walks the shipped folder, skips entries that are not regular files or that
 * already exist at the target, copies the others atomically and collects the names of the files it
 * copied.
 */
#include "app/shipped_files.h"

#include <system_error>

#include "app/program_folder.h"
#include "common/atomic_file.h"
#include "common/bounded_read.h"
#include "common/paths.h"
#include "common/program_folder_layout.h"
#include "common/project_error.h"

namespace fs = std::filesystem;

namespace tessera {

fs::path shipped_language_folder() {
    std::error_code ec;
    const fs::path exe = executable_folder();
    // The install layout is tried first, the build tree second; the first one that is a directory
    // wins, and an error while checking counts as absent.
    for (const fs::path& folder : {installed_share_folder(exe) / program_layout::kLanguageFolder,
                                   exe.parent_path() / "share" / "tessera" / program_layout::kLanguageFolder}) {
        if (fs::is_directory(folder, ec)) return folder;
    }
    return {};
}

std::vector<std::string> install_missing_files(const fs::path& shipped, const fs::path& target) {
    std::vector<std::string> copied;
    // An empty path, which is what shipped_language_folder gives when nothing is found, copies
    // nothing.
    if (shipped.empty()) return copied;
    std::error_code ec;
    fs::directory_iterator it(shipped, ec);
    if (ec) return copied;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // An iteration error ends the walk; the files copied up to that point stay in place.
        if (ec) break;
        std::error_code kind_error;
        if (!fs::is_regular_file(it->path(), kind_error)) continue;
        const fs::path destination = target / it->path().filename();
        // symlink_status looks at the entry itself, so a link at the destination, even one that
        // leads nowhere, counts as present and is left alone.
        if (fs::exists(fs::symlink_status(destination, kind_error))) continue;
        try {
            write_file_atomically(destination, read_file_bytes(it->path()));
            // A name is recorded only after its write has succeeded.
            copied.push_back(path_to_utf8(it->path().filename()));
        } catch (const ProjectError&) {
            // A folder that cannot be written: the program runs on with what is there.
        }
    }
    return copied;
}

}  // namespace tessera
