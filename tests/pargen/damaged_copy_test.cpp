#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
}  // namespace tessera
