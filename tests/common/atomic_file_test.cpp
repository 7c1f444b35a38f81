/*
 * Tests the file helpers that write and read project files. write_file_atomically replaces a
 * target through a temporary file in the same folder, StagedFileSet stages several such files and
 * renames them only on commit, and read_file_bytes reads a regular file up to a byte limit. Each
 * test builds its case in a fresh TempDir, makes the call, then checks the bytes, the error text
 * and how many entries the folder holds. A leftover temporary file would show up there as one
 * entry too many. The POSIX-only cases use mkfifo, symlinks, umask and a file size limit.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "common/atomic_file.h"
#include "common/bounded_read.h"
#include "common/project_error.h"
#include "common/staged_file_set.h"
#include "support/process_faults.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace tessera {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// Counts only the direct entries of the folder, not recursively, so a test can compare it with the
// number of files it made.
std::size_t entries_in(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(AtomicWrite, ReplacesTheFileAndLeavesNoTemporaryBehind) {
    TempDir dir;
    write_bytes(dir / "a.xml", "old");
    // The content has an embedded NUL, built with an explicit length of 9, so a write that stopped
    // at the first NUL would leave only three bytes.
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
    // The folder and the file inside it are untouched, and that folder is the only entry left.
    EXPECT_EQ(read_bytes(dir / "a.xml" / "inside"), "old");
    EXPECT_EQ(entries_in(dir.path()), 1u) << "the temporary file must be removed";
}

TEST(AtomicWrite, MissingFolderIsAnErrorNotASilentSuccess) {
    TempDir dir;
    // The temporary file cannot be made in a folder that does not exist, so the call must throw,
    // and it must not create the folder to get round that.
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
    // Staging writes only temporary files; the targets change on commit, after which bin holds
    // just the two targets.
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
    // 200001 bytes with a NUL at offset 131072 checks that a large read keeps every byte,
    // including a NUL far from the start.
    std::string large(200001, 'x');
    large[131072] = '\0';
    write_bytes(dir / "large.bin", large);
    EXPECT_EQ(read_file_bytes(dir / "large.bin"), large);
    write_bytes(dir / "empty.bin", "");
    EXPECT_EQ(read_file_bytes(dir / "empty.bin"), "");
}

TEST(ReadFile, ReadsUpToTheLimitAndRefusesOneByteMoreNamingTheFile) {
    TempDir dir;
    write_bytes(dir / "ParGen.xml", std::string(1000, 'x'));
    // The limit is inclusive: 1000 bytes pass a limit of 1000, while a limit of 999 is refused
    // with the file's name and actual size.
    EXPECT_EQ(read_file_bytes(dir / "ParGen.xml", 1000).size(), 1000u);
    try {
        read_file_bytes(dir / "ParGen.xml", 999);
        FAIL() << "expected a ProjectError";
    } catch (const ProjectError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("ParGen.xml"), std::string::npos) << text;
        EXPECT_NE(text.find("1000 bytes"), std::string::npos) << text;
    }
    EXPECT_EQ(kMaxReadBytes, 64u * 1024 * 1024);
}

#ifndef _WIN32
TEST(ReadFile, DevicesAndPipesAreRefusedWithoutWaitingOrGrowing) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo.xml").c_str(), 0600), 0);
    // /dev/zero never ends, and a FIFO with no writer blocks on open or read, so both must be
    // refused by their type, not by reading them.
    for (const fs::path& file : {fs::path("/dev/zero"), dir / "fifo.xml"}) {
        try {
            read_file_bytes(file);
            FAIL() << "expected a ProjectError for " << file;
        } catch (const ProjectError& e) {
            EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
        }
    }
}

TEST(AtomicWrite, RefusesByNameWhatIsNotAWritableRegularFileAndLeavesItAsItWas) {
    TempDir dir;
    write_bytes(dir / "real.csv", "kept");
    fs::create_symlink(dir / "real.csv", dir / "link.csv");
    fs::create_symlink("/dev/null", dir / "null.csv");
    ASSERT_EQ(::mkfifo((dir / "fifo.csv").c_str(), 0600), 0);
    write_bytes(dir / "read-only.csv", "kept");
    fs::permissions(dir / "read-only.csv", fs::perms(0444));
    // link.csv points at a real regular file and is still refused, so a link is never followed or
    // replaced.
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"link.csv", "it is not a regular file"},
        {"null.csv", "it is not a regular file"},
        {"fifo.csv", "it is not a regular file"},
        {"read-only.csv", "it is read-only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // symlink_status does not follow links, so the same type afterwards shows that no link or
        // FIFO was swapped for a regular file.
        const fs::file_type type_before = fs::symlink_status(dir / c.name).type();
        try {
            write_file_atomically(dir / c.name, "new");
            FAIL() << "expected a ProjectError";
        } catch (const ProjectError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(c.name), std::string::npos) << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        }
        EXPECT_EQ(fs::symlink_status(dir / c.name).type(), type_before);
    }
    EXPECT_EQ(read_bytes(dir / "real.csv"), "kept");
    EXPECT_EQ(read_bytes(dir / "read-only.csv"), "kept");
    EXPECT_EQ(entries_in(dir.path()), 5u) << "no temporary file left behind";
}

TEST(AtomicWrite, RefusesBeforeWritingWhatWouldBeTooLongToReadBack) {
    TempDir dir;
    write_bytes(dir / "MQTT_Set_Topic.xml", "old");
    // kMaxReadBytes is 67108864, and a file of exactly that size is written and read back. One
    // more byte would make a file read_file_bytes refuses, so the write is refused before it
    // starts, and the message gives 67108865.
    std::string bytes(kMaxReadBytes, 'x');
    write_file_atomically(dir / "at-the-limit.xml", bytes);
    EXPECT_EQ(read_file_bytes(dir / "at-the-limit.xml").size(), kMaxReadBytes);
    bytes.push_back('x');
    try {
        write_file_atomically(dir / "MQTT_Set_Topic.xml", bytes);
        FAIL() << "expected a ProjectError";
    } catch (const ProjectError& e) {
        EXPECT_NE(std::string(e.what()).find("it would be 67108865 bytes long, more than the 67108864"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(read_bytes(dir / "MQTT_Set_Topic.xml"), "old");
    EXPECT_EQ(entries_in(dir.path()), 2u);
}

TEST(AtomicWrite, NewFilesTakeTheirAccessAndReplacedFilesKeepTheirMode) {
    TempDir dir;
    // umask returns the previous mask, which is restored below. With 022, a Shared file gets 0644
    // and OwnerOnly gets 0600; with 077, even Shared gets 0600.
    const mode_t umask_now = ::umask(022);
    write_file_atomically(dir / "shared.xml", "a");
    write_file_atomically(dir / "private.xml", "a", NewFileAccess::OwnerOnly);
    EXPECT_EQ(fs::status(dir / "shared.xml").permissions() & fs::perms::all, fs::perms(0644));
    EXPECT_EQ(fs::status(dir / "private.xml").permissions() & fs::perms::all, fs::perms(0600));
    ::umask(077);
    write_file_atomically(dir / "masked.xml", "a");
    EXPECT_EQ(fs::status(dir / "masked.xml").permissions() & fs::perms::all, fs::perms(0600));
    ::umask(umask_now);

    // Whatever the access asked for a new file, a replaced one keeps its mode exactly.
    for (const auto& [mode, access] : {std::pair{0600, NewFileAccess::Shared}, std::pair{0640, NewFileAccess::OwnerOnly},
                                       std::pair{0755, NewFileAccess::Shared}}) {
        // Each round sets the mode of an existing file before replacing it. 0640 with OwnerOnly
        // shows the requested access is ignored for a replaced file, and 0755 shows execute bits
        // are kept.
        write_bytes(dir / "kept.xml", "old");
        fs::permissions(dir / "kept.xml", fs::perms(mode));
        write_file_atomically(dir / "kept.xml", "new", access);
        EXPECT_EQ(read_bytes(dir / "kept.xml"), "new");
        EXPECT_EQ(fs::status(dir / "kept.xml").permissions() & fs::perms::all, fs::perms(mode)) << std::oct << mode;
    }
}

TEST(AtomicWrite, ADiskFullHalfwayLeavesTheOldFileWholeAndSaysSo) {
    TempDir dir;
    write_bytes(dir / "MQTT_Set_Topic.xml", "old contents");
    std::string error;
    {
        // The limit lasts only for this block, so the reads afterwards are not limited. If nothing
        // throws, error stays empty and the name check below fails.
        testing::FileSizeLimit disk_full(4096);
        try {
            write_file_atomically(dir / "MQTT_Set_Topic.xml", std::string(100000, 'n'));
        } catch (const ProjectError& e) {
            error = e.what();
        }
    }
    EXPECT_NE(error.find("MQTT_Set_Topic.xml"), std::string::npos) << error;
    EXPECT_EQ(read_bytes(dir / "MQTT_Set_Topic.xml"), "old contents");
    EXPECT_EQ(entries_in(dir.path()), 1u);
}
#endif

TEST(AtomicWrite, TemporaryFilesOfInterruptedWritesOfTheTargetAreRemoved) {
    TempDir dir;
    // Only temporaries named after this target with a 16-digit hex part are swept; a shorter part
    // or another target's name is left alone.
    write_bytes(dir / "Ethernet_Update.xml.00112233aabbccdd.tmp", "killed job");
    write_bytes(dir / "Ethernet_Update.xml.0011.tmp", "not ours");
    write_bytes(dir / "ParGen.xml.00112233aabbccdd.tmp", "another target's");
    write_file_atomically(dir / "Ethernet_Update.xml", "job");
    EXPECT_FALSE(fs::exists(dir / "Ethernet_Update.xml.00112233aabbccdd.tmp"));
    EXPECT_TRUE(fs::exists(dir / "Ethernet_Update.xml.0011.tmp"));
    EXPECT_TRUE(fs::exists(dir / "ParGen.xml.00112233aabbccdd.tmp"));
}

}  // namespace
}  // namespace tessera
