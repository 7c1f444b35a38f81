/*
 * Builds a project folder's data map from its topic tables and the EtherNet/IP byte counts in its
 * ParGen settings, and counts or prints the map's warnings. write_data_map_warnings gathers load
 * problems, map warnings or a ProjectError into "warning: " lines, while
 * project_data_map_warning_count gives 0 when loading throws.
 */
#include "mqtt_topics/project_data_map.h"

#include <ostream>

#include "common/project_error.h"
#include "common/project_files.h"
#include "mqtt_topics/topic_file.h"
#include "pargen/pargen_file.h"

namespace tessera {

ProjectDataMap load_project_data_map(const std::filesystem::path& project_folder) {
    const ProjectFiles files = project_files(project_folder);
    const TParGenSettings settings = load_pargen_file(files.pargen);
    TopicFileLoad topics = load_topic_file(files.topics);
    const ExchangedBytes exchanged =
        exchanged_bytes(settings.text("EtherNetIP_NB_Input"), settings.text("EtherNetIP_NB_Output"));
    // Only the load problems are moved out, after the tables have been used.
    return {build_data_map(topics.tables, exchanged), std::move(topics.problems)};
}

std::size_t write_data_map_warnings(const std::filesystem::path& project_folder, std::ostream& out) {
    std::vector<std::string> lines;
    try {
        const ProjectDataMap project = load_project_data_map(project_folder);
        for (const MessageText& problem : project.problems) lines.push_back(problem.english());
        for (const MessageText& line : data_map_warnings(project.map)) lines.push_back(line.english());
    } catch (const ProjectError& e) {
        lines.push_back(e.what());
    }
    for (std::string& line : lines) {
        for (char& c : line) {
            // Line breaks become blanks so each message stays on one output line: "a\r\nb" prints
            // as "a  b".
            if (c == '\n' || c == '\r') c = ' ';
        }
        out << "warning: " << line << "\n";
    }
    // A load that throws yields exactly one line, so this returns 1.
    return lines.size();
}

std::size_t data_map_warning_count(const DataMap& map) { return data_map_warnings(map).size(); }

std::size_t project_data_map_warning_count(const std::filesystem::path& project_folder) {
    try {
        return data_map_warning_count(load_project_data_map(project_folder).map);
    } catch (const ProjectError&) {
        return 0;
    }
}

}  // namespace tessera
