#include "update/job_file.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "common/paths.h"
#include "common/project_error.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace tessera {
namespace {

using Element = std::pair<std::string, std::string>;  // name, text

// The twenty elements of one operation as the updater expects them, written out here from
// the job format (not from the writer's code).
std::vector<Element> operation(const std::string& file, const char* start, const char* bank,
                               const char* read_back, const char* write_css, const char* go_to_app) {
    return {
        {"Ope_Protection_Enabled", ""},
        {"Ope_GoToBoot_Before", "0"},
        {"Ope_GoToApp_Before", "0"},
        {"Ope_IP_Address", ""},
        {"Ope_Port", "2008"},
        {"Ope_Port_Sec", "2007"},
        {"Ope_Erase_Memory", "0"},
        {"Ope_FileName", file},
        {"Ope_Start_Address", start},
        {"Ope_Memory_Type", "0"},
        {"Ope_Bank_Type", bank},
        {"Ope_Read_Back", read_back},
        {"Ope_Write_CSS", write_css},
        {"Ope_Address_CSS", "0x07A00"},
        {"Ope_Command_CSS", "0x02"},
        {"Ope_Write_Internal_Data", "0"},
        {"Ope_WID_Address", "0x07810"},
        {"Ope_WID_Command", "0x02"},
        {"Ope_WID_Data", "0x00, 0x00, 0x00, 0x01"},
        {"Ope_GoToApp_After", go_to_app},
    };
}

std::vector<Element> element_children(pugi::xml_node node) {
    std::vector<Element> out;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        EXPECT_FALSE(c.first_attribute()) << c.name() << " has an attribute";
        out.emplace_back(c.name(), c.child_value());
    }
    return out;
}

struct JobCase {
    const char* name;
    UpdateOption option;
    bool read_back;
};

class JobFileContent : public ::testing::TestWithParam<JobCase> {};

TEST_P(JobFileContent, EveryElementInOrder) {
    const JobCase& c = GetParam();
    testing::TempDir program;
    UpdateJob job;
    job.ip_address = "192.168.2.205";
    job.option = c.option;
    job.read_back = c.read_back;
    job.master_folder = program / "MASTER";
    job.project_folder = program / "PROJECTS" / "Line 1";
    Compile_XML_Parameter_New_Boot(job, program.path());

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((program / "Ethernet_Update.xml").c_str()));
    const pugi::xml_node root = doc.document_element();
    EXPECT_STREQ(root.name(), "Ethernet_Update");

    const std::vector<Element> expected_root = {
        {"Version", "1000"},
        {"Title", "Corvane - CFG2093 Ethernet Update"},
        {"IP_Address_Dev", "192.168.2.205"},
        {"Application_Port", "10000"},
        {"Boot_Port", "2008"},
        {"Boot_Port_Sec", "2007"},
        {"Address_Protection", "0x07800"},
        {"Protections", ""},
        {"Operations", ""},
    };
    EXPECT_EQ(element_children(root), expected_root);
    EXPECT_EQ(element_children(root.child("Protections")),
              (std::vector<Element>{{"Protection", "0x1D7"}}));

    const std::string rb = c.read_back ? "1" : "0";
    const std::string firmware = path_to_utf8(program.path() / "MASTER" / "Fwimg2093.sim");
    const std::string bank1 = path_to_utf8(program.path() / "PROJECTS" / "Line 1" / "bin" / "bank1.bin");
    const std::string bank2 = path_to_utf8(program.path() / "PROJECTS" / "Line 1" / "bin" / "bank2.bin");
    std::vector<std::vector<Element>> expected_ops;
    switch (c.option) {
        case UpdateOption::FirmwareAndConfiguration:
            expected_ops = {operation(firmware, "0x8000", "1", rb.c_str(), "1", "0"),
                            operation(bank1, "0x07000", "2", rb.c_str(), "0", "0"),
                            operation(bank2, "0x80000", "2", rb.c_str(), "0", "1")};
            break;
        case UpdateOption::Firmware:
            expected_ops = {operation(firmware, "0x8000", "1", rb.c_str(), "1", "1")};
            break;
        case UpdateOption::Configuration:
            expected_ops = {operation(bank1, "0x07000", "2", rb.c_str(), "0", "0"),
                            operation(bank2, "0x80000", "2", rb.c_str(), "0", "1")};
            break;
    }
    std::vector<std::vector<Element>> ops;
    for (pugi::xml_node c2 = root.child("Operations").first_child(); c2; c2 = c2.next_sibling()) {
        if (c2.type() != pugi::node_element) continue;
        EXPECT_STREQ(c2.name(), "Operation");
        ops.push_back(element_children(c2));
    }
    ASSERT_EQ(ops.size(), expected_ops.size());
    for (std::size_t i = 0; i < ops.size(); ++i) EXPECT_EQ(ops[i], expected_ops[i]) << "operation " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(
    AllOptions, JobFileContent,
    ::testing::Values(JobCase{"FirmwareAndConfigurationReadBack", UpdateOption::FirmwareAndConfiguration, true},
                      JobCase{"FirmwareAndConfigurationNoReadBack", UpdateOption::FirmwareAndConfiguration, false},
                      JobCase{"FirmwareReadBack", UpdateOption::Firmware, true},
                      JobCase{"FirmwareNoReadBack", UpdateOption::Firmware, false},
                      JobCase{"ConfigurationReadBack", UpdateOption::Configuration, true},
                      JobCase{"ConfigurationNoReadBack", UpdateOption::Configuration, false}),
    [](const ::testing::TestParamInfo<JobCase>& info) { return std::string(info.param.name); });

TEST(JobFile, AddressTextIsWrittenExactlyAsTypedAndEscaped) {
    UpdateJob job;
    job.ip_address = " 10 .0.0. 1<&>";
    pugi::xml_document doc;
    const std::string text = job_file_text(job);
    ASSERT_TRUE(doc.load_string(text.c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
    EXPECT_STREQ(doc.document_element().child_value("IP_Address_Dev"), " 10 .0.0. 1<&>");
}

TEST(JobFile, EmptyElementsHaveNoText) {
    // An empty element must read as no text at all for a standard reader, with blanks kept.
    UpdateJob job;
    job.ip_address = "1.2.3.4";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(job_file_text(job).c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
    const pugi::xml_node op = doc.document_element().child("Operations").child("Operation");
    EXPECT_FALSE(op.child("Ope_Protection_Enabled").first_child());
    EXPECT_FALSE(op.child("Ope_IP_Address").first_child());
}

TEST(JobFile, ASecondJobReplacesTheFirstWhole) {
    testing::TempDir program;
    UpdateJob first;
    first.ip_address = "10.0.0.1";
    first.option = UpdateOption::FirmwareAndConfiguration;
    first.project_folder = program / "PROJECTS" / "A";
    Compile_XML_Parameter_New_Boot(first, program.path());
    UpdateJob second = first;
    second.ip_address = "10.0.0.2";
    second.option = UpdateOption::Firmware;
    Compile_XML_Parameter_New_Boot(second, program.path());

    EXPECT_EQ(testing::read_bytes(program / "Ethernet_Update.xml"), job_file_text(second));
    // Only the job file is left in the folder: no temporary files.
    int files = 0;
    for (const auto& e : fs::directory_iterator(program.path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(JobFile, AJobFileThatCannotBeWrittenRaisesTheProjectErrorNamingIt) {
    testing::TempDir program;
    // The job file's name is taken by a folder: the rename cannot replace it.
    fs::create_directories(program / "Ethernet_Update.xml" / "keep");
    UpdateJob job;
    job.ip_address = "10.0.0.1";
    try {
        Compile_XML_Parameter_New_Boot(job, program.path());
        FAIL() << "no error";
    } catch (const ProjectError& e) {
        EXPECT_NE(std::string(e.what()).find("Ethernet_Update.xml"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_directory(program / "Ethernet_Update.xml" / "keep"));

    EXPECT_THROW(Compile_XML_Parameter_New_Boot(job, program / "no such folder"), ProjectError);
}

// A job file must be well-formed for any reader: a folder whose path holds a control
// character or bytes that are not UTF-8 is refused, naming it, before anything is written.
TEST(JobFile, AFolderPathThatXmlCannotHoldIsRefusedBeforeAnythingIsWritten) {
    testing::TempDir program;
    struct Case {
        const char* folder;
        const char* shown;
    };
    for (const Case& c : {Case{"Line\x01" "1", "Line\\x011"}, Case{"caf\xE9", "caf\\xE9"},
                          Case{"tab\there", "tab\\x09here"}, Case{"del\x7F", "del\\x7F"},
                          Case{"nonchar\xEF\xBF\xBE", "nonchar\xEF\xBF\xBE"}}) {
        SCOPED_TRACE(c.shown);
#ifdef _WIN32
        // A Windows path is UTF-16 and a byte string is read in the system's code page: bytes
        // beyond ASCII become valid letters there ("caf\xE9" is "café").
        const std::string_view folder(c.folder);
        if (std::any_of(folder.begin(), folder.end(), [](char b) { return static_cast<unsigned char>(b) >= 0x80; })) {
            continue;
        }
#endif
        UpdateJob job;
        job.ip_address = "10.0.0.1";
        job.master_folder = program / "MASTER";
        job.project_folder = program.path() / std::string(c.folder);
        const std::optional<std::string> found = unwritable_job_folder(job);
        ASSERT_TRUE(found.has_value());
        EXPECT_NE(found->find(c.shown), std::string::npos) << *found;
        try {
            Compile_XML_Parameter_New_Boot(job, program.path());
            ADD_FAILURE() << "no error";
        } catch (const ProjectError& e) {
            EXPECT_NE(std::string(e.what()).find(c.shown), std::string::npos) << e.what();
        }
        EXPECT_FALSE(fs::exists(program / "Ethernet_Update.xml"));
        // A firmware-only job does not name the project folder.
        job.option = UpdateOption::Firmware;
        EXPECT_FALSE(unwritable_job_folder(job).has_value());
        EXPECT_NO_THROW(job_file_text(job));
    }
    // Any valid text other than those is written and read back exactly.
    UpdateJob job;
    job.ip_address = "10.0.0.1";
    job.project_folder = program / "Linea \xC3\xA8 <&> \xF0\x9F\x98\x80";
    EXPECT_FALSE(unwritable_job_folder(job).has_value());
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(job_file_text(job).c_str()));
    const std::string named = doc.document_element().child("Operations").last_child().child_value("Ope_FileName");
    EXPECT_EQ(named, path_to_utf8(job.project_folder / "bin" / "bank2.bin"));
}

TEST(JobFile, OptionFromListItem) {
    EXPECT_EQ(update_option_from_index(0), UpdateOption::FirmwareAndConfiguration);
    EXPECT_EQ(update_option_from_index(1), UpdateOption::Firmware);
    EXPECT_EQ(update_option_from_index(2), UpdateOption::Configuration);
    EXPECT_FALSE(update_option_from_index(3));
    EXPECT_FALSE(update_option_from_index(-1));
}

}  // namespace
}  // namespace tessera
