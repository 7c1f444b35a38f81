/*
 * Compares two versions of a project and writes the result as a review made of messages. Two
 * project folders are compared by their settings text, field by field, and by their topic tables,
 * row by row. When either side is a pair of bank images, both sides become images, with a project
 * side built on the spot, and the decoded fields are compared by name. read_diff_side decides what
 * a path is and diff_sides picks the comparison. diff_review_text then groups the ProjectDiff by
 * panel, table and bank, and ends with the line diff_summary gives.
 */
#include "project/project_diff.h"

#include <algorithm>
#include <map>
#include <set>
#include <span>
#include <utility>

#include "common/bounded_read.h"
#include "common/paths.h"
#include "common/project_error.h"
#include "common/project_files.h"
#include "common/staged_file_set.h"
#include "image/config_record.h"
#include "image/mqtt_image_describe.h"
#include "messages/message_text.h"
#include "mqtt_topics/topic_file.h"
#include "pargen/par_gen_rows.h"
#include "pargen/pargen_file.h"
#include "pargen/setting_values.h"
#include "project/project_banks.h"

namespace fs = std::filesystem;

namespace tessera {

namespace {

// Message numbers for the review and for read_diff_side's errors; kArrow stands between an old
// value or row and the new one.
constexpr int kMsgSummary = 1500;
constexpr int kMsgNoChange = 1501;
constexpr int kMsgPublishTopics = 1506;
constexpr int kMsgSubscribeTopics = 1507;
constexpr int kMsgAdded = 1508;
constexpr int kMsgRemoved = 1509;
constexpr int kMsgMoved = 1510;
constexpr int kMsgChanged = 1511;
constexpr int kMsgRow = 1512;
constexpr int kMsgBank1 = 1513;
constexpr int kMsgBank2 = 1514;
constexpr int kMsgNotProjectOrImage = 1515;
constexpr int kMsgDoesNotExist = 1516;
constexpr std::string_view kArrow = " \u2192 ";

// Indexes into `new_rows` of the pairs kept in place: the longest run of pairs whose new
// places rise with their old places. Every other matched row moved.
std::vector<bool> kept_in_place(const std::vector<std::size_t>& new_rows_by_old_order) {
    // This is a longest strictly rising run in O(n log n). tails[k] is the pair that ends a run of
    // length k+1 with the smallest new row, so each pair either extends the longest run or
    // replaces the first tail not below it. Example: new rows [2, 0, 1, 3] give tails [0], then
    // [1], [1, 2] and [1, 2, 3]. Walking back from pair 3 keeps pairs 3, 2 and 1, so pair 0 (row
    // 1, now row 3) is reported moved.
    const std::size_t n = new_rows_by_old_order.size();
    std::vector<std::size_t> tails;         // index of the pair ending the best run of each length
    std::vector<std::size_t> before(n, n);  // the pair before each in its run
    for (std::size_t i = 0; i < n; ++i) {
        // The comparator ignores its second argument and reads pair i directly, so the search is
        // by new row. New rows never repeat, because each new row takes at most one old row.
        const auto at = std::lower_bound(tails.begin(), tails.end(), i, [&](std::size_t a, std::size_t) {
            return new_rows_by_old_order[a] < new_rows_by_old_order[i];
        });
        if (at != tails.begin()) before[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> kept(n, false);
    // Walks back from the end of the longest run; n marks a run's start and ends the loop, and an
    // empty input marks nothing.
    for (std::size_t i = tails.empty() ? n : tails.back(); i < n; i = before[i]) kept[i] = true;
    return kept;
}

// Pairs new rows with old ones by the topic cell, sorts the result into added, removed, moved and
// changed entries, and appends them to out after what it already holds.
void diff_table(const TopicTable& before, const TopicTable& after, std::vector<TopicRowChange>& out) {
    const std::size_t old_count = before.length();
    const std::size_t new_count = after.length();
    std::map<std::string, std::vector<std::size_t>> old_by_topic;
    // Old rows of each topic are in ascending order, so rows sharing a topic pair first to first.
    for (std::size_t r = 0; r < old_count; ++r) old_by_topic[before.cell(r, kTopicColumn)].push_back(r);
    std::map<std::string, std::size_t> taken;
    std::vector<std::optional<std::size_t>> partner_of_old(old_count);
    std::vector<TopicRowChange> changes;
    for (std::size_t r = 0; r < new_count; ++r) {
        const std::string& topic = after.cell(r, kTopicColumn);
        const auto found = old_by_topic.find(topic);
        std::size_t& next = taken[topic];
        // Example: old rows 2 and 5 hold "a" and three new rows hold "a"; the first two new rows
        // pair with them and the third is added.
        if (found == old_by_topic.end() || next >= found->second.size()) {
            changes.push_back({after.kind(), TopicRowChange::Kind::Added, topic, 0, r + 1, false, {}});
            continue;
        }
        partner_of_old[found->second[next++]] = r;
    }
    std::vector<std::size_t> old_rows;
    std::vector<std::size_t> new_rows;
    // Walking old rows in order leaves new_rows in old-row order, which is what kept_in_place
    // expects.
    for (std::size_t r = 0; r < old_count; ++r) {
        if (!partner_of_old[r]) {
            changes.push_back({before.kind(),
                               TopicRowChange::Kind::Removed,
                               before.cell(r, kTopicColumn),
                               r + 1,
                               0,
                               false,
                               {}});
            continue;
        }
        old_rows.push_back(r);
        new_rows.push_back(*partner_of_old[r]);
    }
    const std::vector<bool> kept = kept_in_place(new_rows);
    for (std::size_t i = 0; i < old_rows.size(); ++i) {
        TopicRowChange change{after.kind(),
                              TopicRowChange::Kind::Matched,
                              after.cell(new_rows[i], kTopicColumn),
                              old_rows[i] + 1,
                              new_rows[i] + 1,
                              !kept[i],
                              {}};
        // The topic cell never differs here, because rows are paired by equal topics.
        for (std::size_t c = 0; c < after.column_count(); ++c) {
            const std::string& a = before.cell(old_rows[i], c);
            const std::string& b = after.cell(new_rows[i], c);
            if (a != b) change.cells.push_back({c, a, b});
        }
        if (change.moved || !change.cells.empty()) changes.push_back(std::move(change));
    }
    // In the order of the rows: a removed row where it stood, every other where it stands now.
    std::stable_sort(changes.begin(), changes.end(), [](const TopicRowChange& a, const TopicRowChange& b) {
        const auto place = [](const TopicRowChange& c) { return c.new_row != 0 ? c.new_row : c.old_row; };
        return place(a) < place(b);
    });
    for (TopicRowChange& change : changes) out.push_back(std::move(change));
}

// A field that follows from others: a text's or a table's address, a reference (address and
// length) whose text follows as a field of its own, or bank 1's checksum.
bool is_derived_field(const DumpField& field) {
    const std::string_view name = field.name;
    if (name.ends_with("_Add") || name.ends_with("_Add_Pass") || name == "Checksum") return true;
    const std::string_view value = field.value;
    // A reference value looks like "0x0120, 16 bytes". All three checks must hold, so a plain
    // hexadecimal number or a bare length is still compared.
    return value.starts_with("0x") && value.ends_with(" bytes") && value.find(", ") != std::string_view::npos;
}

// The table and row of a bank 2 field that belongs to a topic table: "Publish_Data[3].QoS" is
// publish row 4; a table's row count is the table's own (row 0).
std::optional<std::pair<TopicTableKind, std::size_t>> topic_row_of(std::string_view name) {
    if (name == "Publish_Topic_Count") return std::pair{TopicTableKind::Publish, std::size_t{0}};
    if (name == "Topic_Filter_Count") return std::pair{TopicTableKind::Subscribe, std::size_t{0}};
    struct Prefix {
        std::string_view text;
        TopicTableKind table;
    };
    for (const Prefix& p : {Prefix{"Publish_Data[", TopicTableKind::Publish},
                            Prefix{"Subscribe_Data[", TopicTableKind::Subscribe},
                            Prefix{"Topic_Filters[", TopicTableKind::Subscribe},
                            Prefix{"Topic_Filter_QoS[", TopicTableKind::Subscribe}}) {
        if (!name.starts_with(p.text)) continue;
        std::size_t row = 0;
        std::size_t i = p.text.size();
        // Reads the decimal index after the bracket: "Publish_Data[3].QoS" gives 3, returned as
        // row 4. If no ] follows the digits, the next prefix is tried; if no prefix fits, the
        // field belongs to no table.
        for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i)
            row = row * 10 + static_cast<std::size_t>(name[i] - '0');
        if (i < name.size() && name[i] == ']') return std::pair{p.table, row + 1};
    }
    return std::nullopt;
}

void diff_fields(int bank, const std::vector<DumpField>& before, const std::vector<DumpField>& after,
                 std::vector<ImageFieldChange>& out) {
    // A name that repeats (it should not) is told apart by its occurrence.
    const auto keyed = [](const std::vector<DumpField>& fields) {
        std::vector<std::pair<std::string, std::string>> list;
        std::map<std::string, int> seen;
        for (const DumpField& f : fields) {
            if (is_derived_field(f)) continue;
            // Derived fields are skipped before counting, so the second compared occurrence of X
            // is named "X#2", and occurrences pair by position across the images.
            const int n = seen[f.name]++;
            list.emplace_back(n == 0 ? f.name : f.name + "#" + std::to_string(n + 1), f.value);
        }
        return list;
    };
    const auto old_list = keyed(before);
    const auto new_list = keyed(after);
    std::map<std::string, const std::string*> old_values;
    // These pointers point into old_list, which does not change afterwards, so they stay valid.
    for (const auto& [name, value] : old_list) old_values[name] = &value;
    std::set<std::string> in_new;
    const auto add = [&](const std::string& name, std::optional<std::string> a,
                         std::optional<std::string> b) {
        ImageFieldChange change{bank,         name, std::move(a), std::move(b), is_secret_image_field(name),
                                std::nullopt, 0};
        // Only bank 2 fields are placed in topic tables; a bank 1 field always counts as a
        // setting.
        if (bank == 2) {
            if (const auto row = topic_row_of(name)) {
                change.table = row->first;
                change.row = row->second;
            }
        }
        out.push_back(std::move(change));
    };
    // Added or changed fields come in the new image's order, then removed fields in the old
    // image's order.
    for (const auto& [name, value] : new_list) {
        in_new.insert(name);
        const auto found = old_values.find(name);
        if (found == old_values.end())
            add(name, std::nullopt, value);
        else if (*found->second != value)
            add(name, *found->second, value);
    }
    for (const auto& [name, value] : old_list) {
        if (!in_new.contains(name)) add(name, value, std::nullopt);
    }
}

std::span<const std::uint8_t> bytes_of(const std::vector<std::uint8_t>& v) { return {v.data(), v.size()}; }

}  // namespace

// Any name that starts with one of these prefixes counts as secret, whatever follows the prefix.
bool is_secret_image_field(std::string_view name) {
    // The device images carry the Wi-Fi password (bank 1), the MQTT password and the TLS
    // client key with its password (bank 2).
    for (const std::string_view prefix : {"WiFi_PWD", "Connect_Data.Password", "TLS_Client_Key"}) {
        if (name.starts_with(prefix)) return true;
    }
    return false;
}

// Example: 2 setting changes and 3 bank fields outside the tables give 5. A table's row-count
// field has a table set, so it is not counted here.
std::size_t ProjectDiff::changed_settings() const {
    std::size_t count = settings.size();
    for (const ImageFieldChange& f : image_fields) count += f.table ? 0 : 1;
    return count;
}

std::size_t ProjectDiff::changed_topic_rows() const {
    std::set<std::pair<TopicTableKind, std::size_t>> image_rows;
    for (const ImageFieldChange& f : image_fields) {
        if (f.table && f.row > 0) image_rows.insert({*f.table, f.row});
    }
    return rows.size() + image_rows.size();
}

// diff.rows holds publish changes before subscribe changes, because the publish table is compared
// first.
ProjectDiff diff_projects(const ProjectContent& before, const ProjectContent& after) {
    ProjectDiff diff;
    for (std::size_t i = 0; i < pargen::kFields.size(); ++i) {
        const pargen::FieldId id{i};
        if (before.settings.text(id) != after.settings.text(id)) {
            diff.settings.push_back({id, before.settings.text(id), after.settings.text(id)});
        }
    }
    diff_table(before.topics.publish, after.topics.publish, diff.rows);
    diff_table(before.topics.subscribe, after.topics.subscribe, diff.rows);
    return diff;
}

// Each bank is decoded on its own; bank 1 changes come before bank 2's.
ProjectDiff diff_images(const BankImages& before, const BankImages& after) {
    ProjectDiff diff;
    diff_fields(1, describe_config_record(bytes_of(before.bank1)),
                describe_config_record(bytes_of(after.bank1)), diff.image_fields);
    diff_fields(2, describe_mqtt_image(bytes_of(before.bank2)), describe_mqtt_image(bytes_of(after.bank2)),
                diff.image_fields);
    return diff;
}

DiffSide read_diff_side(const fs::path& path) {
    DiffSide side;
    side.path = path;
    std::error_code ec;
    fs::path bin;
    // The folder of a named bank file is read as the bin folder, so naming either bank reads both.
    // When a check fails with an error, it answers false and the next check is tried.
    if (fs::is_regular_file(path, ec)) {
        const std::string name = path_to_utf8(path.filename());
        if (name != "bank1.bin" && name != "bank2.bin") {
            throw ProjectError(MessageText(kMsgNotProjectOrImage, {path_to_utf8(path)}));
        }
        bin = path.parent_path();
    } else if (fs::is_directory(path, ec)) {
        // Any other folder is taken as a project folder and read from its project files.
        if (fs::exists(path / "bank1.bin", ec) || fs::exists(path / "bank2.bin", ec)) bin = path;
    } else {
        throw ProjectError(MessageText(kMsgDoesNotExist, {path_to_utf8(path)}));
    }
    if (!bin.empty()) {
        finish_interrupted_commit(bin);
        const auto read = [&](const char* name) {
            const std::string bytes = read_file_bytes(bin / name);
            return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
        };
        side.images = BankImages{read("bank1.bin"), read("bank2.bin")};
        return side;
    }
    const ProjectFiles files = project_files(path);
    // This is kept so that diff_sides can build this side's images when the other side is a pair
    // of images.
    side.project_folder = path;
    ProjectContent content;
    content.settings = load_pargen_file(files.pargen);
    TopicFileLoad topics = load_topic_file(files.topics);
    if (!topics.problems.empty()) throw ProjectError(topics.problems.front());
    content.topics = std::move(topics.tables);
    side.project = std::move(content);
    return side;
}

ProjectDiff diff_sides(const DiffSide& before, const DiffSide& after) {
    // Any pairing other than two projects compares images.
    if (before.project && after.project) return diff_projects(*before.project, *after.project);
    const BankImages a = before.images ? *before.images : build_project_banks(before.project_folder);
    const BankImages b = after.images ? *after.images : build_project_banks(after.project_folder);
    return diff_images(a, b);
}

MessageText diff_summary(const ProjectDiff& diff) {
    if (diff.empty()) return MessageText(kMsgNoChange);
    return MessageText(kMsgSummary,
                       {std::to_string(diff.changed_settings()), std::to_string(diff.changed_topic_rows())});
}

namespace {

// The words a part shows as they stand, when it is nothing else.
const std::string* standing_words(const MessageRef& part) {
    // The result points into part, so it is valid only while part is.
    if (part.index != kSystemWordsMessage || !part.places.empty() || part.arguments.size() != 1) {
        return nullptr;
    }
    return &part.arguments.front();
}

// The review as it is written: messages of the table between words shown as they stand
// (names, values, blanks and line ends); words in a row go into one part.
class Review {
public:
    // Words written one after another, such as "  ", a key and "\n", join in the last part's
    // single argument. A new plain-words part starts only after some other message.
    Review& operator<<(std::string_view words) {
        if (words.empty()) return *this;
        if (text_.parts.empty() || !standing_words(text_.parts.back())) {
            text_.parts.push_back(words_as_they_stand({}));
        }
        text_.parts.back().arguments.front() += words;
        return *this;
    }
    // Plain-word parts of the message join the words around them in the same way; any other part
    // is copied in as it is.
    Review& operator<<(const MessageText& message) {
        for (const MessageRef& part : message.parts) {
            if (const std::string* words = standing_words(part)) {
                *this << *words;
            } else {
                text_.parts.push_back(part);
            }
        }
        return *this;
    }
    MessageText take() { return std::move(text_); }

private:
    MessageText text_;
};

// The words a text shows as they stand, when it is nothing else: a value as written.
const std::string* written_words(const MessageText& text) {
    return text.parts.size() == 1 ? standing_words(text.parts.front()) : nullptr;
}

}  // namespace

MessageText diff_review_text(const ProjectDiff& diff, bool show_secrets) {
    Review out;
    // An empty secret is quoted like any other value, so the review shows that it was emptied; a
    // secret with text becomes the mask, without quotes.
    const auto masked = [&](std::string_view value, bool secret) {
        if (secret && !show_secrets && !value.empty()) return std::string(pargen::kSecretMask);
        return quoted_text(value);
    };
    // A setting's value as the dialog shows it, quoted: a value as written with its control
    // characters escaped, a choice by its item in the reader's language.
    const auto value = [&](const MessageText& shown, bool secret) {
        Review quoted;
        // An empty value shows as an empty quote. A written value goes through masked. A secret
        // choice is masked, and any other message is wrapped in quotes as it stands.
        if (shown.empty()) {
            quoted << quoted_text("");
        } else if (const std::string* written = written_words(shown)) {
            quoted << masked(*written, secret);
        } else if (secret && !show_secrets) {
            quoted << pargen::kSecretMask;
        } else {
            quoted << "\"" << shown << "\"";
        }
        return quoted.take();
    };
    // Settings, panel by panel.
    for (const pargen::PanelSpec& panel : pargen::kPanels) {
        bool heading = false;
        for (const SettingChange& change : diff.settings) {
            const auto row = pargen::row_of_field(change.field);
            if (!row || row->spec().panel != panel.id) continue;
            if (!heading) {
                out << pargen::panel_caption(panel.id) << "\n";
                heading = true;
            }
            const pargen::FieldDescription d = pargen::describe_field(change.field);
            // Each side gets a settings object holding only this field's text, so shown_value
            // renders the old and new values the way the dialog shows them.
            TParGenSettings a;
            TParGenSettings b;
            a.set_text(change.field, change.old_text);
            b.set_text(change.field, change.new_text);
            const bool secret = pargen::is_secret(change.field);
            out << "  " << d.key << " \"" << d.caption
                << "\": " << value(pargen::shown_value(a, change.field, true), secret) << kArrow
                << value(pargen::shown_value(b, change.field, true), secret) << "\n";
        }
    }
    // Topic rows, table by table.
    const auto row_text = [](std::size_t row) { return MessageText(kMsgRow, {std::to_string(row)}); };
    for (const TopicTableKind table : {TopicTableKind::Publish, TopicTableKind::Subscribe}) {
        bool heading = false;
        for (const TopicRowChange& change : diff.rows) {
            if (change.table != table) continue;
            if (!heading) {
                out << MessageText(table == TopicTableKind::Publish ? kMsgPublishTopics : kMsgSubscribeTopics)
                    << "\n";
                heading = true;
            }
            out << "  ";
            switch (change.kind) {
                case TopicRowChange::Kind::Added:
                    out << MessageText(kMsgAdded) << " " << row_text(change.new_row);
                    break;
                case TopicRowChange::Kind::Removed:
                    out << MessageText(kMsgRemoved) << " " << row_text(change.old_row);
                    break;
                case TopicRowChange::Kind::Matched:
                    if (change.moved) {
                        out << MessageText(kMsgMoved) << " " << row_text(change.old_row) << kArrow
                            << row_text(change.new_row);
                    } else {
                        out << MessageText(kMsgChanged) << " " << row_text(change.new_row);
                    }
                    break;
            }
            // Cell changes follow the topic, the first after "; " and the rest after ", ". Each
            // one gives the column's attribute and its quoted old and new text.
            std::string line = ": " + quoted_text(change.topic);
            for (std::size_t i = 0; i < change.cells.size(); ++i) {
                const CellChange& cell = change.cells[i];
                line += (i == 0 ? "; " : ", ") + std::string(topic_columns(table)[cell.column].attribute) +
                        " " + quoted_text(cell.old_text) + std::string(kArrow) + quoted_text(cell.new_text);
            }
            out << line << "\n";
        }
    }
    // Image fields: bank 1, bank 2 outside the tables, then the table rows.
    const auto field_line = [&](const ImageFieldChange& f) {
        out << "  ";
        // A table's row-count field (row 0) is shown by its name, without a row label.
        if (f.table && f.row > 0) out << row_text(f.row) << ": ";
        out << f.name << ": ";
        // dump's values come quoted already where they are texts; a secret is masked whole.
        const auto shown = [&](const std::string& v) {
            // A secret is masked whole, also when it is added or removed.
            return f.secret && !show_secrets ? std::string(pargen::kSecretMask) : v;
        };
        if (!f.old_value) {
            out << MessageText(kMsgAdded) << " " << shown(*f.new_value) << "\n";
        } else if (!f.new_value) {
            out << MessageText(kMsgRemoved) << " " << shown(*f.old_value) << "\n";
        } else {
            out << shown(*f.old_value) << kArrow << shown(*f.new_value) << "\n";
        }
    };
    struct Group {
        int heading;
        int bank;
        std::optional<TopicTableKind> table;
    };
    // A field goes in the group whose bank and table match; bank 1 fields never carry a table, so
    // they appear only under the first group.
    for (const Group& group : {Group{kMsgBank1, 1, std::nullopt}, Group{kMsgBank2, 2, std::nullopt},
                               Group{kMsgPublishTopics, 2, TopicTableKind::Publish},
                               Group{kMsgSubscribeTopics, 2, TopicTableKind::Subscribe}}) {
        bool heading = false;
        for (const ImageFieldChange& f : diff.image_fields) {
            if (f.bank != group.bank || f.table != group.table) continue;
            if (!heading) {
                out << MessageText(group.heading) << "\n";
                heading = true;
            }
            field_line(f);
        }
    }
    // The summary closes the review even when nothing changed.
    out << diff_summary(diff) << "\n";
    return out.take();
}

}  // namespace tessera
