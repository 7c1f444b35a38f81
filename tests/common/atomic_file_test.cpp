#include <gtest/gtest.h>

#include <iterator>

#include "common/atomic_file.h"
#include "common/project_error.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace tessera {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

std::size_t entries_in(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(AtomicWrite, ReplacesTheFileAndLeavesNoTemporaryBehind) {
    TempDir dir;
    write_bytes(dir / "a.xml", "old");
    write_file_atomically(dir / "a.xml", std::string("new\0bytes", 9));
    EXPECT_EQ(read_bytes(dir / "a.xml"), std::string("new\0bytes", 9));
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(AtomicWrite, FailureNamesTheFileAndKeepsWhatWasThere) {
    // A folder in the target's place cannot be replaced by a file, even for root.
    TempDir dir;
    write_bytes(dir / "a.xml" / "inside", "old");
    try {
        write_file_atomically(dir / "a.xml", "new");
        FAIL() << "expected a ProjectError";
    } catch (const ProjectError& e) {
        EXPECT_NE(std::string(e.what()).find("a.xml"), std::string::npos) << e.what();
    }
    EXPECT_EQ(read_bytes(dir / "a.xml" / "inside"), "old");
    EXPECT_EQ(entries_in(dir.path()), 1u) << "the temporary file must be removed";
}

TEST(AtomicWrite, MissingFolderIsAnErrorNotASilentSuccess) {
    TempDir dir;
    EXPECT_THROW(write_file_atomically(dir / "missing" / "a.bin", "x"), ProjectError);
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(StagedFiles, NothingIsRenamedUnlessEveryFileWasStaged) {
    TempDir dir;
    write_bytes(dir / "bin" / "bank1.bin", "old1");
    {
        StagedFileSet set;
        set.stage(dir / "bin" / "bank1.bin", "new1");
        EXPECT_THROW(set.stage(dir / "nofolder" / "bank2.bin", "new2"), ProjectError);
    }
    EXPECT_EQ(read_bytes(dir / "bin" / "bank1.bin"), "old1");
    EXPECT_EQ(entries_in(dir / "bin"), 1u) << "temporary files must be removed";

    StagedFileSet set;
    set.stage(dir / "bin" / "bank1.bin", "new1");
    set.stage(dir / "bin" / "bank2.bin", "new2");
    EXPECT_EQ(read_bytes(dir / "bin" / "bank1.bin"), "old1") << "nothing replaced before commit";
    set.commit();
    EXPECT_EQ(read_bytes(dir / "bin" / "bank1.bin"), "new1");
    EXPECT_EQ(read_bytes(dir / "bin" / "bank2.bin"), "new2");
    EXPECT_EQ(entries_in(dir / "bin"), 2u);
}

TEST(ReadFile, AFolderOrAMissingFileIsAProjectErrorNamingIt) {
    TempDir dir;
    fs::create_directories(dir / "ParGen.xml");
    EXPECT_THROW(read_file_bytes(dir / "ParGen.xml"), ProjectError);
    EXPECT_THROW(read_file_bytes(dir / "missing.xml"), ProjectError);
    write_bytes(dir / "x.bin", std::string("a\0b", 3));
    EXPECT_EQ(read_file_bytes(dir / "x.bin"), std::string("a\0b", 3));
    std::string large(200001, 'x');
    large[131072] = '\0';
    write_bytes(dir / "large.bin", large);
    EXPECT_EQ(read_file_bytes(dir / "large.bin"), large);
    write_bytes(dir / "empty.bin", "");
    EXPECT_EQ(read_file_bytes(dir / "empty.bin"), "");
}

}  // namespace
}  // namespace tessera
