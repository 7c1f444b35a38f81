/*
 * Tests check_job_text, which parses job text into either a job or a list of problem lines, and
 * check_job_files, which checks the files a parsed job names. Job texts come from job_file_text
 * over sample UpdateJobs, so every job the writer produces must be accepted. A parameterised suite
 * then alters one substring of such a text and expects a problem that names the element. The
 * JobFiles fixture writes firmware and bank images into a temporary folder and searches the joined
 * file problems for size, checksum, bank-2 address and empty-text messages.
 */
#include "ethernet_update/job_file_check.h"

#include <string>

#include <gtest/gtest.h>

#include "common/paths.h"
#include "image/build_banks.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace tessera {
namespace {

// The folders need not exist, because only the job text is checked here.
UpdateJob sample_job(UpdateOption option, bool read_back = true) {
    UpdateJob job;
    job.ip_address = "127.0.0.1";
    job.option = option;
    job.read_back = read_back;
    job.master_folder = fs::path("/opt/tessera/MASTER");
    job.project_folder = fs::path("/opt/tessera/PROJECTS/Line 1");
    return job;
}

// Puts a newline after each line, for substring searches and failure messages.
std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

TEST(JobFileCheck, AcceptsEveryJobTheConfiguratorWrites) {
    for (UpdateOption option : {UpdateOption::FirmwareAndConfiguration, UpdateOption::Firmware,
                                UpdateOption::Configuration}) {
        for (bool read_back : {true, false}) {
            // Round trip: for each option and read-back setting, the writer's text must parse back
            // to the same option, read-back setting and address.
            const JobCheck check = check_job_text(job_file_text(sample_job(option, read_back)));
            ASSERT_TRUE(check.job) << joined(check.problems);
            EXPECT_EQ(check.job->option, option);
            EXPECT_EQ(check.job->read_back, read_back);
            EXPECT_EQ(check.job->ip_address, "127.0.0.1");
            ASSERT_FALSE(check.job->operations.empty());
            // Whatever the option, the last operation is the one that starts the application.
            EXPECT_TRUE(check.job->operations.back().go_to_app_after);
        }
    }
    const JobCheck check = check_job_text(job_file_text(sample_job(UpdateOption::FirmwareAndConfiguration)));
    // Firmware and configuration gives three operations: the firmware from MASTER, then bank 1,
    // then bank 2 at 0x80000.
    ASSERT_EQ(check.job->operations.size(), 3u);
    EXPECT_EQ(check.job->operations[0].file_name, "/opt/tessera/MASTER/Fwimg2093.sim");
    EXPECT_EQ(check.job->operations[1].file_name, "/opt/tessera/PROJECTS/Line 1/bin/bank1.bin");
    EXPECT_EQ(check.job->operations[2].start_address, "0x80000");
}

TEST(JobFileCheck, AcceptsTheSameJobWithoutDeclarationOrIndentation) {
    // A hand-written job with no declaration and no indentation, blanks inside the address, and a
    // Windows-style file name. It must still parse.
    const std::string text =
        "<Ethernet_Update><Version>1000</Version><Title>Corvane - CFG2093 Ethernet Update</Title>"
        "<IP_Address_Dev>10 . 0 . 0 . 1</IP_Address_Dev><Application_Port>10000</Application_Port>"
        "<Boot_Port>2008</Boot_Port><Boot_Port_Sec>2007</Boot_Port_Sec>"
        "<Address_Protection>0x07800</Address_Protection><Protections><Protection>0x1D7</Protection>"
        "</Protections><Operations><Operation><Ope_Protection_Enabled></Ope_Protection_Enabled>"
        "<Ope_GoToBoot_Before>0</Ope_GoToBoot_Before><Ope_GoToApp_Before>0</Ope_GoToApp_Before>"
        "<Ope_IP_Address/><Ope_Port>2008</Ope_Port><Ope_Port_Sec>2007</Ope_Port_Sec>"
        "<Ope_Erase_Memory>0</Ope_Erase_Memory><Ope_FileName>C:\\Tessera\\MASTER\\Fwimg2093.sim</Ope_FileName>"
        "<Ope_Start_Address>0x8000</Ope_Start_Address><Ope_Memory_Type>0</Ope_Memory_Type>"
        "<Ope_Bank_Type>1</Ope_Bank_Type><Ope_Read_Back>0</Ope_Read_Back><Ope_Write_CSS>1</Ope_Write_CSS>"
        "<Ope_Address_CSS>0x07A00</Ope_Address_CSS><Ope_Command_CSS>0x02</Ope_Command_CSS>"
        "<Ope_Write_Internal_Data>0</Ope_Write_Internal_Data><Ope_WID_Address>0x07810</Ope_WID_Address>"
        "<Ope_WID_Command>0x02</Ope_WID_Command><Ope_WID_Data>0x00, 0x00, 0x00, 0x01</Ope_WID_Data>"
        "<Ope_GoToApp_After>1</Ope_GoToApp_After></Operation></Operations></Ethernet_Update>";
    const JobCheck check = check_job_text(text);
    ASSERT_TRUE(check.job) << joined(check.problems);
    // A single operation at 0x8000 is read as firmware only, and an Ope_Read_Back of 0 as
    // read-back off.
    EXPECT_EQ(check.job->option, UpdateOption::Firmware);
    EXPECT_FALSE(check.job->read_back);
}

// In a job written for option, the first occurrence of from is replaced by to, and problem must
// then appear among the problem lines.
struct Damage {
    const char* what;
    UpdateOption option;
    const char* from;      // replaced once (the first occurrence)
    const char* to;
    const char* problem;   // expected in the problem lines
};

class JobFileDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(JobFileDamage, IsRefusedNamingTheElement) {
    const Damage& d = GetParam();
    std::string text = job_file_text(sample_job(d.option));
    const std::size_t at = text.find(d.from);
    // A from that is absent from the text would test nothing, so the case stops here.
    ASSERT_NE(at, std::string::npos) << d.from;
    text.replace(at, std::string(d.from).size(), d.to);
    const JobCheck check = check_job_text(text);
    // Any problem means that no job is returned.
    EXPECT_FALSE(check.job);
    EXPECT_NE(joined(check.problems).find(d.problem), std::string::npos)
        << d.what << "\n" << joined(check.problems);
}

using O = UpdateOption;
// The strings to replace depend on the layout job_file_text writes; the swapped case, for example,
// expects a newline and six blanks between two elements. Positions count child elements: removing
// Boot_Port_Sec leaves Address_Protection at position 6. In the wrong-sequence case, moving bank
// 1's address to 0x80000 makes both operations bank 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, JobFileDamage,
    ::testing::Values(
        Damage{"not XML", O::Firmware, "</Ethernet_Update>", "", "not valid XML"},
        Damage{"version", O::Firmware, ">1000<", ">1001<", "Ethernet_Update/Version: expected \"1000\", found \"1001\""},
        Damage{"title", O::Firmware, "CFG2093 Ethernet", "CFG2094 Ethernet", "Ethernet_Update/Title: expected"},
        Damage{"address", O::Firmware, "127.0.0.1", "127.0.0.256", "IP_Address_Dev: \"127.0.0.256\" is not an IPv4 address"},
        Damage{"attribute", O::Firmware, "<Boot_Port>", "<Boot_Port a=\"1\">", "Ethernet_Update/Boot_Port: has the attribute \"a\""},
        Damage{"missing element", O::Firmware, "<Boot_Port_Sec>2007</Boot_Port_Sec>", "",
               "expected the element \"Boot_Port_Sec\" at position 6, found \"Address_Protection\""},
        Damage{"extra element", O::Firmware, "</Operations>", "</Operations><More/>", "unexpected element \"More\""},
        Damage{"protection", O::Firmware, "0x1D7", "0x1d7", "Protections/Protection: expected \"0x1D7\""},
        Damage{"no protection", O::Firmware, "<Protection>0x1D7</Protection>", "", "expected exactly one element \"Protection\""},
        Damage{"stray text", O::Firmware, "<Operations>", "<Operations>go", "Ethernet_Update/Operations: holds text"},
        Damage{"nested element", O::Firmware, "<Ope_Port>2008", "<Ope_Port><x/>2008", "Operation[1]/Ope_Port: holds the element \"x\""},
        Damage{"port", O::Firmware, "<Ope_Port>2008<", "<Ope_Port>2009<", "Operation[1]/Ope_Port: expected \"2008\", found \"2009\""},
        Damage{"blank in text", O::Firmware, "<Ope_Port>2008<", "<Ope_Port>2008 <", "Operation[1]/Ope_Port: expected \"2008\", found \"2008 \""},
        Damage{"swapped", O::Firmware, "<Ope_Port>2008</Ope_Port>\n      <Ope_Port_Sec>2007</Ope_Port_Sec>",
               "<Ope_Port_Sec>2007</Ope_Port_Sec>\n      <Ope_Port>2008</Ope_Port>",
               "Operation[1]: expected the element \"Ope_Port\" at position 5, found \"Ope_Port_Sec\""},
        Damage{"start address", O::Firmware, "0x8000<", "0x08000<", "Ope_Start_Address: \"0x08000\" is none of"},
        Damage{"bank type", O::Firmware, "<Ope_Bank_Type>1<", "<Ope_Bank_Type>2<", "Operation[1]/Ope_Bank_Type: expected \"1\""},
        Damage{"css", O::Configuration, "<Ope_Write_CSS>0<", "<Ope_Write_CSS>1<", "Operation[1]/Ope_Write_CSS: expected \"0\""},
        Damage{"file name", O::Configuration, "bank1.bin", "bank2.bin", "does not name a file \"bank1.bin\""},
        Damage{"read back value", O::Firmware, "<Ope_Read_Back>1<", "<Ope_Read_Back>yes<", "expected \"0\" or \"1\", found \"yes\""},
        Damage{"mixed read back", O::Configuration, "<Ope_Read_Back>1<", "<Ope_Read_Back>0<", "Operation[2]/Ope_Read_Back: \"1\" differs"},
        Damage{"start app too early", O::FirmwareAndConfiguration, "<Ope_GoToApp_After>0<", "<Ope_GoToApp_After>1<",
               "Operation[1]/Ope_GoToApp_After: expected \"0\" before the last operation"},
        Damage{"no start at the end", O::Firmware, "<Ope_GoToApp_After>1<", "<Ope_GoToApp_After>0<",
               "Operation[1]/Ope_GoToApp_After: expected \"1\" in the last operation"},
        Damage{"wrong sequence", O::Configuration, "0x07000", "0x80000", "the operations (bank 2, bank 2) are none of"},
        Damage{"foreign element", O::Firmware, "<Operation>", "<Skipped/><Operation>", "expected the element \"Operation\", found \"Skipped\""}));

TEST(JobFileCheck, TheDocumentElementMustBeTheJob) {
    // A different document element, a comment alone, and two document elements are each refused
    // with at least one problem.
    for (const char* text : {"<Update/>", "<!-- only a comment -->", "<Ethernet_Update/><Ethernet_Update/>"}) {
        const JobCheck check = check_job_text(text);
        EXPECT_FALSE(check.job) << text;
        EXPECT_FALSE(check.problems.empty()) << text;
    }
    EXPECT_NE(joined(check_job_text("<Update/>").problems).find("expected one document element \"Ethernet_Update\""),
              std::string::npos);
}

class JobFiles : public ::testing::Test {
protected:
    testing::TempDir dir;
    // dir is declared first, so it exists when this initialiser runs, and the job's folders point
    // into this test's temporary folder.
    UpdateJob job = [this] {
        UpdateJob j = sample_job(UpdateOption::FirmwareAndConfiguration);
        j.master_folder = dir / "MASTER";
        j.project_folder = dir / "PROJECTS" / "P";
        return j;
    }();

    // Sets a second header byte and writes the whole bank-2 address little-endian at 0x590.
    // checksum_delta is added to the correct sum, so any nonzero delta gives a wrong stored
    // checksum.
    static std::string bank1(std::uint32_t bank2_address = 0x80000, int checksum_delta = 0) {
        std::string bytes(2048, '\0');
        bytes[0] = '\x90';
        bytes[1] = '\xD0';
        for (int i = 0; i < 4; ++i) bytes[0x590 + i] = static_cast<char>(bank2_address >> (8 * i));
        std::uint32_t sum = 0;
        for (int i = 0; i < 0x7FC; ++i) sum += static_cast<unsigned char>(bytes[i]);
        sum += static_cast<std::uint32_t>(checksum_delta);
        for (int i = 0; i < 4; ++i) bytes[0x7FC + i] = static_cast<char>(sum >> (8 * i));
        return bytes;
    }

    void write_all(const std::string& b1, const std::string& b2, const std::string& firmware = "FW") {
        // firmware_file, bank1_path and bank2_path are used here to place the three files for the
        // folders the job names.
        testing::write_bytes(firmware_file(job.master_folder), firmware);
        testing::write_bytes(bank1_path(job.project_folder), b1);
        testing::write_bytes(bank2_path(job.project_folder), b2);
    }

    // Writes the job text, parses it, and returns the file problems joined; an empty string means
    // every file passed.
    std::string problems() {
        const JobCheck check = check_job_text(job_file_text(job));
        EXPECT_TRUE(check.job) << joined(check.problems);
        return joined(check_job_files(*check.job));
    }
};

TEST_F(JobFiles, PlausibleFilesPass) {
    // Bank 2 sizes of 305 and 213 bytes both pass, 213 being the lower bound the messages give.
    write_all(bank1(), std::string(305, '\0'));
    EXPECT_EQ(problems(), "");
    write_all(bank1(), std::string(213, '\0'));
    EXPECT_EQ(problems(), "");
}

TEST_F(JobFiles, EveryImplausibleFileIsNamed) {
    struct Case {
        std::string b1, b2, firmware, expected;
    };
    // 300 zero bytes with one letter at offset 212, which the bank 2 check reports as no empty
    // text at that offset.
    std::string no_empty_text(300, '\0');
    no_empty_text[212] = 'x';
    // Bank 1 is one byte short or long, or has a wrong checksum, or places bank 2 at 0x90000 =
    // 589824. Bank 2 is one byte below 213 or 0x80001 = 524289, one over the limit. The firmware
    // is empty.
    const Case cases[] = {
        {bank1().substr(0, 2047), std::string(305, '\0'), "FW", "bank 1 must be exactly 2048 bytes, it is 2047"},
        {bank1() + "x", std::string(305, '\0'), "FW", "bank 1 must be exactly 2048 bytes, it is 2049"},
        {bank1(0x80000, 1), std::string(305, '\0'), "FW", "bank 1 checksum is"},
        {bank1(0x90000), std::string(305, '\0'), "FW", "bank 1 places bank 2 at 589824"},
        {bank1(), std::string(212, '\0'), "FW", "bank 2 must be 213 to 524288 bytes, it is 212"},
        {bank1(), std::string(0x80001, '\0'), "FW", "it is 524289"},
        {bank1(), no_empty_text, "FW", "no empty text at offset 212"},
        {bank1(), std::string(305, '\0'), "", "firmware file"},
    };
    for (const Case& c : cases) {
        write_all(c.b1, c.b2, c.firmware);
        EXPECT_NE(problems().find(c.expected), std::string::npos) << c.expected << "\n" << problems();
    }
}

TEST_F(JobFiles, MissingFilesAreEachReported) {
    // Nothing was written, so a single call reports each of the three files.
    const std::string text = problems();
    EXPECT_NE(text.find("firmware file \"" + path_to_utf8(firmware_file(job.master_folder)) + "\": does not exist"),
              std::string::npos) << text;
    EXPECT_NE(text.find("bank 1 file"), std::string::npos) << text;
    EXPECT_NE(text.find("bank 2 file"), std::string::npos) << text;
}

}  // namespace
}  // namespace tessera
