// The fleet script of the user guide, run as a user would run it: it creates, sets, imports
// topics, checks and builds twenty projects with cfg2093.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/project_files.h"
#include "pargen/pargen_file.h"
#include "run_command.h"
#include "support/temp_dir.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// Cuts the script out of the user guide: the text after the begin marker and its opening shell
// fence, up to the closing fence before the end marker.
std::string fleet_script() {
    const std::string guide = read_bytes(TESSERA_SOURCE_DIR "/docs/USER_GUIDE.md");
    const std::string begin = "<!-- fleet-script:begin -->\n```sh\n";
    const auto start = guide.find(begin);
    const auto end = guide.find("```\n<!-- fleet-script:end -->");
    // A missing marker, or an end found before the start, returns an empty string, which the test
    // reports. Checking end < start keeps the substr length from wrapping.
    if (start == std::string::npos || end == std::string::npos || end < start) return {};
    return guide.substr(start + begin.size(), end - start - begin.size());
}

TEST(FleetScript, TheUserGuidesScriptMakesTwentyCheckedAndBuiltProjects) {
    const std::string script = fleet_script();
    ASSERT_FALSE(script.empty()) << "docs/USER_GUIDE.md has no fleet script between its markers";
    TempDir work;
    write_bytes(work / "fleet.sh", script);
    // The script reads the MQTT password from this file. The test later checks that it reaches
    // every project and never the output.
    write_bytes(work / "mqtt-password.txt", "pw-Quokka-1");
    // The script runs from work with the build folder first on PATH, so the cfg2093 it calls is
    // the one just built.
    const std::string command = "cd " + testing::shell_quoted(work.path().string()) +
                                " && PATH=" + testing::shell_quoted(TESSERA_BIN_DIR) +
                                ":\"$PATH\" sh fleet.sh";
    const testing::CommandResult run = testing::run_command("/bin/sh", {"-c", command});
    ASSERT_EQ(run.exit_code, 0) << run.output;

    // The script makes Press1 to Press20. Project n must carry client ID press-n and Ethernet_IP4
    // value 100+n; for example, Press7 gets press-7 and 107.
    for (int n = 1; n <= 20; ++n) {
        const fs::path press = work / ("Press" + std::to_string(n));
        const ProjectFiles files = project_files(press);
        const TParGenSettings s = load_pargen_file(files.pargen);
        EXPECT_EQ(s.text("MQTT_Client_ID"), "press-" + std::to_string(n));
        EXPECT_EQ(s.text("Ethernet_IP4"), std::to_string(100 + n));
        EXPECT_EQ(s.text("MQTT_Server_URL"), "broker.plant.local");
        EXPECT_EQ(s.text("MQTT_Password"), "pw-Quokka-1");
        EXPECT_EQ(s.text("WiFi_Type"), "1");
        // Each project's topic file must be byte-identical to the template's.
        EXPECT_EQ(read_bytes(files.topics), read_bytes(work / "Template" / "MQTT_Set_Topic.xml"));
        // Bank 1 must be exactly 2048 bytes; here bank 2 only needs to be non-empty.
        EXPECT_EQ(read_bytes(files.bank1).size(), 2048u) << press;
        EXPECT_FALSE(read_bytes(files.bank2).empty()) << press;
    }
    EXPECT_NE(read_bytes(work / "Template" / "MQTT_Set_Topic.xml").find("plant/press/pressure"),
              std::string::npos);
    // The check reports every folder, in the order the shell gave them.
    EXPECT_NE(run.output.find("Press10: ok\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("pw-Quokka-1"), std::string::npos) << "the script never prints the password";
}

}  // namespace
}  // namespace tessera
