// cfg2093 topics export|import: one topic table of a project to and from a CSV file for
// spreadsheets.
//   topics export PROJECT_DIR --table publish|subscribe [--out FILE|-] [--safe-for-spreadsheets]
//   topics import PROJECT_DIR --table publish|subscribe FILE
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "common/atomic_file.h"
#include "common/bounded_read.h"
#include "common/paths.h"
#include "common/project_error.h"
#include "common/project_files.h"
#include "common/project_lock.h"
#include "lang/message_table.h"
#include "mqtt_topics/topic_csv.h"
#include "mqtt_topics/topic_csv_import.h"
#include "mqtt_topics/topic_file.h"
#include "project_argument.h"

namespace tessera::cli {

namespace {

constexpr int kDone = 0;
constexpr int kRowErrors = 1;
constexpr int kCannotRead = 2;

constexpr const char* kUsage =
    "Usage: cfg2093 topics export PROJECT_DIR --table publish|subscribe [--out FILE|-] [--safe-for-spreadsheets]\n"
    "       cfg2093 topics import PROJECT_DIR --table publish|subscribe FILE\n";

std::string one_line(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

struct Arguments {
    std::string action;
    std::string project;
    std::optional<TopicTableKind> table;
    std::string out;   // export: the file, empty or "-" for standard output
    bool safe_for_spreadsheets = false;
    std::string file;  // import: the CSV file
};

// Parses the arguments; on a mistake writes it with the usage and returns nothing.
std::optional<Arguments> parse(const std::vector<std::string>& args, std::ostream& err) {
    Arguments a;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if ((arg == "--table" || arg == "--out") && i + 1 < args.size()) {
            const std::string& value = args[++i];
            if (arg == "--out") {
                a.out = value;
            } else if (value == "publish") {
                a.table = TopicTableKind::Publish;
            } else if (value == "subscribe") {
                a.table = TopicTableKind::Subscribe;
            } else {
                err << "cfg2093 topics: --table is publish or subscribe, not \"" << one_line(value) << "\"\n";
                return std::nullopt;
            }
        } else if (arg == "--safe-for-spreadsheets") {
            a.safe_for_spreadsheets = true;
        } else if (arg.starts_with("--")) {
            err << "cfg2093 topics: unknown option or missing value \"" << one_line(arg) << "\"\n" << kUsage;
            return std::nullopt;
        } else {
            positional.push_back(arg);
        }
    }
    const std::size_t wanted = !positional.empty() && positional[0] == "import" ? 3 : 2;
    const bool known_action = !positional.empty() && (positional[0] == "export" || positional[0] == "import");
    const bool export_options = !a.out.empty() || a.safe_for_spreadsheets;
    if (!known_action || positional.size() != wanted || !a.table || (positional[0] == "import" && export_options)) {
        err << kUsage;
        return std::nullopt;
    }
    a.action = positional[0];
    a.project = positional[1];
    if (a.action == "import") a.file = positional[2];
    return a;
}

// The project's topic file, read as the topic editor reads it. A file that loads only in part
// (damaged, a table missing, more than 1024 rows) is refused: an export would lose rows, and an
// import could not keep the other table as it was.
std::optional<TopicTables> load_project_tables(const std::filesystem::path& topic_file, std::ostream& err) {
    TopicFileLoad load = load_topic_file(topic_file);
    if (load.problems.empty()) return std::move(load.tables);
    for (const MessageText& p : load.problems) err << "cfg2093 topics: " << one_line(p.english()) << "\n";
    return std::nullopt;
}

// Rows after the first blank topic are not exported (an import could not take them back); a
// warning says how many there are.
int run_export(const Arguments& a, const TopicTables& tables, std::ostream& out, std::ostream& err) {
    const TopicTable& table = tables.table(*a.table);
    const std::string text = topic_csv_text(table, {a.safe_for_spreadsheets});
    if (a.out.empty() || a.out == "-") {
        out << text;
    } else {
        try {
            // A regular file (or none yet) is replaced atomically; a link, a device, a pipe, a
            // folder or a read-only file in its place is refused by name.
            write_file_atomically(utf8_to_path(a.out), text);
        } catch (const ProjectError& e) {
            err << "cfg2093 topics: " << one_line(e.what()) << "\n";
            return kCannotRead;
        }
    }
    const TopicCsvLeftOut left_out = topic_csv_left_out(table);
    if (left_out.rows > 0) {
        MessageTable messages;
        messages.Default_Messages();
        err << "warning: " << messages.text(topic_csv_left_out_text(*a.table, left_out)) << "\n";
    }
    return kDone;
}

// Replaces one table of the topic file, and only when every row of the CSV file passes.
int run_import(const Arguments& a, TopicTables tables, const std::filesystem::path& topic_file, std::ostream& err) {
    std::string bytes;
    try {
        bytes = read_file_bytes(utf8_to_path(a.file));
    } catch (const ProjectError& e) {
        err << "cfg2093 topics: " << one_line(e.what()) << "\n";
        return kCannotRead;
    }
    MessageTable messages;
    messages.Default_Messages();
    TopicCsvRead imported = import_topic_csv(bytes, *a.table);
    if (!imported.ok()) {
        for (const TopicCsvError& e : imported.errors) err << one_line(messages.text(topic_csv_error_text(e))) << "\n";
        return kRowErrors;
    }
    tables.table(*a.table) = std::move(imported.table);
    try {
        save_topic_file(topic_file, tables);
    } catch (const ProjectError& e) {
        err << "cfg2093 topics: " << one_line(e.what()) << "\n";
        return kCannotRead;
    }
    return kDone;
}

int run_topics(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::optional<Arguments> a = parse(args, err);
    if (!a) return kCannotRead;
    const std::filesystem::path folder = project_folder_argument(a->project, "topics", err);
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        err << "cfg2093 topics: the project folder \"" << one_line(a->project) << "\" does not exist\n";
        return kCannotRead;
    }
    const std::filesystem::path topic_file = project_files(folder).topics;
    try {
        // An import reads the other table and writes both back: no other writer in between.
        std::optional<ProjectLock> lock;
        if (a->action == "import") lock.emplace(folder);
        const std::optional<TopicTables> tables = load_project_tables(topic_file, err);
        if (!tables) return kCannotRead;
        if (a->action == "export") return run_export(*a, *tables, out, err);
        return run_import(*a, *tables, topic_file, err);
    } catch (const ProjectError& e) {
        err << "cfg2093 topics: " << one_line(e.what()) << "\n";
        return kCannotRead;
    }
}

const CommandRegistration registration{Command{
    "topics", "topics export|import PROJECT_DIR --table publish|subscribe [--out FILE|- [--safe-for-spreadsheets] | FILE]",
    "Exports one topic table as a CSV file for spreadsheets (standard output unless --out names a "
    "file; --safe-for-spreadsheets puts a ' before fields a spreadsheet would run as formulas; a "
    "warning says how many rows after the first blank topic were left out), or "
    "imports one, replacing that table only when every row passes the topic editor's checks; "
    "exit 0, 1 with every error as \"line N, column NAME: message\", 2 when the project or the "
    "file cannot be read or written, or another program is changing the project",
    run_topics}};

}  // namespace

}  // namespace tessera::cli
