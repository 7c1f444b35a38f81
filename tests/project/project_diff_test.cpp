// The change review: settings and topic rows of two projects, and device images field by field.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/project_error.h"
#include "common/project_files.h"
#include "common/staged_file_set.h"
#include "mqtt_topics/topic_file.h"
#include "pargen/pargen_file.h"
#include "pargen/setting_values.h"
#include "project/project_banks.h"
#include "project/project_diff.h"
#include "project/sent_images.h"
#include "support/english_messages.h"
#include "support/temp_dir.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;
using testing::english_messages;
using testing::TempDir;

// Fills every column the tests touch; Position is four times the index, e.g. index 2 gives "8".
// Each column_of result is dereferenced, so the table must have these columns.
TopicRow full_row(const TopicTable& table, const std::string& topic, std::size_t index) {
    TopicRow row = table.empty_row();
    row[kTopicColumn] = topic;
    row[*table.column_of("Retained")] = "N";
    row[*table.column_of("QoS")] = "0";
    row[*table.column_of("DataType")] = "Int";
    row[*table.column_of("Dimension")] = "4";
    row[*table.column_of("Position")] = std::to_string(4 * index);
    row[*table.column_of("Template")] = "$VALUE$";
    return row;
}

// Rows are named pub/0, pub/1, … and sub/0, sub/1, … after their index, and NTP_Poll_Time is moved
// away from its new-project blank.
ProjectContent project_with_rows(std::size_t publish, std::size_t subscribe) {
    ProjectContent p{TParGenSettings::new_project(), {}};
    p.settings.set_text("NTP_Poll_Time", "3600");
    for (std::size_t i = 0; i < publish; ++i)
        p.topics.publish.append_row(full_row(p.topics.publish, "pub/" + std::to_string(i), i));
    for (std::size_t i = 0; i < subscribe; ++i) {
        p.topics.subscribe.append_row(full_row(p.topics.subscribe, "sub/" + std::to_string(i), i));
    }
    return p;
}

// A stored value of the field's kind that differs from the current one.
std::string other_value(const TParGenSettings& s, pargen::FieldId id) {
    // Flags are flipped. A choice moves to the next item, wrapping, so item 2 of 3 becomes 0, and
    // its stored text is read from a scratch TParGenSettings. An octet toggles between "7" and
    // "8", and a text gets "x" appended, so every result differs from the current value.
    const pargen::FieldSpec& spec = id.spec();
    switch (spec.kind) {
        case pargen::FieldKind::Flag:
        case pargen::FieldKind::NumberFlag: return s.flag(id) ? "0" : "1";
        case pargen::FieldKind::Choice:
        case pargen::FieldKind::TextChoice: {
            TParGenSettings t;
            t.set_choice(id, (s.choice(id) + 1) % static_cast<int>(spec.items.size()));
            return t.text(id);
        }
        case pargen::FieldKind::Octet: return s.text(id) == "7" ? "8" : "7";
        case pargen::FieldKind::Text: break;
    }
    return s.text(id) + "x";
}

// A set, so the order and repeats of changes do not matter in the comparison.
std::set<std::string> changed_keys(const ProjectDiff& d) {
    std::set<std::string> keys;
    for (const SettingChange& c : d.settings) keys.insert(std::string(c.field.spec().key));
    return keys;
}

TEST(ProjectDiff, FindsExactlyTheFieldsAndRowsThatWereChanged) {
    // Each seed gives a different but repeatable set of changes.
    for (unsigned seed = 1; seed <= 25; ++seed) {
        std::mt19937 random(seed);
        const ProjectContent before = project_with_rows(30, 30);
        ProjectContent after = before;
        std::vector<std::size_t> fields(pargen::kFieldCount);
        for (std::size_t i = 0; i < fields.size(); ++i) fields[i] = i;
        // The first k entries of a shuffled index list are k distinct fields, so exactly k
        // settings change, with k between 1 and 10.
        std::shuffle(fields.begin(), fields.end(), random);
        const std::size_t k = 1 + random() % 10;
        std::set<std::string> expected_keys;
        for (std::size_t i = 0; i < k; ++i) {
            const pargen::FieldId id{fields[i]};
            after.settings.set_text(id, other_value(after.settings, id));
            expected_keys.insert(std::string(id.spec().key));
        }
        // In the publish table: cells changed in k rows, one row removed, one added, one moved.
        TopicTable& pub = after.topics.publish;
        std::vector<std::size_t> rows(30);
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = i;
        // Rows rows[0] to rows[k-1] get a new QoS and rows[k], a different row, is removed; QoS is
        // "0" in every row, so "1" is always a change.
        std::shuffle(rows.begin(), rows.end(), random);
        std::set<std::string> expected_changed;
        for (std::size_t i = 0; i < k; ++i) {
            pub.set_cell(rows[i], *pub.column_of("QoS"), "1");
            expected_changed.insert(pub.cell(rows[i], kTopicColumn));
        }
        // The removed row's topic is read before erase_row discards it.
        const std::string removed = pub.cell(rows[k], kTopicColumn);
        pub.erase_row(rows[k]);
        // The new row may go anywhere, the end included.
        pub.insert_row(random() % (pub.row_count() + 1), full_row(pub, "pub/new", 99));
        std::size_t from = random() % pub.row_count();
        // The added row is skipped so that the moved row existed before; the next row is always
        // another one, since only one row is pub/new.
        if (pub.cell(from, kTopicColumn) == "pub/new") from = (from + 1) % pub.row_count();
        TopicRow moving = pub.row(from);
        const std::string moved = moving[kTopicColumn];
        pub.erase_row(from);
        std::size_t to = random() % (pub.row_count() + 1);
        // Inserting the row back at its own index would leave the order as it was, so that case is
        // shifted two places, wrapping over the row_count() + 1 insert positions.
        if (to == from) to = (to + 2) % (pub.row_count() + 1);
        pub.insert_row(to, moving);
        // In the subscribe table: a cell of the last row.
        after.topics.subscribe.set_cell(29, *after.topics.subscribe.column_of("Position"), "500");

        const ProjectDiff diff = diff_projects(before, after);
        EXPECT_EQ(changed_keys(diff), expected_keys) << "seed " << seed;
        std::set<std::string> added, gone, changed, moved_rows;
        std::size_t subscribe_changes = 0;
        for (const TopicRowChange& c : diff.rows) {
            // Subscribe rows are checked on their own: only sub/29 may appear, with one cell.
            if (c.table == TopicTableKind::Subscribe) {
                ++subscribe_changes;
                EXPECT_EQ(c.topic, "sub/29");
                ASSERT_EQ(c.cells.size(), 1u);
                EXPECT_EQ(c.cells[0].new_text, "500");
                continue;
            }
            if (c.kind == TopicRowChange::Kind::Added) added.insert(c.topic);
            if (c.kind == TopicRowChange::Kind::Removed) gone.insert(c.topic);
            if (c.moved) moved_rows.insert(c.topic);
            if (!c.cells.empty()) changed.insert(c.topic);
        }
        EXPECT_EQ(subscribe_changes, 1u);
        EXPECT_EQ(added, std::set<std::string>{"pub/new"}) << "seed " << seed;
        EXPECT_EQ(gone, std::set<std::string>{removed}) << "seed " << seed;
        EXPECT_EQ(changed, expected_changed) << "seed " << seed;
        // Moving one row back or forth may equally be read as its neighbours moving the other
        // way when that is fewer rows; one row is always the fewest here.
        EXPECT_EQ(moved_rows.size(), 1u) << "seed " << seed;
        // changed_settings must count the same k fields.
        EXPECT_EQ(diff.changed_settings(), k);
    }
}

TEST(ProjectDiff, RowsSharingATopicMatchInTheirOrderAndRowsAfterTheTableDoNotCount) {
    ProjectContent before = project_with_rows(0, 0);
    TopicTable& pub = before.topics.publish;
    // Three rows share the topic "dup", with Positions 0, 4 and 8.
    for (std::size_t i = 0; i < 3; ++i) pub.append_row(full_row(pub, "dup", i));
    ProjectContent after = before;
    after.topics.publish.erase_row(0);                                  // the first "dup" goes
    // Rows after the blank topic, such as "after the end", are outside the table and produce no
    // change.
    after.topics.publish.append_row(after.topics.publish.empty_row());  // a blank topic ends the table
    after.topics.publish.append_row(full_row(pub, "after the end", 7));
    const ProjectDiff diff = diff_projects(before, after);
    // The second and third "dup" pair with the first and second: their positions changed; the
    // third is the one removed.
    ASSERT_EQ(diff.rows.size(), 3u);
    // Row numbers count from one; rows with the same topic pair in order of appearance, so new row
    // 1 pairs with old row 1 and does not count as moved, though its cells differ.
    EXPECT_EQ(diff.rows[0].kind, TopicRowChange::Kind::Matched);
    EXPECT_EQ(diff.rows[0].old_row, 1u);
    EXPECT_EQ(diff.rows[0].new_row, 1u);
    EXPECT_FALSE(diff.rows[0].moved);
    EXPECT_EQ(diff.rows[1].new_row, 2u);
    EXPECT_EQ(diff.rows[2].kind, TopicRowChange::Kind::Removed);
    EXPECT_EQ(diff.rows[2].old_row, 3u);
    // A project compared with itself gives an empty diff.
    EXPECT_TRUE(diff_projects(before, before).empty());
}

TEST(ProjectDiff, ReviewTextGroupsByPanelAndTableWithOneLinePerChangeAndMasksSecrets) {
    const ProjectContent before = project_with_rows(3, 1);
    ProjectContent after = before;
    // Three settings change, and two rows: one QoS cell and a removed subscribe row.
    after.settings.set_text("MQTT_Server_Port", "8883");
    after.settings.set_text("WiFi_Type", "1");
    after.settings.set_text("MQTT_Password", "pw-Quokka-1");
    after.topics.publish.set_cell(1, *after.topics.publish.column_of("QoS"), "2");
    after.topics.subscribe.erase_row(0);
    const ProjectDiff diff = diff_projects(before, after);
    // Settings are grouped under their panel caption and rows under their table, with row numbers
    // counted from one; the password's old blank is shown and its new value is replaced by
    // asterisks.
    EXPECT_EQ(english_messages().text(diff_review_text(diff)),
              "4. MQTT\n"
              "  MQTT_Server_Port \"Server Port\": \"1883\" \u2192 \"8883\"\n"
              "  MQTT_Password \"Password\": \"\" \u2192 ********\n"
              "8. Wi-Fi\n"
              "  WiFi_Type \"Type\": \"Access Point\" \u2192 \"Station\"\n"
              "Publish topics\n"
              "  changed row 2: \"pub/1\"; QoS \"0\" \u2192 \"2\"\n"
              "Subscribe topics\n"
              "  removed row 1: \"sub/0\"\n"
              "3 settings and 2 topic rows change\n");
    // Passing true shows secret values in full.
    EXPECT_NE(english_messages().text(diff_review_text(diff, true)).find("pw-Quokka-1"), std::string::npos);
    EXPECT_EQ(english_messages().text(diff_summary(ProjectDiff{})), "no change");

    // In another language the panels, captions, items, headings and summary are in it; the
    // values as written and the layout stay.
    MessageTable german;
    german.Default_Messages();
    german.Read_Language_File(fs::path(TESSERA_SOURCE_DIR) / "share/LANGUAGE/Deutsch.lng");
    const std::string review = german.text(diff_review_text(diff));
    // Expected lines are built from the same caption and shown_value calls, so the check does not
    // depend on the German wording itself.
    const auto caption = [&](pargen::FieldId id) { return german.text(pargen::describe_field(id).caption); };
    const auto shown = [&](const TParGenSettings& s, pargen::FieldId id) {
        return german.text(pargen::shown_value(s, id));
    };
    const std::string type_line = "  WiFi_Type \"" + caption(pargen::field("WiFi_Type")) + "\": \"" +
                                  shown(before.settings, pargen::field("WiFi_Type")) + "\" \u2192 \"" +
                                  shown(after.settings, pargen::field("WiFi_Type")) + "\"\n";
    EXPECT_NE(review, english_messages().text(diff_review_text(diff)));
    // The caption of the panel holding WiFi_Type's row must be followed directly by that field's
    // change line.
    EXPECT_NE(review.find(german.text(pargen::panel_caption(
                              pargen::row_of_field(pargen::field("WiFi_Type"))->spec().panel)) +
                          "\n" + type_line),
              std::string::npos)
        << review;
    EXPECT_NE(review.find("  MQTT_Server_Port \"" + caption(pargen::field("MQTT_Server_Port")) +
                          "\": \"1883\" \u2192 \"8883\"\n"),
              std::string::npos)
        << review;
    // The review ends with the translated summary, which must differ from the English one.
    EXPECT_TRUE(review.ends_with(german.text(diff_summary(diff)) + "\n")) << review;
    EXPECT_NE(german.text(diff_summary(diff)), english_messages().text(diff_summary(diff)));
}

// Saves both project files into a temporary folder that each test uses as the project.
class ImageDiff : public ::testing::Test {
protected:
    TempDir project;
    void save(const ProjectContent& content) {
        save_pargen_file(project / "ParGen.xml", content.settings);
        save_topic_file(project / "MQTT_Set_Topic.xml", content.topics);
    }
};

TEST_F(ImageDiff, AProjectAgainstItsOwnImagesHasNoChangeAndAgainstAChangedOneExactlyTheChanges) {
    ProjectContent content = project_with_rows(4, 2);
    content.settings.set_text("MQTT_Password", "pw-Quokka-1");
    save(content);
    // Writes the device images under bin, which is read below as the images side.
    build_and_save_project_banks(project.path());
    const DiffSide images = read_diff_side(project / "bin");
    ASSERT_TRUE(images.images);
    // The same call reads a project folder as project content and a bin folder as images.
    const DiffSide same = read_diff_side(project.path());
    ASSERT_TRUE(same.project);
    EXPECT_TRUE(diff_sides(same, images).empty());
    // A path to one bank file reads the same side as its whole folder.
    EXPECT_TRUE(diff_sides(images, read_diff_side(project / "bin" / "bank2.bin")).empty());

    content.settings.set_text("MQTT_Server_URL", "broker.plant");
    content.settings.set_text("MQTT_Password", "pw-Quokka-2");
    content.settings.set_text("EtherNetIP_IP4", "77");
    content.topics.publish.set_cell(2, *content.topics.publish.column_of("QoS"), "1");
    content.topics.subscribe.append_row(full_row(content.topics.subscribe, "sub/new", 9));
    save(content);
    // The old images are compared with the project as now saved, so each change appears as changed
    // image fields.
    const ProjectDiff diff = diff_sides(images, read_diff_side(project.path()));
    std::set<std::string> names;
    for (const ImageFieldChange& f : diff.image_fields) names.insert(f.name);
    EXPECT_TRUE(names.contains("EtherNetIP_IP")) << english_messages().text(diff_review_text(diff));
    EXPECT_TRUE(names.contains("Server_Address"));
    EXPECT_TRUE(names.contains("Connect_Data.Password.CString"));
    // Image field indexes count from zero: the third publish row is Publish_Data[2] and is shown
    // as row 3, and the added subscribe row, the third, is Topic_Filters[2].
    EXPECT_TRUE(names.contains("Publish_Data[2].QoS"));
    EXPECT_TRUE(names.contains("Topic_Filters[2].CString"));
    EXPECT_EQ(diff.changed_topic_rows(), 2u) << english_messages().text(diff_review_text(diff));
    // The address, the server and the password; the added row's count belongs to its table.
    EXPECT_EQ(diff.changed_settings(), 3u) << english_messages().text(diff_review_text(diff));
    const std::string text = english_messages().text(diff_review_text(diff));
    // Secrets are masked in the image review as well.
    EXPECT_EQ(text.find("pw-Quokka"), std::string::npos) << text;
    EXPECT_NE(text.find("  row 3: Publish_Data[2].QoS: 0 \u2192 1\n"), std::string::npos) << text;
    // No line is about where a text lies.
    EXPECT_EQ(text.find("_Add:"), std::string::npos) << text;
    EXPECT_NE(text.find("  row 3: Topic_Filters[2].CString: added \"sub/new\"\n"), std::string::npos) << text;
}

TEST_F(ImageDiff, WhatCannotBeReadThrowsNamingIt) {
    // Four unreadable sides: a missing path, a file that is neither a project nor an image, an
    // image folder with one bank only, and a project whose topic file is cut short.
    EXPECT_THROW(read_diff_side(project / "nowhere"), ProjectError);
    testing::write_bytes(project / "notes.txt", "x");
    EXPECT_THROW(read_diff_side(project / "notes.txt"), ProjectError);
    testing::write_bytes(project / "bin" / "bank1.bin", std::string(2048, '\0'));  // bank2.bin missing
    EXPECT_THROW(read_diff_side(project / "bin"), ProjectError);
    testing::write_bytes(project / "MQTT_Set_Topic.xml", "<MQTT_Set_Topic><MQTT_Publish>");
    EXPECT_THROW(read_diff_side(project.path()), ProjectError);
}

TEST_F(ImageDiff, TheImagesLastSentAreKeptTogetherAndAnUpdateIsComparedWithThem) {
    ProjectContent content = project_with_rows(2, 1);
    save(content);
    // keep_sent_images returns false while no images have been built.
    EXPECT_FALSE(keep_sent_images(project.path())) << "no images yet: nothing to keep";
    build_and_save_project_banks(project.path());
    SentComparison comparison = compare_with_sent_images(project.path());
    // Images that are built but never kept count as never sent.
    EXPECT_TRUE(comparison.never_sent);
    EXPECT_EQ(english_messages().text(sent_comparison_line(comparison)),
              "This project has not been sent to this device yet");

    ASSERT_TRUE(keep_sent_images(project.path()));
    EXPECT_EQ(testing::read_bytes(sent_images_folder(project.path()) / "bank1.bin"),
              testing::read_bytes(project / "bin" / "bank1.bin"));
    // No commit marker is left in the sent folder after a successful keep.
    EXPECT_FALSE(fs::exists(sent_images_folder(project.path()) / kCommitMarkerName));
    comparison = compare_with_sent_images(project.path());
    EXPECT_FALSE(comparison.never_sent);
    EXPECT_EQ(english_messages().text(sent_comparison_line(comparison)), "no change");

    content.settings.set_text("MQTT_Keep_Alive", "30");
    content.settings.set_text("EtherNetIP_IP4", "77");
    content.topics.publish.set_cell(0, *content.topics.publish.column_of("Position"), "100");
    save(content);
    build_and_save_project_banks(project.path());
    comparison = compare_with_sent_images(project.path());
    // Two settings change (MQTT_Keep_Alive and the EtherNetIP address) and one topic row (the
    // Position of row 0).
    EXPECT_EQ(english_messages().text(sent_comparison_line(comparison)), "2 settings and 1 topic rows change")
        << english_messages().text(diff_review_text(comparison.diff));

    // Half a pair is not a pair: it cannot be read.
    fs::remove(sent_images_folder(project.path()) / "bank2.bin");
    // With one bank removed, the sent images can no longer be read, so the comparison throws
    // instead of reporting never sent.
    EXPECT_THROW(compare_with_sent_images(project.path()), ProjectError);
}

}  // namespace
}  // namespace tessera
