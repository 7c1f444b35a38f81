// cfg2093 map PROJECT_DIR [--json] [--strict]: which bytes of the converter's data areas each
// topic reads or writes, with rows past the area, overlapping subscribe rows, topics given twice
// or refused by a broker, and rows beyond the bytes the EtherNet/IP connection exchanges.
#include <filesystem>
#include <iomanip>
#include <ostream>
#include <system_error>

#include "command.h"
#include "project_argument.h"
#include "common/paths.h"
#include "common/project_error.h"
#include "messages/message_fill_in.h"
#include "lang/message_table.h"
#include "mqtt_topics/data_map_json.h"
#include "mqtt_topics/project_data_map.h"

namespace tessera::cli {

namespace {

// Exit 1 comes only with --strict and at least one warning. Exit 2 covers wrong arguments, a
// missing folder, a load error and any load problem.
constexpr int kMapped = 0;
constexpr int kWarnings = 1;
constexpr int kCannotRead = 2;

constexpr const char* kUsage = "Usage: cfg2093 map PROJECT_DIR [--json] [--strict]\n";

// Replaces every byte below 0x20, such as newline, tab or escape, with a space, so a topic or path
// prints on one line. The cast to unsigned char keeps bytes from 0x80 up unchanged.
std::string one_line(std::string text) {
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    return text;
}

// A publish area is titled as the input area and a subscribe area as the output area; the header
// gives the area size and the exchanged byte count.
void print_area(std::ostream& out, const AreaMap& area, const MessageTable& messages) {
    const int title = area.kind == TopicTableKind::Publish ? data_map_message::kInputArea
                                                           : data_map_message::kOutputArea;
    out << messages[title] << ": " << area.area << " bytes, "
        << fill_in_message(messages[data_map_message::kExchanged], {std::to_string(area.exchanged)}) << "\n";
    if (area.rows.empty()) {
        out << "  (no mapped rows)\n";
    } else {
        out << "   row  first   last  topic\n";
        for (const MappedRow& r : area.rows) {
            // A row's end is printed minus one as its last byte, so a row with start 4 and end 8
            // shows first 4 and last 7.
            out << std::setw(6) << r.row << std::setw(7) << r.start << std::setw(7) << (r.end - 1) << "  "
                << one_line(r.topic) << "\n";
        }
    }
    // Warnings and notes follow the table of their own area, in the default message texts.
    for (const MessageText& line : area_map_warnings(area)) out << "warning: " << messages.text(line) << "\n";
    for (const MessageText& line : area_map_notes(area)) out << "note: " << messages.text(line) << "\n";
}

// Options may come before or after the folder; exactly one plain argument must remain.
int run_map(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool json = false;
    bool strict = false;
    std::vector<std::string> folders;
    for (const std::string& a : args) {
        if (a == "--json") {
            json = true;
        } else if (a == "--strict") {
            strict = true;
        } else if (a.starts_with("--")) {
            // An unknown option ends with exit 2, the same code as an unreadable project.
            err << "cfg2093 map: unknown option \"" << one_line(a) << "\"\n" << kUsage;
            return kCannotRead;
        } else {
            folders.push_back(a);
        }
    }
    if (folders.size() != 1) {
        err << kUsage;
        return kCannotRead;
    }
    const std::filesystem::path folder = project_folder_argument(folders[0], "map", err);
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        err << "cfg2093 map: the project folder \"" << one_line(folders[0]) << "\" does not exist\n";
        return kCannotRead;
    }
    ProjectDataMap project;
    try {
        project = load_project_data_map(folder);
    } catch (const ProjectError& e) {
        err << "cfg2093 map: " << one_line(e.what()) << "\n";
        return kCannotRead;
    }
    // A topic file that loads only in part would give a map of rows the device never gets.
    if (!project.problems.empty()) {
        // Every problem is listed in English before exiting, not just the first.
        for (const MessageText& p : project.problems) err << "cfg2093 map: " << one_line(p.english()) << "\n";
        return kCannotRead;
    }
    // The JSON goes straight from the map; the text form needs the default message table for its
    // titles and warnings.
    if (json) {
        out << data_map_json(project.map);
    } else {
        MessageTable messages;
        messages.Default_Messages();
        print_area(out, project.map.publish, messages);
        out << "\n";
        print_area(out, project.map.subscribe, messages);
    }
    // Warnings never change the exit code unless --strict is given.
    return strict && project.map.warning_count() > 0 ? kWarnings : kMapped;
}

const CommandRegistration registration{Command{
    "map", "map PROJECT_DIR [--json] [--strict]",
    "Shows which bytes of the input and output data areas each topic reads or writes, with "
    "rows past the area, subscribe rows writing the same bytes, topics given twice or refused "
    "by a broker, and rows beyond the bytes exchanged over EtherNet/IP; exit 0 (1 with --strict "
    "when there is a warning), 2 when the project cannot be read",
    run_map}};

}  // namespace

}  // namespace tessera::cli
