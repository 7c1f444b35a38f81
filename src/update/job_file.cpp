/*
 * Turns an UpdateJob into the text of the updater's job file and writes it. job_file_text first
 * rejects folder paths and a device address that cannot stand in XML. It then builds the document
 * with pugixml: fixed device settings, followed by one Operation element for each memory area the
 * update option selects. The escaping helper shows each rejected byte as \xNN in the error
 * message. Compile_XML_Parameter_New_Boot writes only after the whole text is built, so a rejected
 * job leaves any earlier job file unchanged.
 */
#include "update/job_file.h"

#include <cstdio>
#include <sstream>
#include <utility>

#include <pugixml.hpp>

#include "common/atomic_file.h"
#include "common/paths.h"
#include "common/program_folder_layout.h"
#include "common/project_error.h"
#include "common/text.h"
#include "common/xml.h"
#include "image/build_banks.h"

namespace fs = std::filesystem;

namespace tessera {

namespace {

// One memory area the updater writes; the three kinds differ only in these fields.
struct OperationKind {
    fs::path file;
    const char* start_address;
    const char* bank_type;
    const char* write_css;
};

// An empty text leaves the element with no text node; pugixml saves it as an empty element.
void add_text(pugi::xml_node parent, const char* name, const std::string& text) {
    pugi::xml_node element = parent.append_child(name);
    if (!text.empty()) element.text().set(text.c_str());
}

void add_operation(pugi::xml_node operations, const OperationKind& kind, bool read_back,
                   bool go_to_app_after) {
    // Elements are appended in this fixed order, twenty per operation. Only the file name, start
    // address, bank type, read-back, CSS write flag and go-to-app values differ between
    // operations.
    pugi::xml_node op = operations.append_child("Operation");
    add_text(op, "Ope_Protection_Enabled", "");
    add_text(op, "Ope_GoToBoot_Before", "0");
    add_text(op, "Ope_GoToApp_Before", "0");
    // Left empty here; the document holds the device address only once, in IP_Address_Dev at the
    // root.
    add_text(op, "Ope_IP_Address", "");
    add_text(op, "Ope_Port", "2008");
    add_text(op, "Ope_Port_Sec", "2007");
    add_text(op, "Ope_Erase_Memory", "0");
    add_text(op, "Ope_FileName", path_to_utf8(kind.file));
    add_text(op, "Ope_Start_Address", kind.start_address);
    add_text(op, "Ope_Memory_Type", "0");
    add_text(op, "Ope_Bank_Type", kind.bank_type);
    add_text(op, "Ope_Read_Back", read_back ? "1" : "0");
    add_text(op, "Ope_Write_CSS", kind.write_css);
    add_text(op, "Ope_Address_CSS", "0x07A00");
    add_text(op, "Ope_Command_CSS", "0x02");
    add_text(op, "Ope_Write_Internal_Data", "0");
    add_text(op, "Ope_WID_Address", "0x07810");
    add_text(op, "Ope_WID_Command", "0x02");
    add_text(op, "Ope_WID_Data", "0x00, 0x00, 0x00, 0x01");
    add_text(op, "Ope_GoToApp_After", go_to_app_after ? "1" : "0");
}

// Characters that XML 1.0 does not allow in a document: C0 controls (tab, line feed and carriage
// return are allowed but would not survive in a path read back), DEL, and U+FFFE / U+FFFF.
bool can_stand_in_xml(std::string_view utf8) {
    // Invalid UTF-8 is refused first, so the scan below only ever meets complete sequences.
    if (!is_valid_utf8(utf8)) return false;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // Every byte below 0x20 is refused, tab, line feed and carriage return included.
        if (b < 0x20 || b == 0x7F) return false;
        // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
        if (b == 0xEF && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(utf8[i + 2]) & 0xFE) == 0xBE) {
            return false;
        }
    }
    return true;
}

// The path with every byte that is not printable ASCII or part of valid UTF-8 shown as \xNN.
std::string shown_with_escapes(std::string_view bytes) {
    // Walks the bytes one character at a time, copying good characters and escaping bad bytes one
    // by one.
    std::string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // The length comes from the lead byte: 1 for ASCII, 2 to 4 for a UTF-8 lead byte, 0 for a
        // continuation byte or any other lead.
        std::size_t length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        // A sequence cut off by the end, or one rejected as UTF-8, falls back to escaping only its
        // first byte and resumes at the next; for example, bytes C3 41 give \xC3 followed by A.
        if (length > 1 && (i + length > bytes.size() || !is_valid_utf8(bytes.substr(i, length)))) length = 0;
        // ASCII control bytes and DEL are escaped as well, even though they are single bytes.
        if (length == 0 || (length == 1 && (b < 0x20 || b == 0x7F))) {
            char hex[8];
            // The four characters plus the terminator fit easily in the eight-byte buffer.
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
            ++i;
        } else {
            out.append(bytes.substr(i, length));
            i += length;
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> unwritable_job_folder(const UpdateJob& job) {
    // Firmware is needed unless only the configuration is updated, and the configuration is needed
    // unless only the firmware is; the combined option needs both.
    const bool firmware = job.option != UpdateOption::Configuration;
    const bool configuration = job.option != UpdateOption::Firmware;
    // The master folder is checked before the project folder, so when both are bad the master
    // folder is reported. A folder the option does not use is never refused.
    for (const auto& [needed, folder] : {std::pair{firmware, &job.master_folder}, std::pair{configuration, &job.project_folder}}) {
        const std::string text = path_to_utf8(*folder);
        if (needed && !can_stand_in_xml(text)) return shown_with_escapes(text);
    }
    return std::nullopt;
}

// Maps the option list's item index to an option; any other index, for example -1 or 3, gives
// nothing.
std::optional<UpdateOption> update_option_from_index(int item) {
    switch (item) {
        case 0: return UpdateOption::FirmwareAndConfiguration;
        case 1: return UpdateOption::Firmware;
        case 2: return UpdateOption::Configuration;
        default: return std::nullopt;
    }
}

fs::path job_file_path(const fs::path& program_folder) { return program_folder / program_layout::kJobFile; }

fs::path firmware_file(const fs::path& master_folder) {
    // make_preferred turns the separators into the platform's own, for example backslashes on
    // Windows, before the path is written into the file as text.
    return (master_folder / program_layout::kFirmwareFile).make_preferred();
}

std::string job_file_text(const UpdateJob& job) {
    // Both checks run before any XML is built, so a job that cannot be written throws without
    // producing a partial document.
    if (const std::optional<std::string> folder = unwritable_job_folder(job)) {
        throw ProjectError(MessageText(kUnwritableJobFolderMessage, {*folder}));
    }
    // The address is written into the document as typed, so it gets the same character check as
    // the folders.
    if (!can_stand_in_xml(job.ip_address)) {
        throw ProjectError(MessageText(kUnwritableAddressMessage, {shown_with_escapes(job.ip_address)}));
    }
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";

    pugi::xml_node root = doc.append_child("Ethernet_Update");
    add_text(root, "Version", "1000");
    add_text(root, "Title", "Corvane - CFG2093 Ethernet Update");
    add_text(root, "IP_Address_Dev", job.ip_address);
    add_text(root, "Application_Port", "10000");
    add_text(root, "Boot_Port", "2008");
    add_text(root, "Boot_Port_Sec", "2007");
    add_text(root, "Address_Protection", "0x07800");
    add_text(root.append_child("Protections"), "Protection", "0x1D7");
    pugi::xml_node operations = root.append_child("Operations");

    // FirmwareAndConfiguration gives the firmware, bank 1 and bank 2 operations; Firmware gives
    // only the firmware operation; Configuration gives bank 1 and bank 2.
    const bool firmware = job.option != UpdateOption::Configuration;
    const bool configuration = job.option != UpdateOption::Firmware;
    if (firmware) {
        // The firmware operation asks the device to start its application only when no bank
        // operations follow it.
        add_operation(operations, {firmware_file(job.master_folder), "0x8000", "1", "1"},
                      job.read_back, !configuration);
    }
    if (configuration) {
        add_operation(operations, {bank1_path(job.project_folder).make_preferred(), "0x07000", "2", "0"},
                      job.read_back, false);
        // Whenever the banks are written, bank 2 comes last, so it is the operation that asks the
        // device to start its application.
        add_operation(operations, {bank2_path(job.project_folder).make_preferred(), "0x80000", "2", "0"},
                      job.read_back, true);
    }

    xml::check_characters(doc, program_layout::kJobFile);
    std::ostringstream out;
    // Indented with two spaces and saved as UTF-8, matching the encoding named in the declaration.
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

void Compile_XML_Parameter_New_Boot(const UpdateJob& job, const fs::path& program_folder) {
    // job_file_text throws before this write begins, so a rejected job never reaches the file.
    write_file_atomically(job_file_path(program_folder), job_file_text(job));
}

}  // namespace tessera
