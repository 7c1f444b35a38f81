#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/atomic_file.h"

namespace tessera {

// Called with the step a commit of a StagedFileSet has reached (see there).
using CommitStepHook = std::function<void(int step)>;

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
    // step_hook, when set, is called with a step number at every point of the commit between
    // staging and the removal of the marker (and after each staged file is complete): the
    // seam through which tests end the process or fail the commit there.
    explicit StagedFileSet(NewFileAccess access = NewFileAccess::Shared, CommitStepHook step_hook = {})
        : access_(access), step_hook_(std::move(step_hook)) {}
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
    void run_step_hook(int step) const {
        if (step_hook_) step_hook_(step);
    }

    NewFileAccess access_;
    CommitStepHook step_hook_;
    std::vector<Entry> entries_;
};

// The marker of a commit in progress in a folder of staged files.
inline constexpr const char* kCommitMarkerName = "commit-in-progress.txt";

// Finishes a commit of a StagedFileSet in this folder that its marker shows was interrupted
// (the process died between writing the marker and removing it). Every reader of a staged set
// calls it before reading. Nothing happens when there is no marker. Throws ProjectError
// naming the folder when the marker cannot be read or the commit cannot be finished.
void finish_interrupted_commit(const std::filesystem::path& folder);

}  // namespace tessera
