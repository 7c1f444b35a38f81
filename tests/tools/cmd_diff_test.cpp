// cfg2093 diff: exit status by outcome, the review text, and secrets never printed unasked.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "mqtt_topics/topic_file.h"
#include "pargen/pargen_file.h"
#include "project/project_banks.h"
#include "run_command.h"
#include "secret_fixture.h"
#include "support/temp_dir.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;
using testing::SplitOutput;
using testing::TempDir;

// Quotes each path with shell_quoted, so a path holding spaces reaches the command as one
// argument.
std::string quoted(const fs::path& p) { return testing::shell_quoted(p.string()); }

class DiffCommand : public ::testing::Test {
protected:
    TempDir scratch;
    TempDir root;
    fs::path a = root / "A";
    fs::path b = root / "B";

    // options goes last and may be empty, which leaves a trailing space in the command line.
    SplitOutput diff(const fs::path& x, const fs::path& y, const std::string& options = "") const {
        return testing::run_cfg2093(scratch.path(), "diff " + quoted(x) + " " + quoted(y) + " " + options);
    }
    // Writes a project folder: the given settings, plus a topic file with one complete publish row
    // whose topic is the only value that differs between calls.
    static void save(const fs::path& folder, const TParGenSettings& settings, const std::string& topic) {
        fs::create_directories(folder);
        save_pargen_file(folder / "ParGen.xml", settings);
        TopicTables tables;
        TopicRow row = tables.publish.empty_row();
        row[kTopicColumn] = topic;
        for (const char* column : {"Retained", "FormatHex", "OnChange", "OnCMD", "OnTimer"}) {
            row[*tables.publish.column_of(column)] = "N";
        }
        row[*tables.publish.column_of("QoS")] = "0";
        row[*tables.publish.column_of("DataType")] = "Int";
        row[*tables.publish.column_of("Dimension")] = "4";
        row[*tables.publish.column_of("Position")] = "0";
        tables.publish.append_row(row);
        save_topic_file(folder / "MQTT_Set_Topic.xml", tables);
    }
};

TEST_F(DiffCommand, ExitStatusSaysEqualDifferentOrUnreadable) {
    TParGenSettings settings = testing::settings_with_secrets();
    save(a, settings, "plant/a");
    // Builds the bank images under A/bin before the copy, so B starts as a byte-for-byte copy that
    // includes those images.
    build_and_save_project_banks(a);
    fs::create_directories(b);
    fs::copy(a, b, fs::copy_options::recursive | fs::copy_options::overwrite_existing);

    SplitOutput run = diff(a, b);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "no change\n");
    // A folder of images compares equal to the project it was built from, and a single bank file
    // compares against a bin folder.
    EXPECT_EQ(diff(a, a / "bin").exit_code, 0) << "a project against its own images";
    EXPECT_EQ(diff(a / "bin" / "bank1.bin", b / "bin").exit_code, 0);

    // One setting changes and the publish topic is replaced; the replacement shows as one added
    // and one removed row, which gives the counts 1 and 2.
    settings.set_text("MQTT_Server_Port", "8883");
    save(b, settings, "plant/b");
    run = diff(a, b);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out,
              "4. MQTT\n"
              "  MQTT_Server_Port \"Server Port\": \"1883\" \u2192 \"8883\"\n"
              "Publish topics\n"
              "  added row 1: \"plant/b\"\n"
              "  removed row 1: \"plant/a\"\n"
              "1 settings and 2 topic rows change\n");
    run = diff(a, b, "--json");
    EXPECT_EQ(run.exit_code, 1);
    // Fragments are searched instead of comparing the whole text; the added row has old_row 0, as
    // it had no earlier row, and image_fields stays empty when both sides are projects.
    for (const char* part :
         {"{\"equal\": false, \"changed_settings\": 1, \"changed_topic_rows\": 2,",
          "{\"key\": \"MQTT_Server_Port\", \"caption\": \"Server Port\", \"panel\": \"4. MQTT\", "
          "\"old\": \"1883\", \"new\": \"8883\"}",
          "{\"table\": \"publish\", \"change\": \"added\", \"topic\": \"plant/b\", \"old_row\": 0, "
          "\"new_row\": 1, \"cells\": []}",
          "\"image_fields\": []}\n"}) {
        EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
    }
    // B's bin folder still holds the images copied from A, so this compares A's images with B's
    // current settings, and the image field shows the port change.
    run = diff(a / "bin", b);
    EXPECT_EQ(run.exit_code, 1) << "images against a changed project";
    EXPECT_NE(run.out.find("Server_Port: 1883 \u2192 8883\n"), std::string::npos) << run.out;

    // A missing folder, and a single settings file against a folder, are both unreadable pairs:
    // exit 2, nothing on stdout, and an error prefixed with the command name.
    for (const auto& [x, y] : {std::pair{a, root / "missing"}, std::pair{a / "ParGen.xml", b}}) {
        run = diff(x, y);
        EXPECT_EQ(run.exit_code, 2) << x << " " << y;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("cfg2093 diff: ", 0), 0u) << run.err;
    }
    EXPECT_EQ(diff(a, b, "--bogus").exit_code, 2);
}

TEST_F(DiffCommand, NoOutputHoldsASecretUnlessAskedFor) {
    // A holds new-project settings and B the fixture's secrets, so every secret is a changed value
    // that the diff could print.
    save(a, TParGenSettings::new_project(), "plant/a");
    save(b, testing::settings_with_secrets(), "plant/a");
    build_and_save_project_banks(a);
    build_and_save_project_banks(b);
    for (const auto& [x, y] :
         {std::pair{a, b}, std::pair{b, a}, std::pair{a / "bin", b / "bin"}, std::pair{a, b / "bin"}}) {
        for (const char* options : {"", "--json"}) {
            const SplitOutput run = diff(x, y, options);
            EXPECT_EQ(run.exit_code, 1) << x << " " << y << " " << options << run.err;
            EXPECT_EQ(testing::secrets_in(run.out + run.err), "") << x << " " << y << " " << options;
        }
    }
    // secrets_in lists the secret names it finds in the text, each followed by a space; all six
    // appear only when --show-secrets asks for them.
    EXPECT_EQ(testing::secrets_in(diff(a, b, "--show-secrets").out),
              "MQTT_Password WiFi_PWD TLS_Client_Auth_Key TLS_Client_Auth_Key_Password GSM_GPRS_PIN "
              "GSM_GPRS_PASSWORD ");
    // The images carry three of them (bank 1 the Wi-Fi password, bank 2 the MQTT password and
    // the TLS client key with its password).
    EXPECT_EQ(testing::secrets_in(diff(a / "bin", b / "bin", "--show-secrets --json").out),
              "MQTT_Password WiFi_PWD TLS_Client_Auth_Key TLS_Client_Auth_Key_Password ");
}

}  // namespace
}  // namespace tessera
