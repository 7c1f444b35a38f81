#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "broker/private_folder.h"
#include "support/temp_dir.h"

namespace tessera::broker {
namespace {

namespace fs = std::filesystem;

mode_t mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(PrivateFolder, OnlyTheUserMayEnterOrReadAndNothingIsLeftBehind) {
    testing::TempDir parent;
    const mode_t old_mask = ::umask(0);  // the widest a user could have set
    fs::path folder;
    fs::path key;
    {
        PrivateFolder f(parent.path());
        folder = f.path();
        key = f.write("client.key", "-----BEGIN PRIVATE KEY-----\n");
        EXPECT_EQ(folder.parent_path(), parent.path());
        EXPECT_EQ(mode_of(folder), 0700u);
        EXPECT_EQ(mode_of(key), 0600u);
        EXPECT_EQ(testing::read_bytes(key), "-----BEGIN PRIVATE KEY-----\n");
        EXPECT_THROW(f.write("client.key", "again"), std::system_error) << "never over an existing file";
    }
    ::umask(old_mask);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::is_empty(parent.path()));
}

TEST(PrivateFolder, IsRemovedWhenTheWorkThrows) {
    testing::TempDir parent;
    try {
        PrivateFolder f(parent.path());
        f.write("server-ca.pem", "text");
        throw std::runtime_error("handshake failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(fs::is_empty(parent.path()));
    EXPECT_THROW(PrivateFolder(parent.path() / "no such folder"), std::system_error);
}

}  // namespace
}  // namespace tessera::broker
