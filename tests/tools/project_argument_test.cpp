// Every command that takes a project folder also takes the name of a project in the program
// folder's PROJECTS, as the user guide's examples do, and says which folder it used; a folder
// of that name where the command runs comes first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "run_command.h"
#include "support/temp_dir.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::shell_quoted;
using testing::TempDir;

struct Outcome {
    int exit_code;
    std::string out;
    std::string err;
};

// cfg2093 with the arguments, started in folder with the program folder home.
Outcome cfg2093_in(const fs::path& folder, const fs::path& home, const std::string& arguments) {
    const fs::path out = home / "out.txt";
    const fs::path err = home / "err.txt";
    const std::string line = "cd " + shell_quoted(folder.string()) +
                             " && TESSERA_HOME=" + shell_quoted(home.string()) + " " +
                             shell_quoted(TESSERA_BIN_DIR "/cfg2093") + " " + arguments + " >" +
                             shell_quoted(out.string()) + " 2>" + shell_quoted(err.string());
    const int status = std::system(("sh -c " + shell_quoted(line)).c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_bytes(out), read_bytes(err)};
}

TEST(ProjectArgument, EveryCommandFindsAProjectByItsNameInProjects) {
    TempDir home;
    TempDir work;
    const fs::path project = home / "PROJECTS" / "Line 1";
    fs::create_directories(home / "PROJECTS");
    ASSERT_EQ(cfg2093_in(home / "PROJECTS", home.path(), "new 'Line 1'").exit_code, 0);
    const std::string used = "using the project folder \"" + project.string() + "\"\n";

    const struct {
        std::string arguments;
        const char* command;
    } commands[] = {
        {"set 'Line 1' NTP_Poll_Time=3600", "set"},
        {"get 'Line 1' NTP_Poll_Time", "get"},
        {"check 'Line 1'", "check"},
        {"build 'Line 1'", "build"},
        {"map 'Line 1'", "map"},
        {"topics export 'Line 1' --table publish", "topics"},
        {"diff 'Line 1' 'Line 1'", "diff"},
        {"new Copy --from 'Line 1'", "new"},
        {"job 'Line 1' --ip 127.0.0.1", "job"},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.arguments);
        const Outcome r = cfg2093_in(work.path(), home.path(), c.arguments);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(r.err.find(std::string("cfg2093 ") + c.command + ": " + used), std::string::npos) << r.err;
    }
    // What they did happened in PROJECTS, not where they ran.
    EXPECT_EQ(cfg2093_in(work.path(), home.path(), "get 'Line 1' NTP_Poll_Time").out, "NTP_Poll_Time=3600\n");
    EXPECT_TRUE(fs::exists(project / "bin" / "bank1.bin"));
    EXPECT_FALSE(fs::exists(work / "Line 1"));
    EXPECT_NE(read_bytes(work / "Copy" / "ParGen.xml").find("3600"), std::string::npos);
}

TEST(ProjectArgument, AFolderWhereTheCommandRunsComesFirstAndAMissingNameStaysMissing) {
    TempDir home;
    TempDir work;
    fs::create_directories(home / "PROJECTS");
    ASSERT_EQ(cfg2093_in(home / "PROJECTS", home.path(), "new Press").exit_code, 0);
    ASSERT_EQ(cfg2093_in(home / "PROJECTS", home.path(), "set Press NTP_Poll_Time=1").exit_code, 0);
    ASSERT_EQ(cfg2093_in(work.path(), home.path(), "new Press").exit_code, 0);
    ASSERT_EQ(cfg2093_in(work.path(), home.path(), "set Press NTP_Poll_Time=2").exit_code, 0);

    Outcome r = cfg2093_in(work.path(), home.path(), "get Press NTP_Poll_Time");
    EXPECT_EQ(r.out, "NTP_Poll_Time=2\n");
    EXPECT_EQ(r.err, "") << "nothing to say when the folder is where the command runs";

    r = cfg2093_in(work.path(), home.path(), "get Nowhere");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, "cfg2093 get: the project folder \"Nowhere\" does not exist\n");
    r = cfg2093_in(work.path(), home.path(), "get ../PROJECTS/Press");
    EXPECT_EQ(r.exit_code, 2) << "only a project's name is looked up, never a path";
}

}  // namespace
}  // namespace tessera
