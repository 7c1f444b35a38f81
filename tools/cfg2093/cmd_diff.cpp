// cfg2093 diff A B [--json] [--show-secrets]: what changes from A to B, where each is a
// project folder or a bank image pair (a bin folder, or a bank1.bin / bank2.bin named). Two
// projects compare settings field by field and topic rows matched by table and topic; a
// project against images compares the images it would build now with the others, field by
// field as dump decodes them.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "cli_text.h"
#include "command.h"
#include "project_argument.h"
#include "common/paths.h"
#include "lang/message_table.h"
#include "mqtt_topics/topic_table.h"
#include "pargen/setting_values.h"
#include "project/project_diff.h"

namespace tessera::cli {

namespace {

// Exit codes; kCannotRead also covers usage errors.
constexpr int kEqual = 0;
constexpr int kDifferent = 1;
constexpr int kCannotRead = 2;

// Any table kind other than Publish is named "subscribe".
const char* table_name(TopicTableKind table) {
    return table == TopicTableKind::Publish ? "publish" : "subscribe";
}

// null for a value present on one side only; a non-empty secret is masked unless show_secrets,
// while an empty one is written as "" so a cleared secret stays visible.
std::string json_optional(const std::optional<std::string>& value, bool secret, bool show_secrets) {
    if (!value) return "null";
    if (secret && !show_secrets && !value->empty()) return json_quoted(std::string(pargen::kSecretMask));
    return json_quoted(*value);
}

// Writes one JSON object: the equal flag and the two counts, then the settings, topic_rows and
// image_fields arrays, each element on its own line with a comma before every element after the
// first.
void print_json(std::ostream& out, const ProjectDiff& diff, const MessageTable& messages, bool show_secrets) {
    out << "{\"equal\": " << (diff.empty() ? "true" : "false")
        << ", \"changed_settings\": " << diff.changed_settings()
        << ", \"changed_topic_rows\": " << diff.changed_topic_rows() << ",\n \"settings\": [";
    for (std::size_t i = 0; i < diff.settings.size(); ++i) {
        const SettingChange& c = diff.settings[i];
        const pargen::FieldDescription d = pargen::describe_field(c.field);
        // Each side's text is set into an otherwise default TParGenSettings so shown_value can
        // render it as the dialog would, secret masking included.
        TParGenSettings a;
        TParGenSettings b;
        a.set_text(c.field, c.old_text);
        b.set_text(c.field, c.new_text);
        out << (i == 0 ? "\n  " : ",\n  ") << "{\"key\": " << json_quoted(d.key)
            << ", \"caption\": " << json_quoted(messages.text(d.caption))
            << ", \"panel\": " << json_quoted(messages.text(d.panel))
            << ", \"old\": " << json_quoted(messages.text(pargen::shown_value(a, c.field, show_secrets)))
            << ", \"new\": " << json_quoted(messages.text(pargen::shown_value(b, c.field, show_secrets))) << "}";
    }
    out << "],\n \"topic_rows\": [";
    for (std::size_t i = 0; i < diff.rows.size(); ++i) {
        const TopicRowChange& c = diff.rows[i];
        // Added and Removed come first; only a row present on both sides can be "moved" or
        // "changed".
        const char* change = c.kind == TopicRowChange::Kind::Added     ? "added"
                             : c.kind == TopicRowChange::Kind::Removed ? "removed"
                             : c.moved                                 ? "moved"
                                                                       : "changed";
        out << (i == 0 ? "\n  " : ",\n  ") << "{\"table\": \"" << table_name(c.table) << "\", \"change\": \""
            << change << "\", \"topic\": " << json_quoted(c.topic) << ", \"old_row\": " << c.old_row
            << ", \"new_row\": " << c.new_row << ", \"cells\": [";
        for (std::size_t k = 0; k < c.cells.size(); ++k) {
            // The cell's column index selects the attribute name from the column list of that
            // row's table.
            out << (k == 0 ? "" : ", ") << "{\"column\": \""
                << topic_columns(c.table)[c.cells[k].column].attribute
                << "\", \"old\": " << json_quoted(c.cells[k].old_text)
                << ", \"new\": " << json_quoted(c.cells[k].new_text) << "}";
        }
        out << "]}";
    }
    out << "],\n \"image_fields\": [";
    for (std::size_t i = 0; i < diff.image_fields.size(); ++i) {
        const ImageFieldChange& f = diff.image_fields[i];
        out << (i == 0 ? "\n  " : ",\n  ") << "{\"bank\": " << f.bank
            << ", \"name\": " << json_quoted(f.name);
        // Table and row are written only for image fields that belong to a topic table row.
        if (f.table) out << ", \"table\": \"" << table_name(*f.table) << "\", \"row\": " << f.row;
        out << ", \"old\": " << json_optional(f.old_value, f.secret, show_secrets)
            << ", \"new\": " << json_optional(f.new_value, f.secret, show_secrets) << "}";
    }
    out << "]}\n";
}

int run_diff(const std::vector<std::string>& command_args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> args = command_args;
    // Both flags are removed wherever they appear; what remains must be exactly the two sides,
    // with no other "--" argument.
    const bool json = std::erase(args, std::string("--json")) > 0;
    const bool show_secrets = std::erase(args, std::string("--show-secrets")) > 0;
    if (args.size() != 2 ||
        std::any_of(args.begin(), args.end(), [](const std::string& a) { return a.rfind("--", 0) == 0; })) {
        err << "Usage: cfg2093 diff A B [--json] [--show-secrets]\n";
        return kCannotRead;
    }
    ProjectDiff diff;
    try {
        // Both sides are read before comparing; read_diff_side decides whether each path is a
        // project folder or a bank image pair.
        const DiffSide before = read_diff_side(project_folder_argument(args[0], "diff", err));
        const DiffSide after = read_diff_side(project_folder_argument(args[1], "diff", err));
        diff = diff_sides(before, after);
    } catch (const std::exception& e) {
        err << "cfg2093 diff: " << printable_text(e.what()) << "\n";
        return kCannotRead;
    }
    MessageTable messages;
    messages.Default_Messages();
    // Both output forms pass their texts through the message table before printing.
    if (json)
        print_json(out, diff, messages, show_secrets);
    else
        out << messages.text(diff_review_text(diff, show_secrets));
    // The exit status depends only on the diff, whichever output form was chosen.
    return diff.empty() ? kEqual : kDifferent;
}

const CommandRegistration registration{
    Command{"diff", "diff A B [--json] [--show-secrets]",
            "Shows what changes from A to B, each a project folder or a bank image pair (a bin folder, "
            "or bank1.bin / bank2.bin): settings field by field, topic rows added, removed, moved or "
            "changed, or the images field by field as dump decodes them (a project against images as it "
            "would be built); secrets masked unless --show-secrets; exit 0 when equal, 1 when different, "
            "2 when something cannot be read",
            run_diff, kCannotRead}};

}  // namespace

}  // namespace tessera::cli
