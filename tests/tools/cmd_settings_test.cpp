// cfg2093 new, get and set: projects created, read and changed from the command line with the
// settings dialog's rules.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "pargen/pargen_file.h"
#include "run_command.h"
#include "secret_fixture.h"
#include "support/temp_dir.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::SplitOutput;
using testing::TempDir;
using testing::write_bytes;

// Runs cfg2093 as a separate command through testing::run_cfg2093 and checks only what it leaves
// behind: exit code, standard output, standard error and the files in a temporary project folder.
// Most tests first run new, then set or get, and compare results with what save_pargen_file and
// load_pargen_file make of the same settings. Across the cases, exit 0 means done, 1 means a name
// or value was refused, and 2 means something could not be read or the command line was wrong.
// Every path goes through shell_quoted, so the blank in "Press 1" stays part of one argument.
std::string quoted(const fs::path& p) { return testing::shell_quoted(p.string()); }

// Each test gets two fresh temporary folders. Input files such as keys go in scratch, so they
// never add to the entries counted in the project folder.
class SettingsCommands : public ::testing::Test {
protected:
    TempDir scratch;
    TempDir root;
    // Members are set up in declaration order, so root must stay declared before project, which is
    // built from it. The folder does not exist until a test runs new or creates it.
    fs::path project = root / "Press 1";

    SplitOutput cfg2093(const std::string& arguments) const {
        return testing::run_cfg2093(scratch.path(), arguments);
    }
    // Only the project path is quoted here. Assignments are passed as written, so a value with
    // blanks must carry its own shell quotes, as in 'Select_Device= only ethernet cable'.
    SplitOutput set(const std::string& assignments) const {
        return cfg2093("set " + quoted(project) + " " + assignments);
    }
    // With the default empty argument, get names no key and prints every key (see the 118-line
    // check below).
    SplitOutput get(const std::string& arguments = "") const {
        return cfg2093("get " + quoted(project) + " " + arguments);
    }
};

TEST_F(SettingsCommands, NewCreatesTheFolderWithBinUnderStepOnesNameRules) {
    SplitOutput run = cfg2093("new " + quoted(project));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(fs::is_directory(project / "bin"));
    EXPECT_TRUE(fs::is_empty(project / "bin"));

    struct Case {
        fs::path folder;
        const char* err;
    };
    // The first case reuses project, which the run above just made, so its message gives the
    // reason "directory already exists". The other cases get the plain message. Each refusal must
    // exit 1 with exactly that standard error.
    for (const Case& c : {
             Case{project, "Error! Name project is not valid because directory already exists\n"},
             Case{root / "a:b", "Error! Name project is not valid\n"},       // not a name Windows takes
             Case{root / "Press 1 ", "Error! Name project is not valid\n"},  // a blank at the end
             Case{root / "missing" / "deeper", "Error! Name project is not valid\n"},  // one level only
         }) {
        run = cfg2093("new " + quoted(c.folder));
        EXPECT_EQ(run.exit_code, 1) << c.folder;
        EXPECT_EQ(run.err, c.err) << c.folder;
    }
    // A refused name leaves nothing on disk. For "missing/deeper", new creates neither the folder
    // nor its absent parent.
    EXPECT_FALSE(fs::exists(root / "a:b"));
    EXPECT_FALSE(fs::exists(root / "missing"));
}

TEST_F(SettingsCommands, NewFromCopiesSettingsAndTopicsButNotImages) {
    const fs::path source = root / "Template";
    fs::create_directories(source);
    // The source holds the fixture's secrets, which is why the copy's permission bits are checked
    // below.
    save_pargen_file(source / "ParGen.xml", testing::settings_with_secrets());
    write_bytes(source / "MQTT_Set_Topic.xml",
                "<MQTT_Set_Topic><MQTT_Publish/><MQTT_Subscribe/></MQTT_Set_Topic>");
    write_bytes(source / "bin" / "bank1.bin", "old image");
    const SplitOutput run = cfg2093("new " + quoted(project) + " --from " + quoted(source));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(read_bytes(project / "ParGen.xml"), read_bytes(source / "ParGen.xml"));
    EXPECT_EQ(read_bytes(project / "MQTT_Set_Topic.xml"), read_bytes(source / "MQTT_Set_Topic.xml"));
    EXPECT_TRUE(fs::is_directory(project / "bin"));
    EXPECT_FALSE(fs::exists(project / "bin" / "bank1.bin"));
    // st_mode & 077 keeps the group and other permission bits. For example, 0600 gives 0 and
    // passes, while 0644 gives 044 and fails.
    struct stat info {};
    ASSERT_EQ(::stat((project / "ParGen.xml").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u) << "the copy of the passwords is its owner's only";

    // A source that is not there creates nothing.
    const SplitOutput missing =
        cfg2093("new " + quoted(root / "Other") + " --from " + quoted(root / "nowhere"));
    // A missing --from source counts as unreadable input (exit 2), not a refused name, and the new
    // folder is not created.
    EXPECT_EQ(missing.exit_code, 2);
    EXPECT_FALSE(fs::exists(root / "Other"));
}

// The cases run in order against one project, so values stored by a good case stay in the file for
// later cases. Every refused case must leave the file's bytes as they were.
TEST_F(SettingsCommands, SetStoresWhatTheDialogWouldAndRefusesEverythingElseLeavingTheFileAsItWas) {
    ASSERT_EQ(cfg2093("new " + quoted(project)).exit_code, 0);
    write_bytes(scratch / "client.key", std::string(testing::kFixtureSecrets[2].value));
    // The lone 0xE9 byte at the end is not valid UTF-8, so reading this file as a value must be
    // refused.
    write_bytes(scratch / "not-utf8.txt", "caf\xE9");
    struct Case {
        std::string arguments;
        int exit_code;
        std::string err;                                          // what standard error starts with
        std::vector<std::pair<const char*, std::string>> stored;  // for a good change
    };
    // Choices are given by item text and stored as an index. "station" matches "Station" and is
    // stored as 1. "10" is item index 9. " only ethernet cable" keeps its leading blank and is
    // stored as 0. GSM_GPRS_AUTHTYPE instead stores the item's own text, "PAP or CHAP".
    // "MQTT_Password=a=b" splits at the first '=' only. "WiFi_Type=1" is refused because indices
    // are not accepted as input. The good assignment beside "Mqtt_Server_Port" is dropped with the
    // refusal. A word without '=' is a usage error and exits 2.
    const std::vector<Case> cases = {
        {"MQTT_Server_URL=broker.plant NTP_Poll_Time=3600",
         0,
         "",
         {{"MQTT_Server_URL", "broker.plant"}, {"NTP_Poll_Time", "3600"}}},
        // A choice by its item text, as the dialog shows it; the index follows.
        {"WiFi_Type=station WiFi_Max_Client=10 'Select_Device= only ethernet cable'",
         0,
         "",
         {{"WiFi_Type", "1"}, {"WiFi_Max_Client", "9"}, {"Select_Device", "0"}}},
        {"'GSM_GPRS_AUTHTYPE=pap or chap' WiFi_Channel='Auto Search'",
         0,
         "",
         {{"GSM_GPRS_AUTHTYPE", "PAP or CHAP"}, {"WiFi_Channel", "0"}}},
        {"TLS_Enable=1 MQTT_Password=a=b", 0, "", {{"TLS_Enable", "1"}, {"MQTT_Password", "a=b"}}},
        // A secret from a file, byte for byte.
        {"--from-file TLS_Client_Auth_Key=" + quoted(scratch / "client.key"),
         0,
         "",
         {{"TLS_Client_Auth_Key", std::string(testing::kFixtureSecrets[2].value)}}},
        // Refusals by name; nothing of the command is kept.
        {"MQTT_Server_URL=x Mqtt_Server_Port=1",
         1,
         "cfg2093 set: \"Mqtt_Server_Port\" is not a ParGen.xml key",
         {}},
        {"WiFi_Type=Router",
         1,
         "cfg2093 set: \"Router\" is not a value of WiFi_Type; it takes \"Access Point\", \"Station\"",
         {}},
        {"WiFi_Type=1", 1, "cfg2093 set: \"1\" is not a value of WiFi_Type", {}},
        {"TLS_Enable=yes", 1, "cfg2093 set: TLS_Enable takes 1 or 0, not \"yes\"", {}},
        {"GSM_GPRS_PIN=123456789", 1, "cfg2093 set: GSM_GPRS_PIN takes at most 8 characters\n", {}},
        {"GSM_GPRS_PIN=12a4", 1, "cfg2093 set: GSM_GPRS_PIN takes the digits 0 to 9 only\n", {}},
        {"--from-file MQTT_Password=" + quoted(scratch / "not-utf8.txt"),
         1,
         "cfg2093 set: the value of MQTT_Password is not UTF-8 text\n",
         {}},
        // The dialog's checks on the whole result: its message, exit 1.
        {"MQTT_Server_URL=y Ethernet_IP3=256",
         1,
         "Error Ethernet!! IP Address 3 must be between 0 and 255\n",
         {}},
        {"NTP_Poll_Time=", 1, "Error NTP", {}},
        // What cannot be read: exit 2.
        {"--from-file WiFi_PWD=" + quoted(scratch / "missing.txt"), 2, "cfg2093 set: ", {}},
        {"MQTT_Server_URL", 2, "Usage: cfg2093 set", {}},
    };
    // before is read again on each pass because the earlier good cases have changed the file.
    for (const Case& c : cases) {
        // The empty fallback covers the state before the first good case, when new has not written
        // ParGen.xml yet.
        const std::string before =
            fs::exists(project / "ParGen.xml") ? read_bytes(project / "ParGen.xml") : "";
        const SplitOutput run = set(c.arguments);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.arguments << "\n" << run.err;
        // A prefix compare: substr(0, n) returns the whole string when err is shorter, so a
        // too-short err fails the check and does not throw.
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << c.arguments;
        // set never prints to standard output, whether it succeeds or fails.
        EXPECT_EQ(run.out, "") << c.arguments;
        if (c.exit_code != 0) {
            EXPECT_EQ(read_bytes(project / "ParGen.xml"), before) << c.arguments;
            continue;
        }
        const TParGenSettings saved = load_pargen_file(project / "ParGen.xml");
        // Only the keys a case lists are checked. The other keys are covered by the whole-settings
        // comparison in the next test.
        for (const auto& [key, text] : c.stored) EXPECT_EQ(saved.text(key), text) << c.arguments;
    }
    // A refusal writes nothing beside the file either.
    std::size_t entries = 0;
    // The bool adds 0 or 1, so every entry except bin is counted. The expected count of 1 means
    // only ParGen.xml is there, with no temporary or backup file left beside it.
    for (const auto& entry : fs::directory_iterator(project)) entries += entry.path().filename() != "bin";
    EXPECT_EQ(entries, 1u);
}

// Because new writes no ParGen.xml, set must start from TParGenSettings::new_project(). The
// whole-object comparison shows that every other key kept its default.
TEST_F(SettingsCommands, SetOnAProjectWithoutParGenStartsFromTheNewProjectValues) {
    ASSERT_EQ(cfg2093("new " + quoted(project)).exit_code, 0);
    const SplitOutput run = set("NTP_Poll_Time=60");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    TParGenSettings expected = TParGenSettings::new_project();
    expected.set_text("NTP_Poll_Time", "60");
    EXPECT_EQ(load_pargen_file(project / "ParGen.xml"), expected);

    // A damaged file is not replaced from the command line.
    write_bytes(project / "ParGen.xml", "<Par_Gen><NTP_Poll_Time>");
    // A truncated file cannot be read, so set exits 2 and leaves those bytes in place.
    EXPECT_EQ(set("NTP_Poll_Time=70").exit_code, 2);
    EXPECT_EQ(read_bytes(project / "ParGen.xml"), "<Par_Gen><NTP_Poll_Time>");
}

TEST_F(SettingsCommands, GetPrintsChoicesAsTheirItemTextsAndMasksSecrets) {
    fs::create_directories(project);
    TParGenSettings settings = testing::settings_with_secrets();
    settings.set_text("WiFi_Type", "1");
    settings.set_text("WiFi_Max_Client", "9");
    settings.set_text("WiFi_Channel", "0");
    // An index of -1 matches no item and prints as an empty value.
    settings.set_text("Select_Device", "-1");
    // The line break is printed as the two characters backslash and n, so each key stays on one
    // output line.
    settings.set_text("MQTT_Server_URL", "line\nbreak");
    save_pargen_file(project / "ParGen.xml", settings);

    SplitOutput run =
        get("WiFi_Type WiFi_Max_Client WiFi_Channel Select_Device MQTT_Server_URL MQTT_Password");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out,
              "WiFi_Type=Station\nWiFi_Max_Client=10\nWiFi_Channel=Auto Search\nSelect_Device=\n"
              "MQTT_Server_URL=line\\nbreak\nMQTT_Password=********\n");

    // JSON output keeps the order in which keys were asked for, and it masks secrets the same way.
    run = get("WiFi_Type MQTT_Password --json");
    EXPECT_EQ(run.out, "{\n  \"WiFi_Type\": \"Station\",\n  \"MQTT_Password\": \"********\"\n}\n");

    run = get();
    EXPECT_EQ(run.exit_code, 0);
    // Without key names, get prints one line per key: 118 lines, the same count that get --keys
    // lists.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 118);
    EXPECT_NE(run.out.find("\nEthernet_IP1=192\n"), std::string::npos);
    EXPECT_NE(run.out.find("\nGSM_GPRS_PIN=********\n"), std::string::npos);

    run = get("MQTT_Password GSM_GPRS_PIN --show-secrets");
    EXPECT_EQ(run.out, "MQTT_Password=pw-Quokka-1\nGSM_GPRS_PIN=80613579\n");

    // An unknown key exits 1 and points to --keys. A project folder that does not exist exits 2.
    run = get("Nope");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "cfg2093 get: \"Nope\" is not a ParGen.xml key (see cfg2093 get --keys)\n");
    EXPECT_EQ(cfg2093("get " + quoted(root / "nowhere")).exit_code, 2);
}

// secrets_in reports, as blank-separated names, which fixture secrets appear in a text. An empty
// result means none leaked, checked here over standard output and standard error together.
TEST_F(SettingsCommands, GetWithoutShowSecretsNeverPrintsOne) {
    fs::create_directories(project);
    save_pargen_file(project / "ParGen.xml", testing::settings_with_secrets());
    for (const char* arguments : {"", "--json",
                                  "MQTT_Password WiFi_PWD TLS_Client_Auth_Key "
                                  "TLS_Client_Auth_Key_Password GSM_GPRS_PIN GSM_GPRS_PASSWORD"}) {
        const SplitOutput run = get(arguments);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(testing::secrets_in(run.out + run.err), "") << arguments;
    }
    // With --show-secrets, all six secrets appear, named in this order and each followed by a
    // blank.
    EXPECT_EQ(testing::secrets_in(get("--show-secrets").out),
              "MQTT_Password WiFi_PWD TLS_Client_Auth_Key TLS_Client_Auth_Key_Password GSM_GPRS_PIN "
              "GSM_GPRS_PASSWORD ");
}

// --keys needs no project. Each line is tab-separated: key, kind, dialog page and caption, then a
// last field that is empty for plain text and lists the allowed items or range, such as "0..255",
// for choices and octets.
TEST_F(SettingsCommands, KeysListEveryKeyWithItsPlaceInTheDialog) {
    const SplitOutput run = cfg2093("get --keys");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 118);
    for (const char* line : {
             "\nMQTT_Password\ttext (secret)\t4. MQTT\tPassword\t\n",
             "\nWiFi_Type\tchoice\t8. Wi-Fi\t",
             "\nEthernet_IP3\toctet\t5. ",
             "\nWiFi_EN_Gateway\tflag\t8. Wi-Fi\t",
         }) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line;
    }
    EXPECT_NE(run.out.find("\"Access Point\", \"Station\"\n"), std::string::npos);
    EXPECT_NE(run.out.find("(octet 3)\t\"0..255\"\n"), std::string::npos);
    const SplitOutput json = cfg2093("get --keys --json");
    EXPECT_NE(json.out.find("{\"key\": \"GSM_GPRS_PIN\", \"caption\": "), std::string::npos);
    EXPECT_NE(json.out.find("\"secret\": true}"), std::string::npos);
}

}  // namespace
}  // namespace tessera
