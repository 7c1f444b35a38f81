// Every XML file the program writes, filled with the hardest texts its writers accept, is read
// by a strict XML 1.0 parser (Python's expat, which refuses control characters raw and as
// references); every writer refuses a text XML 1.0 cannot hold before touching its file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/settings_file.h"
#include "common/project_error.h"
#include "mqtt_topics/topic_file.h"
#include "pargen/pargen_fields.h"
#include "pargen/pargen_file.h"
#include "support/temp_dir.h"
#include "tools/run_command.h"
#include "update/job_file.h"

namespace fs = std::filesystem;

namespace tessera {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// Markup characters, both quotes, TAB, CR, LF, CR LF, DEL, NEL, the replacement character, a
// character beyond the first plane, a CDATA end and a comment's "--".
const std::string kHardText =
    "a&b<c>d \"q\" 'a' \ttab\rcr\nlf\r\ncrlf \x7F \xC2\x85 \xEF\xBF\xBD \xF0\x9F\x98\x80 ]]> -- &amp; end ";

// The parser's complaint, or "" when the file is well-formed XML 1.0.
std::string strict_xml_error(const fs::path& file) {
    const testing::CommandResult r = testing::run_command(
        "python3", {"-c", "import sys, xml.dom.minidom as m; m.parse(sys.argv[1])", file.string()});
    if (r.exit_code == 0) return "";
    return r.output.empty() ? "exit " + std::to_string(r.exit_code) : r.output;
}

struct Writer {
    const char* file;
    std::function<void(const fs::path& folder, const std::string& text)> write;
};

std::vector<Writer> writers() {
    return {
        {"ParGen.xml",
         [](const fs::path& folder, const std::string& text) {
             TParGenSettings settings = TParGenSettings::new_project();
             for (std::size_t i = 0; i < pargen::kFields.size(); ++i) settings.set_text(pargen::FieldId{i}, text);
             save_pargen_file(folder / "ParGen.xml", settings);
         }},
        {"MQTT_Set_Topic.xml",
         [](const fs::path& folder, const std::string& text) {
             TopicTables tables;
             for (TopicTable* table : {&tables.publish, &tables.subscribe}) {
                 TopicRow row(table->column_count(), text);
                 table->append_row(row);
                 table->append_row(std::move(row));
             }
             save_topic_file(folder / "MQTT_Set_Topic.xml", tables);
         }},
        {"Tessera.xml",
         [](const fs::path& folder, const std::string& text) {
             Settings settings;
             settings.Project_Name = text;
             settings.Last_IP = text;
             settings.Current_Language = text;
             write_settings_file(folder / "Tessera.xml", settings);
         }},
        {"Ethernet_Update.xml",
         [](const fs::path& folder, const std::string& text) {
             // Paths and the address cannot hold line breaks: they would not read back.
             std::string one_line;
             for (const char c : text) {
                 if (c != '\r' && c != '\n' && c != '\t' && c != '\x7F') one_line += c;
             }
             UpdateJob job;
             job.ip_address = one_line;
             job.master_folder = folder / ("master " + one_line);
             job.project_folder = folder / ("project " + one_line);
             Compile_XML_Parameter_New_Boot(job, folder);
         }},
    };
}

TEST(StrictXml, EveryFileTheProgramWritesIsReadByAStrictXml10Parser) {
    ASSERT_EQ(testing::run_command("python3", {"-c", "import xml.dom.minidom"}).exit_code, 0)
        << "python3 is needed to check the files";
    TempDir dir;
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.file);
        w.write(dir.path(), kHardText);
        EXPECT_EQ(strict_xml_error(dir / w.file), "");
    }
    // The parser does refuse what these writers used to write.
    write_bytes(dir / "bad.xml", "<MQTT_Set_Topic><row Topic=\"a&#1;b\"/></MQTT_Set_Topic>");
    EXPECT_NE(strict_xml_error(dir / "bad.xml"), "");
}

TEST(StrictXml, EveryWriterRefusesACharacterXml10CannotHoldAndKeepsItsFile) {
    TempDir dir;
    for (const Writer& w : writers()) {
        w.write(dir.path(), "fine");
        const std::string before = read_bytes(dir / w.file);
        for (const std::string& text : {std::string("nul\0inside", 10), std::string("esc\x1b[2J"),
                                        std::string("nonchar\xEF\xBF\xBE")}) {
            SCOPED_TRACE(std::string(w.file) + " with " + text);
            EXPECT_THROW(w.write(dir.path(), text), ProjectError);
            EXPECT_EQ(read_bytes(dir / w.file), before);
        }
    }
}

}  // namespace
}  // namespace tessera
