#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessera {

// Who may read a file the program creates. A file that is replaced always keeps the mode
// (and, where the system allows, the group) of the file it replaces; these apply to new files.
enum class NewFileAccess {
    Shared,     // readable by everyone the umask allows (0644 within the umask)
    OwnerOnly,  // readable by its owner only (0600 within the umask): files holding passwords
};

// Writes bytes to a temporary file in the target's folder, flushes it to disk and renames it
// over the target, so the target is either the old file or the complete new one. Temporary
// files that an earlier, interrupted write of the same target left behind are removed first.
// Throws ProjectError naming the file and the system's reason; the old file is then untouched.
// Refused before anything is written: bytes longer than kMaxReadBytes (the program could not
// read the file back), and a target that is not a regular file (a symbolic link, a device, a
// pipe, a folder) or is read-only.
void write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                           NewFileAccess access = NewFileAccess::Shared);

// Several files of one folder that must change together: each is staged to a complete
// temporary file first; commit then records the commit in a marker file of the folder
// (written atomically), moves the old files aside, renames the new ones into place, and
// removes the old ones and the marker. Whatever moment the process dies, the files are seen
// either all old or all new by everyone who reads them after finish_interrupted_commit: a
// marker left behind is finished forward. A commit that fails while the process lives (a
// target the system will not replace) is rolled back, so the old files stay as they were.
// A destroyed, uncommitted set removes its temporary files.
class StagedFileSet {
public:
    explicit StagedFileSet(NewFileAccess access = NewFileAccess::Shared) : access_(access) {}
    StagedFileSet(const StagedFileSet&) = delete;
    StagedFileSet& operator=(const StagedFileSet&) = delete;
    ~StagedFileSet();

    // Every target lies in the folder of the first one. The first stage finishes an
    // interrupted commit of that folder and removes stale temporary files of these targets.
    void stage(const std::filesystem::path& target, std::string_view bytes);  // throws ProjectError
    void commit();                                                           // throws ProjectError

    struct Entry {
        std::filesystem::path target;
        std::filesystem::path staged;  // the complete new file
        std::filesystem::path backup;  // where the old file waits during the commit
        bool existed = false;          // the target existed when the commit began
    };

private:
    NewFileAccess access_;
    std::vector<Entry> entries_;
};

// The marker of a commit in progress in a folder of staged files.
inline constexpr const char* kCommitMarkerName = "commit-in-progress.txt";

// Finishes a commit of a StagedFileSet in this folder that its marker shows was interrupted
// (the process died between writing the marker and removing it). Every reader of a staged set
// calls it before reading. Nothing happens when there is no marker. Throws ProjectError
// naming the folder when the marker cannot be read or the commit cannot be finished.
void finish_interrupted_commit(const std::filesystem::path& folder);

// A test seam: called with a step number at every point of a commit between staging and the
// removal of the marker (and after each staged file is complete), so a test can end the
// process or fail the commit there. Null (the default) does nothing.
using CommitStepHook = std::function<void(int step)>;
void set_commit_step_hook(CommitStepHook hook);

// Far above the largest real project, settings or language file, far below what would
// exhaust memory.
inline constexpr std::uintmax_t kMaxReadBytes = 64u * 1024u * 1024u;

// Reads a whole regular file as bytes. Throws ProjectError naming the file when it cannot be
// read, is a folder, a device or a pipe (never waited on), or is longer than max_bytes.
std::string read_file_bytes(const std::filesystem::path& path, std::uintmax_t max_bytes = kMaxReadBytes);

}  // namespace tessera
