/*
 * Tests the reading and writing of ParGen.xml settings files: the exact bytes a new project is
 * saved as, how each element's text turns into a field's stored value, which top-level node is
 * taken as the settings root, and that a save followed by a load gives every value back. Reading
 * goes through load_pargen_file (from disk) or read_pargen_text (from a string), and writing goes
 * through save_pargen_file or pargen_file_text. Results are compared with
 * TParGenSettings::new_project() and missing_keys(). A file that does not exist yields new-project
 * values, while an empty root yields missing-key values. Damaged, non-UTF-8 or unreadable files
 * throw ProjectError, and outside Windows a capped file size makes a save fail part way to check
 * that the old file survives.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "common/paths.h"
#include "common/project_error.h"
#include "common/xml.h"
#include "pargen/pargen_file.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace fs = std::filesystem;

namespace tessera {
namespace {

using pargen::field;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// The keys of ParGen.xml in file order with the values of a new project, written out
// independently of the field table.
const std::vector<std::pair<std::string, std::string>>& new_project_file_order() {
    // Built once, on the first call, by an immediately invoked lambda, and returned by reference
    // on every later call.
    static const std::vector<std::pair<std::string, std::string>> keys = [] {
        std::vector<std::pair<std::string, std::string>> k;
        // Appends four keys numbered 1 to 4 after the prefix, so "Ethernet_IP" with
        // {"192","168","0","10"} gives Ethernet_IP1 = "192" through Ethernet_IP4 = "10"; values
        // must hold at least four entries.
        const auto octets = [&k](const std::string& prefix, std::vector<std::string> values) {
            for (int i = 0; i < 4; ++i) k.emplace_back(prefix + std::to_string(i + 1), values[i]);
        };
        k.emplace_back("Select_Device", "0");
        k.emplace_back("Eth_Conn_Device_Name", "");
        k.emplace_back("Eth_Conn_DHCP_Cable", "0");
        k.emplace_back("Eth_Conn_DHCP_WiFi", "0");
        k.emplace_back("Eth_Conn_Enable_DNS", "0");
        octets("Eth_Conn_Primary_DNS", {"8", "8", "8", "8"});
        octets("Eth_Conn_Secondary_DNS", {"8", "8", "8", "8"});
        // An empty value in this list is expected as a self-closing element by the byte-for-byte
        // test.
        for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
                 {"MQTT_Server_URL", ""}, {"MQTT_Server_Port", "1883"}, {"MQTT_Client_ID", ""},
                 {"MQTT_Keep_Alive", ""}, {"MQTT_Clean_Session", "0"}, {"MQTT_WillFlag", "0"},
                 {"MQTT_Will_Topic_Name", ""}, {"MQTT_Will_Message", ""}, {"MQTT_Will_Retained", "0"},
                 {"MQTT_Will_QoS", "0"}, {"MQTT_PublishTopicConnection", "0"},
                 {"MQTT_Connection_Topic_Name", ""}, {"MQTT_Connection_Message", ""},
                 {"MQTT_Connection_Retained", "0"}, {"MQTT_Username", ""}, {"MQTT_Password", ""},
                 {"MQTT_ASync_Send_Time", "10"}, {"MQTT_Topic_DALI_Answer", ""},
                 {"MQTT_Enable_Reprogram", "0"}, {"MQTT_Reprogram_Topic", ""}, {"MQTT_Reprogram_Value", ""}}) {
            k.emplace_back(key, value);
        }
        octets("Ethernet_IP", {"192", "168", "0", "10"});
        octets("Ethernet_SM", {"255", "255", "255", "0"});
        octets("Ethernet_GAT", {"192", "168", "0", "1"});
        k.emplace_back("Ethernet_EN_GAT", "0");
        k.emplace_back("WiFi_Type", "0");
        octets("WiFi_IP", {"192", "168", "0", "100"});
        octets("WiFi_SM", {"255", "255", "255", "0"});
        k.emplace_back("WiFi_EN_Gateway", "0");
        octets("WiFi_GAT", {"192", "168", "0", "1"});
        octets("WiFi_IP2_IP", {"192", "168", "0", "110"});
        octets("WiFi_IP2_SM", {"255", "255", "255", "0"});
        k.emplace_back("WiFi_IP2_EN_Gateway", "0");
        octets("WiFi_IP2_GAT", {"192", "168", "0", "1"});
        k.emplace_back("WiFi_SSID", "");
        k.emplace_back("WiFi_PWD", "");
        k.emplace_back("WiFi_Secure_Type", "0");
        k.emplace_back("WiFi_EN_DHCP", "0");
        octets("WiFi_DHCP_First_IP", {"192", "168", "0", "200"});
        octets("WiFi_DHCP_SM", {"255", "255", "255", "0"});
        k.emplace_back("WiFi_Lease_Time", "86400");
        k.emplace_back("WiFi_Max_Client", "0");
        k.emplace_back("WiFi_Channel", "1");
        for (const char* key : {"TLS_Enable", "TLS_En_Server_Auth", "TLS_Server_Auth_Certificate",
                                "TLS_En_Client_Auth", "TLS_Client_Auth_Certificate", "TLS_Client_Auth_Key",
                                "TLS_Client_Auth_Key_Password"}) {
            const std::string name = key;
            // Only keys containing "_En" default to "0" and the rest to empty: TLS_Enable and
            // TLS_En_Server_Auth give "0", TLS_Server_Auth_Certificate gives "". The search is
            // case-sensitive.
            k.emplace_back(name, name.find("_En") != std::string::npos ? "0" : "");
        }
        k.emplace_back("NTP_Server_URL", "");
        k.emplace_back("NTP_Poll_Time", "");
        octets("EtherNetIP_IP", {"192", "168", "0", "5"});
        octets("EtherNetIP_SM", {"255", "255", "255", "0"});
        octets("EtherNetIP_GAT", {"192", "168", "0", "1"});
        k.emplace_back("EtherNetIP_EN_GAT", "0");
        k.emplace_back("EtherNetIP_NB_Input", "496");
        k.emplace_back("EtherNetIP_NB_Output", "496");
        k.emplace_back("GSM_GPRS_PIN", "");
        k.emplace_back("GSM_GPRS_APN", "");
        k.emplace_back("GSM_GPRS_AUTHTYPE", "None");
        k.emplace_back("GSM_GPRS_USERNAME", "");
        k.emplace_back("GSM_GPRS_PASSWORD", "");
        return k;
    }();
    return keys;
}

// Wraps element text in the Par_Gen root, with no declaration and no trailing comment.
std::string par_gen(const std::string& children) { return "<Par_Gen>" + children + "</Par_Gen>"; }

TEST(ParGenFile, NewProjectIsSavedByteForByte) {
    const auto& keys = new_project_file_order();
    // The hand-written list must hold exactly 118 keys; a mismatch stops the test before the byte
    // comparison.
    ASSERT_EQ(keys.size(), 118u);
    std::string expected = "<Par_Gen>";
    for (const auto& [key, value] : keys) {
        // A blank value is expected as a self-closing element such as <Eth_Conn_Device_Name/>, any
        // other as start tag, text and end tag, with nothing between elements.
        expected += value.empty() ? "<" + key + "/>" : "<" + key + ">" + value + "</" + key + ">";
    }
    // The version comment follows the root directly, with no line break before it and none after.
    expected += "</Par_Gen><!--SW_VERSION = 1.003-->";
    EXPECT_EQ(pargen_file_text(TParGenSettings::new_project()), expected);
}

TEST(ParGenFile, NoFileGivesNewProjectValuesAndAnEmptyRootTheMissingKeyValues) {
    TempDir dir;
    // A file that does not exist is not an error: it reads as a new project.
    EXPECT_EQ(load_pargen_file(dir / "ParGen.xml"), TParGenSettings::new_project());

    write_bytes(dir / "ParGen.xml", "<Par_Gen></Par_Gen>");
    const TParGenSettings empty_root = load_pargen_file(dir / "ParGen.xml");
    // An existing but empty root takes the missing-key values instead, which differ from a new
    // project's only in MQTT_ASync_Send_Time ("" against "10"), as the loop below checks for every
    // other field.
    EXPECT_EQ(empty_root, TParGenSettings::missing_keys());
    EXPECT_EQ(empty_root.text(field("MQTT_ASync_Send_Time")), "");
    EXPECT_EQ(TParGenSettings::new_project().text(field("MQTT_ASync_Send_Time")), "10");
    for (std::size_t i = 0; i < pargen::kFieldCount; ++i) {
        if (pargen::FieldId{i} == field("MQTT_ASync_Send_Time")) continue;
        EXPECT_EQ(empty_root.text(pargen::FieldId{i}), TParGenSettings::new_project().text(pargen::FieldId{i}))
            << pargen::kFields[i].key;
    }
}

// One element in an otherwise empty Par_Gen: that field takes the stored value, every other
// field its missing-key value.
struct ElementCase {
    const char* key;
    const char* element_content;
    const char* stored;
};

// Parameterised over ElementCase; each case builds a document with a single element.
class ReadOneElement : public ::testing::TestWithParam<ElementCase> {};

TEST_P(ReadOneElement, ConvertsByKindAndTouchesNoOtherField) {
    const auto& c = GetParam();
    const std::string doc =
        par_gen(std::string("<") + c.key + ">" + c.element_content + "</" + c.key + ">");
    const TParGenSettings read = read_pargen_text(doc, "ParGen.xml");
    TParGenSettings expected = TParGenSettings::missing_keys();
    // The expectation is built through set_text on missing_keys, so it holds only when reading
    // converts the element's text the same way and leaves every other field untouched.
    expected.set_text(c.key, c.stored);
    EXPECT_EQ(read.text(c.key), c.stored) << doc;
    EXPECT_EQ(read, expected) << doc;
}

// The same text gives different results by field: "01" stores "0" for MQTT_Clean_Session but "1"
// for TLS_Enable; "5" for Select_Device stores "-1", while unreadable "x" falls back to "1" for
// WiFi_Channel and "0" for WiFi_Type; GSM_GPRS_AUTHTYPE matches "chap" to "CHAP" regardless of
// case and turns an unknown item into "None". Text is kept with its blanks, entities, CDATA and
// character references are decoded, and text split by a comment is joined.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ReadOneElement,
    ::testing::Values(
        ElementCase{"MQTT_Clean_Session", "01", "0"}, ElementCase{"TLS_Enable", "01", "1"},
        ElementCase{"WiFi_EN_Gateway", "not a number", "0"}, ElementCase{"Eth_Conn_DHCP_Cable", "1", "1"},
        ElementCase{"Select_Device", "5", "-1"}, ElementCase{"WiFi_Channel", "x", "1"},
        ElementCase{"WiFi_Type", "x", "0"}, ElementCase{"WiFi_Secure_Type", "3", "3"},
        ElementCase{"GSM_GPRS_AUTHTYPE", "chap", "CHAP"}, ElementCase{"GSM_GPRS_AUTHTYPE", "MSCHAP", "None"},
        ElementCase{"Ethernet_IP1", "  ", "  "}, ElementCase{"Ethernet_IP1", "", ""},
        ElementCase{"MQTT_Password", "a&lt;b&amp;c", "a<b&c"},
        ElementCase{"MQTT_Password", "<![CDATA[x<y]]>", "x<y"},
        ElementCase{"TLS_Server_Auth_Certificate", "line1&#13;\nline2", "line1\r\nline2"},
        ElementCase{"NTP_Poll_Time", "60<!--note-->0", "600"}));

// One document and the Select_Device text it must read as; name labels the instantiated case.
struct RootCase {
    const char* name;
    const char* document;
    const char* device;  // Select_Device as read
};

class SettingsRoot : public ::testing::TestWithParam<RootCase> {};

TEST_P(SettingsRoot, IsTheFirstTopLevelNodeWhateverItIs) {
    const auto& c = GetParam();
    const TParGenSettings read = read_pargen_text(c.document, "ParGen.xml");
    EXPECT_EQ(read.text(field("Select_Device")), c.device);
    // A "0" here means nothing was read from the document, so the whole result must then equal the
    // missing-key values.
    if (std::string_view(c.device) == "0") {
        EXPECT_EQ(read, TParGenSettings::missing_keys());
    }
}

// A byte-order mark and leading blanks are passed over, but a declaration, comment, doctype or
// processing instruction in front leaves no element as the root, and nothing is read. Only direct
// children with exactly matching names count, the first of a repeated name wins and attributes are
// ignored. The name generator labels each case by its name.
INSTANTIATE_TEST_SUITE_P(
    Documents, SettingsRoot,
    ::testing::Values(
        RootCase{"Plain", "<Par_Gen><Select_Device>2</Select_Device></Par_Gen>", "2"},
        RootCase{"OtherRootName", "<Settings><Select_Device>2</Select_Device></Settings>", "2"},
        RootCase{"ByteOrderMarkAndBlanks", "\xEF\xBB\xBF\n  <Par_Gen><Select_Device>2</Select_Device></Par_Gen>", "2"},
        RootCase{"DeclarationFirst",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Par_Gen><Select_Device>2</Select_Device></Par_Gen>", "0"},
        RootCase{"CommentFirst", "<!--x--><Par_Gen><Select_Device>2</Select_Device></Par_Gen>", "0"},
        RootCase{"DoctypeFirst", "<!DOCTYPE Par_Gen><Par_Gen><Select_Device>2</Select_Device></Par_Gen>", "0"},
        RootCase{"InstructionFirst", "<?style x?><Par_Gen><Select_Device>2</Select_Device></Par_Gen>", "0"},
        RootCase{"FirstOfTwoOccurrences",
                 "<Par_Gen><Select_Device>1</Select_Device><Select_Device>2</Select_Device></Par_Gen>", "1"},
        RootCase{"NameIsCaseSensitive", "<Par_Gen><select_device>2</select_device></Par_Gen>", "0"},
        RootCase{"OnlyDirectChildren", "<Par_Gen><Group><Select_Device>2</Select_Device></Group></Par_Gen>", "0"},
        RootCase{"AttributesIgnored", "<Par_Gen v=\"1\"><Select_Device x=\"0\">2</Select_Device></Par_Gen>", "2"}),
    [](const auto& info) { return std::string(info.param.name); });

// Values unlike each other in every field, with the texts that XML and line breaks endanger.
TParGenSettings every_field_different() {
    // Starts from new-project values, which the loop then overwrites field by field.
    TParGenSettings s = TParGenSettings::new_project();
    // A certificate with CRLF line ends, a tab and every XML-special character.
    const std::string cert = "-----BEGIN CERTIFICATE-----\r\nMIIB<&>\"'\r\n\tZ\r\n-----END CERTIFICATE-----\r\n";
    for (std::size_t i = 0; i < pargen::kFieldCount; ++i) {
        const pargen::FieldId id{i};
        const auto& spec = id.spec();
        switch (spec.kind) {
            case pargen::FieldKind::Text:
                // Each text holds its key, the XML-special characters, a CDATA end marker,
                // non-ASCII characters including one beyond U+FFFF, and its index, so no two texts
                // are equal.
                s.set_text(id, std::string(spec.key) + " <&> ]]> \u00e9\u4e2d\U0001F600 " + std::to_string(i));
                break;
            case pargen::FieldKind::Octet:
                // Each octet gets its own index as text, so every octet differs from the others.
                s.set_text(id, std::to_string(i));
                break;
            case pargen::FieldKind::Flag:
            case pargen::FieldKind::NumberFlag:
                // Flags alternate with the parity of the index, so neighbouring flags differ.
                s.set_flag(id, i % 2 == 0);
                break;
            case pargen::FieldKind::Choice:
            case pargen::FieldKind::TextChoice:
                // Every choice takes its last item, at index items.size() - 1.
                s.set_choice(id, static_cast<int>(spec.items.size()) - 1);
                break;
        }
    }
    // After the loop, chosen fields get texts made only of line breaks, blanks or entity-looking
    // characters, and Select_Device gets -1, which the saved-file test looks for as written text.
    s.set_text("TLS_Server_Auth_Certificate", cert);
    s.set_text("TLS_Client_Auth_Certificate", "line one\nline two\n\nline four\r");
    s.set_text("TLS_Client_Auth_Key", "\r\n\r\n");
    s.set_text("MQTT_Password", "p<a&s\r\ns");
    s.set_text("WiFi_PWD", "&amp; is not an entity here");
    s.set_text("GSM_GPRS_PASSWORD", " ");
    s.set_text("MQTT_Client_ID", "\n");
    s.set_text("NTP_Server_URL", "\t");
    s.set_text("Eth_Conn_Device_Name", "");
    s.set_choice(field("Select_Device"), -1);
    return s;
}

TEST(ParGenFile, SaveAndLoadGiveBackEveryValue) {
    TempDir dir;
    const fs::path file = dir / "ParGen.xml";
    // Three settings are round-tripped through the same file, each save replacing the previous
    // one.
    for (const TParGenSettings& original :
         {every_field_different(), TParGenSettings::new_project(), TParGenSettings::missing_keys()}) {
        save_pargen_file(file, original);
        const TParGenSettings reread = load_pargen_file(file);
        for (std::size_t i = 0; i < pargen::kFieldCount; ++i) {
            // Comparing field by field names the key of any mismatch, which the whole-object
            // comparison below would not.
            EXPECT_EQ(reread.text(pargen::FieldId{i}), original.text(pargen::FieldId{i})) << pargen::kFields[i].key;
        }
        EXPECT_EQ(reread, original);
    }
    // The last save was missing_keys, so its blank MQTT_ASync_Send_Time survives a reload instead
    // of becoming the new-project "10".
    EXPECT_EQ(load_pargen_file(file).text(field("MQTT_ASync_Send_Time")), "");
}

TEST(ParGenFile, SavedFileHasExactlyTheRootAndTheVersionComment) {
    const std::string bytes = pargen_file_text(every_field_different());
    // rfind with position 0 checks only for a prefix.
    EXPECT_EQ(bytes.rfind("<Par_Gen>", 0), 0u) << "no declaration, no byte-order mark";
    // An XML parser normalises raw carriage returns on reading, so the round trip relies on each
    // one being written as a character reference.
    EXPECT_EQ(bytes.find('\r'), std::string::npos) << "a carriage return is written as a reference";
    EXPECT_NE(bytes.find("<Select_Device>-1</Select_Device>"), std::string::npos);

    pugi::xml_document doc;
    // load_text gives a false result when the text parsed, so a true one stops the test before doc
    // is used.
    ASSERT_FALSE(xml::load_text(doc, bytes, "ParGen.xml"));
    const pugi::xml_node root = doc.first_child();
    EXPECT_STREQ(root.name(), "Par_Gen");
    // The root must be followed by the version comment and by nothing else.
    const pugi::xml_node comment = root.next_sibling();
    EXPECT_EQ(comment.type(), pugi::node_comment);
    EXPECT_STREQ(comment.value(), "SW_VERSION = 1.003");
    EXPECT_FALSE(comment.next_sibling());

    std::size_t i = 0;
    // Each child must be an attribute-free element named after the field-table entry at the same
    // index and holding only plain text, with no CDATA or comments; the count must end equal to
    // kFieldCount.
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling(), ++i) {
        ASSERT_LT(i, pargen::kFieldCount);
        EXPECT_EQ(child.type(), pugi::node_element);
        EXPECT_EQ(child.name(), pargen::kFields[i].key);
        EXPECT_FALSE(child.first_attribute());
        for (pugi::xml_node grandchild = child.first_child(); grandchild; grandchild = grandchild.next_sibling()) {
            EXPECT_EQ(grandchild.type(), pugi::node_pcdata) << child.name();
        }
    }
    EXPECT_EQ(i, pargen::kFieldCount);
}

TEST(ParGenFile, UnknownElementsAreDroppedAndDuplicatesWrittenOnce) {
    TempDir dir;
    const fs::path file = dir / "ParGen.xml";
    // The input holds an unknown element, two NTP_Poll_Time elements and an older version comment.
    write_bytes(file, par_gen("<Extra>keep?</Extra><NTP_Poll_Time>60</NTP_Poll_Time>"
                              "<NTP_Poll_Time>70</NTP_Poll_Time>") + "<!--SW_VERSION = 1.002-->");
    const TParGenSettings read = load_pargen_file(file);
    save_pargen_file(file, read);
    const std::string saved = read_bytes(file);
    // The saved bytes are exactly pargen_file_text of what was read, so nothing else from the
    // input is carried over.
    EXPECT_EQ(saved, pargen_file_text(read));
    EXPECT_EQ(saved.find("Extra"), std::string::npos);
    EXPECT_EQ(saved.find("1.002"), std::string::npos);
    // The kept value is the first one, 60, and it sits at its table position just before
    // EtherNetIP_IP1, not where the input had it.
    EXPECT_NE(saved.find("<NTP_Poll_Time>60</NTP_Poll_Time><EtherNetIP_IP1>"), std::string::npos);
    // A second search, starting after the first match, must find no repeat.
    EXPECT_EQ(saved.find("<NTP_Poll_Time>", saved.find("<NTP_Poll_Time>") + 1), std::string::npos);
}

// Read in one pass over the elements: the first of each name wins however many follow, and
// keys after a long run of repeated or unknown elements are still found.
TEST(ParGenFile, TheFirstElementOfEachKeyWinsAmongManyRepeats) {
    std::string children;
    // 20000 repeats of NTP_Poll_Time, each followed by an unknown element, give 40000 children
    // before the WiFi_PWD pair.
    for (int i = 0; i < 20000; ++i) children += "<NTP_Poll_Time>" + std::to_string(i + 60) + "</NTP_Poll_Time><Other/>";
    children += "<WiFi_PWD>secret</WiFi_PWD><WiFi_PWD>later</WiFi_PWD>";
    const TParGenSettings read = read_pargen_text(par_gen(children), "ParGen.xml");
    EXPECT_EQ(read.text("NTP_Poll_Time"), "60");
    EXPECT_EQ(read.text("WiFi_PWD"), "secret");

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(par_gen(children).c_str()));
    // ParGenElements looks up the direct children of the root node it is given; its text returns
    // nullopt for a key with no element, not an empty string.
    const ParGenElements elements(doc.first_child());
    EXPECT_EQ(elements.text(pargen::field("NTP_Poll_Time")), "60");
    EXPECT_EQ(elements.text(pargen::field("WiFi_PWD")), "secret");
    EXPECT_EQ(elements.text(pargen::field("MQTT_Password")), std::nullopt);
}

// The error of reading a damaged ParGen.xml, which names the file and says it is not valid
// XML; empty (and a failure) when the file was read.
std::string damaged_file_error(const fs::path& file) {
    try {
        (void)load_pargen_file(file);
    } catch (const ProjectError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find(path_to_utf8(file.filename())), std::string::npos) << text;
        EXPECT_NE(text.find("not valid XML"), std::string::npos) << text;
        return text;
    }
    ADD_FAILURE() << "no error for " << read_bytes(file);
    return {};
}

TEST(ParGenFile, NotWellFormedXmlThrowsWithTheParsersTextAndReadsNothing) {
    TempDir dir;
    const fs::path file = dir / "ParGen.xml";
    // A mismatched end tag, an empty file, text with no element and a root that is never closed
    // are all refused.
    for (const char* bad : {"<Par_Gen><Select_Device>2</Par_Gen>", "", "just text",
                            "<Par_Gen><Select_Device>2</Select_Device>"}) {
        write_bytes(file, bad);
        EXPECT_FALSE(damaged_file_error(file).empty()) << bad;
    }
}

// A ParGen.xml saved by hand in a Latin-1 editor is not UTF-8: its characters are unknown, so
// it is refused like any other damaged file instead of showing and saving guessed texts.
TEST(ParGenFile, ATextThatIsNotUtf8IsRefusedLikeADamagedFile) {
    TempDir dir;
    const fs::path file = dir / "ParGen.xml";
    for (const char* key : {"WiFi_PWD", "Ethernet_IP1", "MQTT_Clean_Session"}) {
        // A lone \xE9 byte is not valid UTF-8; the error must name the key whose element holds it,
        // for each of three different fields.
        write_bytes(file, par_gen(std::string("<") + key + ">caf\xE9</" + key + ">"));
        EXPECT_NE(damaged_file_error(file).find(key), std::string::npos) << key;
    }
    // Valid UTF-8 is read as it stands, the replacement character included.
    write_bytes(file, par_gen("<WiFi_PWD>caf\xC3\xA9\xEF\xBF\xBD</WiFi_PWD>"));
    EXPECT_EQ(load_pargen_file(file).text("WiFi_PWD"), "caf\xC3\xA9\xEF\xBF\xBD");
}

TEST(ParGenFile, AFileThatCannotBeReadIsAnErrorNotANewProject) {
    TempDir dir;
    // A directory at the file's path exists but cannot be read as a file, so unlike a missing file
    // it must throw instead of giving a new project.
    fs::create_directories(dir / "ParGen.xml");
    try {
        (void)load_pargen_file(dir / "ParGen.xml");
        ADD_FAILURE() << "no error";
    } catch (const ProjectError& e) {
        EXPECT_NE(std::string(e.what()).find("ParGen.xml"), std::string::npos) << e.what();
    }
}

TEST(ParGenFile, SavingIntoAMissingFolderThrowsNamingTheFile) {
    TempDir dir;
    try {
        save_pargen_file(dir / "gone" / "ParGen.xml", TParGenSettings::new_project());
        ADD_FAILURE() << "no error";
    } catch (const ProjectError& e) {
        EXPECT_NE(std::string(e.what()).find("ParGen.xml"), std::string::npos) << e.what();
    }
    // The failed save must not create the missing folder.
    EXPECT_FALSE(fs::exists(dir / "gone"));
}

#ifndef _WIN32
// A full disk while saving: the write fails part way, the old file stays as it was and no
// temporary file is left beside it.
TEST(ParGenFile, AFailedSaveLeavesTheOldFileUntouched) {
    TempDir dir;
    const fs::path file = dir / "ParGen.xml";
    // The old file is saved first, so that there is content to keep.
    save_pargen_file(file, TParGenSettings::new_project());
    const std::string before = read_bytes(file);

    TParGenSettings bigger = every_field_different();
    // A 64 KiB key makes the text far larger than the 4096-byte limit set below, so the write
    // fails part way.
    bigger.set_text("TLS_Client_Auth_Key", std::string(64 * 1024, 'k'));

    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // By default, writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process; ignoring the
    // signal turns the overflow into a failed write that the save can report.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_limit;
    small.rlim_cur = 4096;
    // Only the soft limit is lowered, so it can be raised back afterwards without privileges.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(save_pargen_file(file, bigger), ProjectError);
    // The limit and handler are restored before the checks, so reading the file back and removing
    // the folder are not capped.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(read_bytes(file), before);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
    // Only ParGen.xml may remain in the folder, so no temporary file is left beside it.
    EXPECT_EQ(entries, 1u);
}
#endif

}  // namespace
}  // namespace tessera
