#pragma once

// What changes between two versions of a project, for a review before a device is flashed:
// settings field by field, topic rows matched by table and topic, or the two device images
// field by field as `cfg2093 dump` decodes them.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image/build_banks.h"
#include "messages/message_text.h"
#include "mqtt_topics/topic_table.h"
#include "pargen/pargen_fields.h"
#include "pargen/pargen_settings.h"

namespace tessera {

// The two files of a project as they are read.
struct ProjectContent {
    TParGenSettings settings;
    TopicTables topics;
};

struct SettingChange {
    pargen::FieldId field;
    std::string old_text;  // as stored
    std::string new_text;
};

struct CellChange {
    std::size_t column;
    std::string old_text;
    std::string new_text;
};

// One row of a topic table. Rows are matched by table and topic; rows sharing a topic are
// matched in their order. A matched row is moved when its place among the matched rows
// changed (the fewest rows that explain the new order), and changed when a cell differs.
struct TopicRowChange {
    enum class Kind { Added, Removed, Matched };
    TopicTableKind table;
    Kind kind;
    std::string topic;
    std::size_t old_row = 0;  // the user's row numbers (from 1); 0 when the row is not there
    std::size_t new_row = 0;
    bool moved = false;
    std::vector<CellChange> cells;
};

// One field of a device image as dump decodes it. A field only one image has has no value
// on the other side. Fields that follow from others (addresses of texts and tables, bank 1's
// checksum) are not compared: what they follow from is.
struct ImageFieldChange {
    int bank;
    std::string name;
    std::optional<std::string> old_value;
    std::optional<std::string> new_value;
    bool secret = false;
    // The table and row (from 1) of a topic table's entry in bank 2, row 0 for the table's row
    // count; nothing for a setting.
    std::optional<TopicTableKind> table;
    std::size_t row = 0;
};

struct ProjectDiff {
    std::vector<SettingChange> settings;
    std::vector<TopicRowChange> rows;
    std::vector<ImageFieldChange> image_fields;

    bool empty() const { return settings.empty() && rows.empty() && image_fields.empty(); }
    // Settings that change (an image field outside the topic tables counts as one).
    std::size_t changed_settings() const;
    // Topic rows that change (image entries count once per table row).
    std::size_t changed_topic_rows() const;
};

ProjectDiff diff_projects(const ProjectContent& before, const ProjectContent& after);
ProjectDiff diff_images(const BankImages& before, const BankImages& after);

// One side of `cfg2093 diff`: a project folder, or a pair of bank images (a bin folder, or the
// folder of a bank1.bin or bank2.bin named).
struct DiffSide {
    std::filesystem::path path;
    std::optional<ProjectContent> project;  // a project folder
    std::filesystem::path project_folder;
    std::optional<BankImages> images;  // an image pair
};

// Reads a side as the settings dialog and the topic editor read their files, or the images as
// dump reads them (an interrupted save finished first). Throws ProjectError naming what cannot
// be read; a topic file with problems counts as unreadable.
DiffSide read_diff_side(const std::filesystem::path& path);

// Two projects compare by their files; a project against images compares its images as it
// would be built now (throws ProjectError when the build fails).
ProjectDiff diff_sides(const DiffSide& before, const DiffSide& after);

// The review: grouped by panel and table, one line per change, then the summary line
// (message 1500, or 1501 when nothing changes). Secrets that are not empty show as
// pargen::kSecretMask unless show_secrets.
MessageText diff_review_text(const ProjectDiff& diff, bool show_secrets = false);

// "3 settings and 12 topic rows change", or "no change".
MessageText diff_summary(const ProjectDiff& diff);

// Whether a field of a decoded image holds a secret or its length.
bool is_secret_image_field(std::string_view name);

}  // namespace tessera
