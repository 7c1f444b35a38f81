#pragma once

// Commands that take several project folders (check, build): each folder's work runs on its
// own, at most `jobs` at a time, and its report is printed in the order the folders were given.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace tessera::cli {

using FolderWork = std::function<int(const std::string& folder, std::ostream& out, std::ostream& err)>;

// Takes "--jobs N" out of args; false when N is not a whole number from 1 to 64.
bool take_jobs_option(std::vector<std::string>& args, unsigned& jobs);

// One folder: the work's output as it is. Several: every line of a folder's output prefixed
// with the folder and ": ", then "FOLDER: ok" or "FOLDER: failed" on standard output. The exit
// status is the worst (highest) of all.
int run_per_folder(const std::vector<std::string>& folders, unsigned jobs, const FolderWork& work,
                   std::ostream& out, std::ostream& err);

}  // namespace tessera::cli
