#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "broker/private_folder.h"
#include "support/temp_dir.h"

namespace tessera::broker {
namespace {

namespace fs = std::filesystem;

fs::path make_folder(const fs::path& path, mode_t mode) {
    fs::create_directory(path);
    ::chmod(path.c_str(), mode);
    return path;
}

// Folders an earlier, killed connection test left with the client key in them go; whatever
// merely resembles them stays.
TEST(StalePrivateFolders, OnlyTheUsersOwnPrivateFoldersAreRemoved) {
    testing::TempDir parent;
    const fs::path stale = make_folder(parent / "tessera-broker-a1B2c3", 0700);
    testing::write_bytes(stale / "client.key", "-----BEGIN PRIVATE KEY-----");
    make_folder(stale / "inner", 0700);
    const fs::path stale_empty = make_folder(parent / "tessera-broker-ZZZZZZ", 0700);

    const fs::path open_to_others = make_folder(parent / "tessera-broker-open00", 0755);
    const fs::path other_name = make_folder(parent / "tessera-broker-toolong1", 0700);
    const fs::path other_prefix = make_folder(parent / "tessera-brokers-abcdef", 0700);
    const fs::path file = parent / "tessera-broker-file00";
    testing::write_bytes(file, "not a folder");
    const fs::path target = make_folder(parent / "kept", 0700);
    testing::write_bytes(target / "client.key", "kept");
    const fs::path link = parent / "tessera-broker-link00";
    fs::create_directory_symlink(target, link);

    EXPECT_EQ(remove_stale_private_folders(parent.path()), 2u);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(stale_empty));
    for (const fs::path& kept : {open_to_others, other_name, other_prefix, file, target / "client.key"}) {
        EXPECT_TRUE(fs::exists(kept)) << kept;
    }
    EXPECT_TRUE(fs::is_symlink(link));

    EXPECT_EQ(remove_stale_private_folders(parent / "no such folder"), 0u);
}

}  // namespace
}  // namespace tessera::broker
