#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "common/project_lock.h"
#include "pargen/damaged_copy.h"
#include "pargen/par_gen_editor.h"
#include "pargen/pargen_file.h"
#include "support/english_messages.h"
#include "support/temp_dir.h"

namespace tessera::pargen {
namespace {

namespace fs = std::filesystem;
using testing::english_messages;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

std::string shown(const MessageText& text) { return english_messages().text(text); }

// Values every check passes.
TParGenSettings valid_settings() {
    TParGenSettings s = TParGenSettings::new_project();
    s.set_text("NTP_Poll_Time", "60");
    s.set_text("MQTT_Server_URL", "broker.local");
    return s;
}

TEST(ParGenEditor, OpensTheFileOrTheNewProjectValuesAndAsksBeforeAnEditIsDiscarded) {
    TempDir dir;
    const fs::path file = dir / "ParGen.xml";
    ParGenEditor editor;
    EXPECT_EQ(editor.open(file), TParGenSettings::new_project());  // no file yet
    EXPECT_FALSE(editor.file_damaged());
    EXPECT_TRUE(editor.damaged_notice().empty());
    EXPECT_FALSE(fs::exists(file));

    TParGenSettings stored = valid_settings();
    stored.set_text("MQTT_ASync_Send_Time", "25");  // no control shows it
    save_pargen_file(file, stored);
    EXPECT_EQ(editor.open(file), stored);
    EXPECT_EQ(editor.loaded(), stored);

    // Nothing edited: Cancel closes at once. An edit, even of a flag alone: question 1680.
    EXPECT_FALSE(editor.discard_question(stored));
    TParGenSettings edited = stored;
    edited.set_flag(field("TLS_Enable"), !stored.flag(field("TLS_Enable")));
    ASSERT_TRUE(editor.discard_question(edited));
    EXPECT_EQ(shown(*editor.discard_question(edited)), "Discard the changes to the settings?");

    // A value the controls show otherwise than stored (a choice past its list) is no edit.
    TParGenSettings odd = stored;
    odd.set_text("WiFi_Channel", "99");
    save_pargen_file(file, odd);
    editor.open(file);
    editor.on_screen_after_opening(stored);
    EXPECT_FALSE(editor.discard_question(stored));
    EXPECT_TRUE(editor.discard_question(odd));
}

TEST(ParGenEditor, OkRefusesTheFirstFailingCheckAndWritesOnlyValuesThatPass) {
    TempDir dir;
    const fs::path file = dir / "ParGen.xml";
    ParGenEditor editor;
    editor.open(file);
    TParGenSettings settings = valid_settings();
    settings.set_text("EtherNetIP_NB_Input", "497");
    settings.set_text("Ethernet_IP1", "256");
    const auto refused = editor.save(settings);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->parts.front().index, 576);  // the first failing step only
    EXPECT_FALSE(fs::exists(file));

    settings.set_text("Ethernet_IP1", "192");
    ASSERT_TRUE(editor.save(settings));
    EXPECT_EQ(shown(*editor.save(settings)),
              "Error EtherNet/IP!! Number Byte Input must be between 0 and 496");
    EXPECT_FALSE(fs::exists(file));

    settings.set_text("EtherNetIP_NB_Input", "496");
    EXPECT_FALSE(editor.save(settings));
    EXPECT_EQ(read_bytes(file), pargen_file_text(settings));
    // The saved values are what Cancel compares with from now on.
    EXPECT_FALSE(editor.discard_question(settings));
    EXPECT_EQ(editor.loaded(), settings);
}

TEST(ParGenEditor, ADamagedFileOpensAtTheNewProjectValuesAndIsKeptBesideOnTheFirstSave) {
    TempDir dir;
    const fs::path file = dir / "ParGen.xml";
    ParGenEditor editor;
    save_pargen_file(file, valid_settings());
    editor.open(file);  // an earlier opening with other values leaves nothing behind

    const std::string damaged = "<Par_Gen><NTP_Poll_Time>5</NTP_Poll_Time><oops></Par_Gen>";
    write_bytes(file, damaged);
    EXPECT_EQ(editor.open(file), TParGenSettings::new_project());
    EXPECT_TRUE(editor.file_damaged());
    const std::string notice = shown(editor.damaged_notice());
    EXPECT_NE(notice.find(file.string()), std::string::npos) << notice;
    const std::string tail = "\n\n" + english_messages()[par_gen_editor_message::kDamagedNewValues] + "\n" +
                             english_messages()[par_gen_editor_message::kDamagedKeptOnOk];
    ASSERT_GT(notice.size(), tail.size());
    EXPECT_EQ(notice.substr(notice.size() - tail.size()), tail);

    // A refused OK keeps no copy yet.
    EXPECT_TRUE(editor.save(TParGenSettings::new_project()));
    EXPECT_FALSE(fs::exists(damaged_copy_path(file)));

    EXPECT_FALSE(editor.save(valid_settings()));
    EXPECT_EQ(read_bytes(damaged_copy_path(file)), damaged);
    EXPECT_EQ(load_pargen_file(file), valid_settings());
    EXPECT_FALSE(editor.file_damaged());
    EXPECT_TRUE(editor.damaged_notice().empty());

    // The next save over the sound file keeps no copy.
    fs::remove(damaged_copy_path(file));
    EXPECT_FALSE(editor.save(valid_settings()));
    EXPECT_FALSE(fs::exists(damaged_copy_path(file)));
}

TEST(ParGenEditor, ASaveThatCannotBeDoneSaysWhyAndLeavesTheFileAsItWas) {
    TempDir dir;
    const fs::path file = dir / "ParGen.xml";
    const std::string damaged = "<Par_Gen><oops>";
    write_bytes(file, damaged);
    ParGenEditor editor(std::chrono::milliseconds(0));
    editor.open(file);

    {
        // Another program holds the project.
        const ProjectLock other_program(dir.path());
        const auto refused = editor.save(valid_settings());
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->parts.front().index, kProjectBusyMessage);
        EXPECT_EQ(read_bytes(file), damaged);
    }

    // The damaged file cannot be kept (a folder stands where its copy goes): 408, then why.
    fs::create_directory(damaged_copy_path(file));
    const auto not_kept = editor.save(valid_settings());
    ASSERT_TRUE(not_kept);
    const std::string text = shown(*not_kept);
    EXPECT_EQ(text.rfind(english_messages()[par_gen_editor_message::kDamagedNotKept] + "\n", 0), 0u) << text;
    EXPECT_GT(text.size(), english_messages()[par_gen_editor_message::kDamagedNotKept].size() + 1);
    EXPECT_EQ(read_bytes(file), damaged);
    EXPECT_TRUE(editor.file_damaged());
    fs::remove(damaged_copy_path(file));

    // The project folder went away: the write's own error.
    const fs::path gone = dir / "gone" / "ParGen.xml";
    editor.open(gone);
    const auto unwritable = editor.save(valid_settings());
    ASSERT_TRUE(unwritable);
    EXPECT_FALSE(fs::exists(gone));
}

// Values a single-line field would not take are kept and named once after the opening, row by
// row; a multi-line field takes any text.
TEST(ParGenEditor, LoadedValuesAFieldWouldNotTakeAreNamedInRowOrder) {
    TParGenSettings s = TParGenSettings::new_project();
    EXPECT_FALSE(loaded_value_notes(s));
    s.set_text("MQTT_Server_URL", "broker.example\r\n");
    s.set_text("Eth_Conn_Device_Name", std::string(40, 'n'));
    s.set_text("Ethernet_IP2", "1\t2");
    s.set_text("Ethernet_IP3", "1234");  // an octet field has no typing limit: the checks on OK refuse it
    s.set_text("MQTT_Password", "two\r\nlines");
    const auto notes = loaded_value_notes(s);
    ASSERT_TRUE(notes);
    const MessageTable& m = english_messages();
    EXPECT_EQ(shown(*notes), m[par_gen_editor_message::kLoadedKeptAsTheyAre] + "\n" + m[4251] + ": " +
                                 m.text(MessageRef{1404, {"40", "31"}}) + "\n" + m[429] + ": " +
                                 m.text(MessageRef{1405, {"U+000D"}}) + "\n" + m[456] + ": " +
                                 m.text(MessageRef{1405, {"U+0009"}}));
}

}  // namespace
}  // namespace tessera::pargen
