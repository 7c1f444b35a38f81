#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/project_error.h"
#include "pargen/damaged_copy.h"
#include "pargen/dotted_address.h"
#include "support/temp_dir.h"

namespace tessera {
namespace {

TEST(DottedAddress, FourGroupsOfDigitsFillFourFields) {
    using Q = std::array<std::string, 4>;
    EXPECT_EQ(pargen::split_dotted_quad("192.168.0.1"), (Q{"192", "168", "0", "1"}));
    EXPECT_EQ(pargen::split_dotted_quad(" 10.0.0.300 \n"), (Q{"10", "0", "0", "300"}));
    for (const char* not_whole : {"192", "192.168", "1.2.3", "1.2.3.4.5", "1..2.3", "1.2.3.", ".1.2.3",
                                  "1.2.3.1234", "a.b.c.d", "1. 2.3.4", ""}) {
        EXPECT_FALSE(pargen::split_dotted_quad(not_whole)) << not_whole;
    }
}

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
