#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessera {

// Writes bytes to a temporary file in the target's folder, flushes it to disk and renames it
// over the target, so the target is either the old file or the complete new one. Throws
// ProjectError naming the file and the system's reason; the old file is then untouched.
void write_file_atomically(const std::filesystem::path& target, std::string_view bytes);

// Several files that must change together: each is staged to a complete temporary file
// first, and only when every one of them is on disk are they renamed into place. If staging
// fails, nothing is renamed and every temporary file is removed. A destroyed, uncommitted set
// removes its temporary files.
class StagedFileSet {
public:
    StagedFileSet() = default;
    StagedFileSet(const StagedFileSet&) = delete;
    StagedFileSet& operator=(const StagedFileSet&) = delete;
    ~StagedFileSet();

    void stage(const std::filesystem::path& target, std::string_view bytes);  // throws ProjectError
    void commit();                                                           // throws ProjectError

private:
    struct Entry {
        std::filesystem::path target;
        std::filesystem::path temporary;
    };
    std::vector<Entry> entries_;
};

// Reads a whole file as bytes; throws ProjectError naming the file when it cannot be read.
std::string read_file_bytes(const std::filesystem::path& path);

}  // namespace tessera
