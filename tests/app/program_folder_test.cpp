/*
 * Checks how the program picks its data folder and prepares a per-user one. choose_program_folder
 * takes an EnvironmentLookup and the folder holding the executable. It returns a kind, a folder
 * and, for the per-user kind only, the shipped language folder. prepare_per_user_folder then acts
 * on that choice. The tests build real install layouts in temporary folders and pass fake
 * environments, so nothing depends on the machine's own variables.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include <sys/stat.h>

#include "app/program_folder.h"
#include "support/temp_dir.h"

namespace tessera {
namespace {

using testing::TempDir;
using testing::write_bytes;
namespace fs = std::filesystem;
using Kind = ProgramFolderChoice::Kind;

// Turns a map into a lookup. A name that is not in the map yields an empty string, the same value
// an empty variable gives, so these tests treat unset and empty alike.
EnvironmentLookup env(std::map<std::string, std::string> values) {
    // The map is captured by value, so the lookup stays usable after the argument is gone.
    return [values](const char* name) {
        const auto it = values.find(name);
        return it == values.end() ? std::string() : it->second;
    };
}

// <root>/bin beside <root>/share/tessera-cfg2093/LANGUAGE, as `cmake --install` lays it out.
[[maybe_unused]] fs::path make_install_layout(const TempDir& root) {
    fs::create_directories(root / "bin");
    fs::create_directories(root / "share" / "tessera-cfg2093" / "LANGUAGE");
    return root / "bin";
}

// The per-user folder of these cases is the POSIX one (HOME, XDG_DATA_HOME); Windows takes
// APPDATA instead.
#ifndef _WIN32
TEST(ChooseProgramFolder, FollowsEnvironmentThenInstallLayoutThenExecutableFolder) {
    TempDir installed;
    const fs::path installed_bin = make_install_layout(installed);
    TempDir portable;  // a copy unpacked anywhere: no share folder beside it
    struct Case {
        const char* what;
        std::map<std::string, std::string> environment;
        fs::path executable_folder;
        Kind kind;
        fs::path folder;
    };
    // The cases show the order. A non-empty TESSERA_HOME wins. Otherwise an install layout with
    // HOME goes per-user, under an absolute XDG_DATA_HOME or else under HOME/.local/share. With no
    // home, or with no share folder beside the executable, the executable folder is kept.
    const Case cases[] = {
        {"TESSERA_HOME wins over an install", {{"TESSERA_HOME", "/srv/t"}, {"HOME", "/home/u"}},
         installed_bin, Kind::Environment, "/srv/t"},
        {"an empty TESSERA_HOME is not set", {{"TESSERA_HOME", ""}, {"HOME", "/home/u"}},
         installed_bin, Kind::PerUser, "/home/u/.local/share/tessera-cfg2093"},
        {"XDG_DATA_HOME names the data folder", {{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/u"}},
         installed_bin, Kind::PerUser, "/x/data/tessera-cfg2093"},
        {"a relative XDG_DATA_HOME is ignored", {{"XDG_DATA_HOME", "rel"}, {"HOME", "/home/u"}},
         installed_bin, Kind::PerUser, "/home/u/.local/share/tessera-cfg2093"},
        {"installed, but no home to put it in", {}, installed_bin, Kind::Portable, installed_bin},
        {"a portable copy keeps its own folder", {{"HOME", "/home/u"}}, portable.path(),
         Kind::Portable, portable.path()},
    };
    for (const Case& c : cases) {
        const ProgramFolderChoice choice = choose_program_folder(env(c.environment), c.executable_folder);
        EXPECT_EQ(choice.kind, c.kind) << c.what;
        EXPECT_EQ(choice.folder, c.folder) << c.what;
        // Only a per-user choice carries the shipped language folder, which is the source the
        // per-user LANGUAGE folder is filled from.
        EXPECT_EQ(choice.shipped_language_folder.has_value(), c.kind == Kind::PerUser) << c.what;
    }
}

TEST(PreparePerUserFolder, CreatesTheFoldersAndCopiesOnlyMissingLanguageFiles) {
    TempDir installed;
    const fs::path bin = make_install_layout(installed);
    const fs::path shipped = installed / "share" / "tessera-cfg2093" / "LANGUAGE";
    write_bytes(shipped / "English.lng", "STR 0 Begin\n");
    write_bytes(shipped / "Deutsch.lng", "STR 0 Anfang\n");
    write_bytes(shipped / "Deutsch.bmp", "BM");
    TempDir home;
    const ProgramFolderChoice choice = choose_program_folder(env({{"HOME", home.path().string()}}), bin);
    ASSERT_EQ(choice.kind, Kind::PerUser);

    // The first call copies each shipped file, not only the .lng ones, as the .bmp check shows.
    prepare_per_user_folder(choice);
    for (const char* sub : {"PROJECTS", "MASTER", "LANGUAGE"}) EXPECT_TRUE(fs::is_directory(choice.folder / sub)) << sub;
    EXPECT_EQ(testing::read_bytes(choice.folder / "LANGUAGE" / "Deutsch.lng"), "STR 0 Anfang\n");
    EXPECT_EQ(testing::read_bytes(choice.folder / "LANGUAGE" / "Deutsch.bmp"), "BM");

    // The user edits a translation; a new version of the program ships a new file.
    write_bytes(choice.folder / "LANGUAGE" / "Deutsch.lng", "STR 0 Beginn\n");
    fs::remove(choice.folder / "LANGUAGE" / "English.lng");
    write_bytes(shipped / "Deutsch.lng", "STR 0 Start\n");
    // The second call copies English.lng back because it is missing. It keeps the user's
    // Deutsch.lng even though the shipped one changed, because files are copied by presence, not
    // by content.
    prepare_per_user_folder(choice);
    EXPECT_EQ(testing::read_bytes(choice.folder / "LANGUAGE" / "Deutsch.lng"), "STR 0 Beginn\n");
    EXPECT_EQ(testing::read_bytes(choice.folder / "LANGUAGE" / "English.lng"), "STR 0 Begin\n");
}

// A new data folder holds passwords: it and any data folder made for it are open to the user
// only; a folder that was there keeps its mode.
TEST(PreparePerUserFolder, NewFoldersAreOpenToTheirOwnerOnly) {
    TempDir installed;
    const fs::path bin = make_install_layout(installed);
    TempDir home;
    ::chmod(home.path().c_str(), 0755);
    // Home is set to 0755 first, so the final check can show that a folder which already existed
    // keeps its mode.
    const ProgramFolderChoice choice = choose_program_folder(env({{"HOME", home.path().string()}}), bin);
    prepare_per_user_folder(choice);
    const auto mode = [](const fs::path& p) {
        struct stat info {};
        EXPECT_EQ(::stat(p.c_str(), &info), 0) << p;
        return info.st_mode & 07777;
    };
    for (const fs::path& made : {home / ".local", home / ".local" / "share", choice.folder, choice.folder / "PROJECTS",
                                 choice.folder / "LANGUAGE"}) {
        EXPECT_EQ(mode(made), 0700u) << made;
    }
    EXPECT_EQ(mode(home.path()), 0755u);
}

#endif

TEST(PreparePerUserFolder, LeavesOtherFoldersAlone) {
    TempDir portable;
    // With no share folder beside it, the choice is Portable whatever HOME says, and preparing it
    // writes nothing.
    const ProgramFolderChoice choice = choose_program_folder(env({{"HOME", "/nonexistent"}}), portable.path());
    prepare_per_user_folder(choice);
    EXPECT_TRUE(fs::is_empty(portable.path()));  // start-up creates the portable folders itself
}

}  // namespace
}  // namespace tessera
