#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include "common/project_error.h"
#include "pargen/damaged_copy.h"
#include "support/temp_dir.h"

namespace tessera {
namespace {

TEST(DamagedCopy, KeepsTheBytesBesideTheFileReplacingAnOlderCopy) {
    testing::TempDir dir;
    const auto file = dir / "ParGen.xml";
    EXPECT_EQ(damaged_copy_path(file), dir / "ParGen.xml.damaged");
    keep_damaged_copy(file);  // nothing to keep
    EXPECT_FALSE(std::filesystem::exists(damaged_copy_path(file)));
    testing::write_bytes(damaged_copy_path(file), "older");
    testing::write_bytes(file, "<Par_Gen><broken");
    keep_damaged_copy(file);
    EXPECT_EQ(testing::read_bytes(damaged_copy_path(file)), "<Par_Gen><broken");
    EXPECT_EQ(testing::read_bytes(file), "<Par_Gen><broken");

    std::filesystem::create_directory(dir / "Folder.xml");
    EXPECT_THROW(keep_damaged_copy(dir / "Folder.xml"), ProjectError);
}

#ifndef _WIN32  // POSIX file modes; Windows keeps its access rules (tests/windows)
mode_t mode_of(const std::filesystem::path& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    return info.st_mode & 07777;
}

// The copy holds the same passwords and key as the file: it is never readable by more users,
// whether it is new or replaces an older copy that was readable by everyone.
TEST(DamagedCopy, TakesTheModeOfTheFileNotOfAnOlderCopy) {
    testing::TempDir dir;
    const auto file = dir / "ParGen.xml";
    const auto copy = damaged_copy_path(file);
    struct Case {
        mode_t file_mode;
        bool older_copy;  // an older copy, 0644, is there
    };
    for (const Case c : {Case{0600, false}, Case{0600, true}, Case{0640, true}, Case{0644, false}}) {
        std::filesystem::remove(copy);
        if (c.older_copy) {
            testing::write_bytes(copy, "older");
            ::chmod(copy.c_str(), 0644);
        }
        testing::write_bytes(file, "<Par_Gen><Password>secret");
        ::chmod(file.c_str(), c.file_mode);
        keep_damaged_copy(file);
        EXPECT_EQ(mode_of(copy), c.file_mode) << std::oct << c.file_mode << (c.older_copy ? " over an older copy" : "");
        EXPECT_EQ(testing::read_bytes(copy), "<Par_Gen><Password>secret");
    }
}
#endif

}  // namespace
}  // namespace tessera
