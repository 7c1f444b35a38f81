/*
 * Validates an update job written as XML and then the files it names. check_job_text parses the
 * text, and a Checker walks the tree against the fixed element lists: names in exact order, fixed
 * texts and no attributes. It gathers every problem as "location: what". Along the way it fills a
 * CheckedJob with the IP address, the operations, read-back and the update option. The job is
 * returned only when nothing at all was found. check_job_files then takes that job and checks each
 * named file on disk: existence, sizes, and for the banks their checksum and layout.
 */
#include "ethernet_update/job_file_check.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <system_error>

#include <pugixml.hpp>

#include "common/paths.h"
#include "common/program_folder_layout.h"
#include "common/project_error.h"
#include "common/staged_file_set.h"
#include "common/text.h"
#include "common/xml.h"
#include "mqtt_topics/split_ip_address.h"

namespace fs = std::filesystem;

namespace tessera {

namespace {

// kAny is told apart by pointer comparison (!= kAny), so expect_text is never handed it.
constexpr const char* kAny = nullptr;  // an element whose text is checked elsewhere

// An element name with the exact text it must hold, or kAny.
struct Expected {
    const char* name;
    const char* text;  // kAny: checked by the caller
};

// The settings before the operations, with their fixed texts.
constexpr std::array<Expected, 9> kRootElements{{
    {"Version", "1000"},
    {"Title", "Corvane - CFG2093 Ethernet Update"},
    {"IP_Address_Dev", kAny},
    {"Application_Port", "10000"},
    {"Boot_Port", "2008"},
    {"Boot_Port_Sec", "2007"},
    {"Address_Protection", "0x07800"},
    {"Protections", kAny},
    {"Operations", kAny},
}};

// The twenty elements of every operation; the texts that are the same for all three kinds.
constexpr std::array<Expected, 20> kOperationElements{{
    {"Ope_Protection_Enabled", ""},
    {"Ope_GoToBoot_Before", "0"},
    {"Ope_GoToApp_Before", "0"},
    {"Ope_IP_Address", ""},
    {"Ope_Port", "2008"},
    {"Ope_Port_Sec", "2007"},
    {"Ope_Erase_Memory", "0"},
    {"Ope_FileName", kAny},
    {"Ope_Start_Address", kAny},
    {"Ope_Memory_Type", "0"},
    {"Ope_Bank_Type", kAny},
    {"Ope_Read_Back", kAny},
    {"Ope_Write_CSS", kAny},
    {"Ope_Address_CSS", "0x07A00"},
    {"Ope_Command_CSS", "0x02"},
    {"Ope_Write_Internal_Data", "0"},
    {"Ope_WID_Address", "0x07810"},
    {"Ope_WID_Command", "0x02"},
    {"Ope_WID_Data", "0x00, 0x00, 0x00, 0x01"},
    {"Ope_GoToApp_After", kAny},
}};

// What tells the three kinds of operation apart.
struct KindRule {
    // The kind this rule assigns once the start address matches.
    JobOperation::Kind kind;
    // Compared as exact text, so "0x7000" does not match "0x07000".
    const char* start_address;
    const char* bank_type;
    const char* write_css;
    // Compared with only the last path component of Ope_FileName.
    const char* file_name;
};

// The start address alone picks the rule; bank type, Write_CSS and file name are then required to
// match it. For example, start "0x07000" gives Bank1 with bank type "2", Write_CSS "0" and a file
// named "bank1.bin".
constexpr std::array<KindRule, 3> kKinds{{
    {JobOperation::Kind::Firmware, "0x8000", "1", "1", program_layout::kFirmwareFile},
    {JobOperation::Kind::Bank1, "0x07000", "2", "0", "bank1.bin"},
    {JobOperation::Kind::Bank2, "0x80000", "2", "0", "bank2.bin"},
}};

// The file name at the end of a path written with either separator (a job may come from
// another platform).
std::string_view last_component(std::string_view path) {
    // For "C:\\jobs\\bank1.bin" or "jobs/bank1.bin" this yields "bank1.bin"; a name with no
    // separator is returned whole.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Collects problems instead of stopping at the first, so one pass reports as many as the structure
// allows to be read.
class Checker {
public:
    std::vector<std::string> problems;

    void problem(const std::string& where, const std::string& what) {
        problems.push_back(where + ": " + what);
    }

    // No attributes anywhere in the job.
    void check_no_attributes(pugi::xml_node node, const std::string& where) {
        // Only the first attribute is named, giving one problem per element however many
        // attributes it has.
        if (node.first_attribute()) {
            problem(where, "has the attribute " + in_quotes(node.first_attribute().name()) +
                               "; the job format has no attributes");
        }
    }

    // The element children of a container, in order; text other than blanks is a problem.
    std::vector<pugi::xml_node> elements_of(pugi::xml_node container, const std::string& where) {
        std::vector<pugi::xml_node> elements;
        bool stray_text = false;
        // Node types other than elements and text, such as comments, are skipped silently.
        // Whitespace-only text is allowed, since it is the indentation between elements.
        for (pugi::xml_node n = container.first_child(); n; n = n.next_sibling()) {
            if (n.type() == pugi::node_element) {
                elements.push_back(n);
            } else if ((n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) &&
                       !trim(n.value()).empty()) {
                stray_text = true;
            }
        }
        // Reported once per container, however many stray texts it holds.
        if (stray_text) problem(where, "holds text beside its elements");
        return elements;
    }

    // A leaf element: no attributes, no child elements; returns its text.
    std::string leaf_text(pugi::xml_node element, const std::string& where) {
        check_no_attributes(element, where);
        for (pugi::xml_node n = element.first_child(); n; n = n.next_sibling()) {
            if (n.type() == pugi::node_element) {
                problem(where, "holds the element " + in_quotes(n.name()) + "; it must hold text only");
                // One problem per element is enough. The text is still returned so the caller can
                // go on checking.
                break;
            }
        }
        return xml::text_of(element);
    }

    void expect_text(const std::string& where, const std::string& found, const char* expected) {
        // The comparison is exact, with no trimming, so padded text fails.
        if (found != expected) {
            problem(where, "expected " + in_quotes(expected) + ", found " + in_quotes(found));
        }
    }

    // Checks that the element names are exactly the expected ones in order. Returns false
    // (after one problem) when they are not, so the caller does not misread the rest.
    template <std::size_t N>
    bool same_names(const std::vector<pugi::xml_node>& elements,
                    const std::array<Expected, N>& expected, const std::string& where) {
        // Stops at the first mismatch. A wrong name at position 3 gives one problem about position
        // 3 and nothing about the rest, because the positions after it can no longer be trusted.
        for (std::size_t i = 0; i < N; ++i) {
            if (i >= elements.size()) {
                problem(where, "the element " + in_quotes(expected[i].name) + " is missing");
                return false;
            }
            if (std::string_view(elements[i].name()) != expected[i].name) {
                problem(where, "expected the element " + in_quotes(expected[i].name) + " at position " +
                                   std::to_string(i + 1) + ", found " + in_quotes(elements[i].name()));
                return false;
            }
        }
        // The first surplus element is named after the last expected one.
        if (elements.size() > N) {
            problem(where, "unexpected element " + in_quotes(elements[N].name()) + " after " +
                               in_quotes(expected[N - 1].name));
            return false;
        }
        return true;
    }

    // read_back carries the first valid Read_Back text from operation to operation, because all
    // operations must agree on it.
    std::optional<JobOperation> operation(pugi::xml_node node, const std::string& where,
                                          std::optional<std::string>& read_back) {
        check_no_attributes(node, where);
        const std::vector<pugi::xml_node> elements = elements_of(node, where);
        if (!same_names(elements, kOperationElements, where)) return std::nullopt;
        // same_names has proven the order, so texts is indexed by position in kOperationElements:
        // FileName is 7, Start_Address 8, Bank_Type 10, Read_Back 11, Write_CSS 12 and
        // GoToApp_After 19.
        std::array<std::string, kOperationElements.size()> texts;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const std::string at = where + "/" + kOperationElements[i].name;
            texts[i] = leaf_text(elements[i], at);
            if (kOperationElements[i].text != kAny) expect_text(at, texts[i], kOperationElements[i].text);
        }
        const std::string& file_name = texts[7];
        const std::string& start = texts[8];
        const std::string& bank_type = texts[10];
        const std::string& read = texts[11];
        const std::string& write_css = texts[12];
        const std::string& go_to_app = texts[19];

        JobOperation op;
        op.file_name = file_name;
        op.start_address = start;
        const KindRule* rule = nullptr;
        for (const KindRule& r : kKinds) {
            if (start == r.start_address) rule = &r;
        }
        // Without a rule the other fields cannot be judged, so the operation is dropped and the
        // caller marks the job as not fully read.
        if (rule == nullptr) {
            problem(where + "/Ope_Start_Address",
                    in_quotes(start) + " is none of \"0x8000\", \"0x07000\", \"0x80000\"");
            return std::nullopt;
        }
        op.kind = rule->kind;
        expect_text(where + "/Ope_Bank_Type", bank_type, rule->bank_type);
        expect_text(where + "/Ope_Write_CSS", write_css, rule->write_css);
        // Only the last component is compared, so a folder in front of the file name is accepted.
        if (file_name.empty()) {
            problem(where + "/Ope_FileName", "is empty");
        } else if (last_component(file_name) != rule->file_name) {
            problem(where + "/Ope_FileName", in_quotes(file_name) + " does not name a file " +
                                                 in_quotes(rule->file_name));
        }
        if (read != "0" && read != "1") {
            problem(where + "/Ope_Read_Back", "expected \"0\" or \"1\", found " + in_quotes(read));
        } else if (read_back && *read_back != read) {
            problem(where + "/Ope_Read_Back",
                    in_quotes(read) + " differs from the operation before (" + in_quotes(*read_back) + ")");
        } else {
            read_back = read;
        }
        if (go_to_app != "0" && go_to_app != "1") {
            problem(where + "/Ope_GoToApp_After", "expected \"0\" or \"1\", found " + in_quotes(go_to_app));
        }
        // An invalid text still yields false here, but the problem already recorded keeps the job
        // from being returned.
        op.go_to_app_after = go_to_app == "1";
        return op;
    }

    void operations(pugi::xml_node node, CheckedJob& job) {
        const std::string where = "Ethernet_Update/Operations";
        check_no_attributes(node, where);
        const std::vector<pugi::xml_node> elements = elements_of(node, where);
        std::optional<std::string> read_back;
        bool all_read = true;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const std::string at = where + "/Operation[" + std::to_string(i + 1) + "]";
            if (std::string_view(elements[i].name()) != "Operation") {
                problem(at, "expected the element \"Operation\", found " + in_quotes(elements[i].name()));
                all_read = false;
                continue;
            }
            if (std::optional<JobOperation> op = operation(elements[i], at, read_back)) {
                job.operations.push_back(*op);
            } else {
                all_read = false;
            }
        }
        // One unreadable operation makes the kind sequence meaningless, so the option and GoToApp
        // checks are skipped rather than misreported.
        if (!all_read) return;
        // With no valid Read_Back, for example with no operations, job.read_back is left as it
        // was.
        if (read_back) job.read_back = *read_back == "1";

        using K = JobOperation::Kind;
        std::vector<K> kinds;
        for (const JobOperation& op : job.operations) kinds.push_back(op.kind);
        // Exactly three sequences are accepted, order included: Bank2 followed by Bank1 is
        // rejected, and an empty list is reported as "none".
        if (kinds == std::vector<K>{K::Firmware, K::Bank1, K::Bank2}) {
            job.option = UpdateOption::FirmwareAndConfiguration;
        } else if (kinds == std::vector<K>{K::Firmware}) {
            job.option = UpdateOption::Firmware;
        } else if (kinds == std::vector<K>{K::Bank1, K::Bank2}) {
            job.option = UpdateOption::Configuration;
        } else {
            std::string found;
            for (K k : kinds) found += std::string(found.empty() ? "" : ", ") + operation_kind_name(k);
            problem(where, "the operations (" + (found.empty() ? std::string("none") : found) +
                               ") are none of: firmware, bank 1, bank 2; firmware; bank 1, bank 2");
            return;
        }
        // Exactly the last operation must go to the application. For a firmware-only job, its
        // single operation must carry "1".
        for (std::size_t i = 0; i < job.operations.size(); ++i) {
            const bool last = i + 1 == job.operations.size();
            if (job.operations[i].go_to_app_after != last) {
                problem(where + "/Operation[" + std::to_string(i + 1) + "]/Ope_GoToApp_After",
                        std::string("expected ") + (last ? "\"1\" in the last operation"
                                                         : "\"0\" before the last operation"));
            }
        }
    }

    void root(pugi::xml_node node, CheckedJob& job) {
        const std::string where = "Ethernet_Update";
        check_no_attributes(node, where);
        const std::vector<pugi::xml_node> elements = elements_of(node, where);
        if (!same_names(elements, kRootElements, where)) return;
        // i + 2 < 9 covers the first seven elements, which are leaves; Protections and Operations
        // are containers handled below. Among those seven, the only kAny is IP_Address_Dev, which
        // is why the else branch reads the address.
        for (std::size_t i = 0; i + 2 < kRootElements.size(); ++i) {
            const std::string at = where + "/" + kRootElements[i].name;
            const std::string text = leaf_text(elements[i], at);
            if (kRootElements[i].text != kAny) {
                expect_text(at, text, kRootElements[i].text);
            } else {
                // The address is stored even when it fails to parse; the problem recorded below
                // keeps the job from being returned.
                job.ip_address = text;
                std::string o1, o2, o3, o4;
                if (!Split_IP_Address(text, o1, o2, o3, o4)) {
                    problem(at, in_quotes(text) + " is not an IPv4 address");
                }
            }
        }
        const std::string protections = where + "/Protections";
        check_no_attributes(elements[7], protections);
        const std::vector<pugi::xml_node> protection = elements_of(elements[7], protections);
        // Exactly one child element is allowed, and it must be named Protection; its text is then
        // compared exactly.
        if (protection.size() != 1 || std::string_view(protection[0].name()) != "Protection") {
            problem(protections, "expected exactly one element \"Protection\"");
        } else {
            expect_text(protections + "/Protection",
                        leaf_text(protection[0], protections + "/Protection"), "0x1D7");
        }
        operations(elements[8], job);
    }
};

// Bytes 01 02 00 00 at offset give 0x0201, that is 513.
std::uint32_t little_endian_u32(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    }
    return value;
}

// Reads at most limit bytes from the start of a file; nothing when it cannot be read.
std::optional<std::string> read_prefix(const fs::path& file, std::size_t limit) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(limit, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(limit));
    if (in.bad()) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

constexpr std::uintmax_t kBank1Size = 2048;
// Offset 212 is the last byte of this minimum, and check_bank2 requires it to be zero.
constexpr std::uintmax_t kBank2Header = 213;  // 212-byte header and the shared empty text
constexpr std::uintmax_t kBank2Area = 0x80000;
constexpr std::uint32_t kBank2Address = 0x80000;

void check_bank1(const fs::path& file, const std::string& name, std::vector<std::string>& problems) {
    // Asking for one byte more than 2048 tells an exact size from a longer file without reading
    // the whole file: 2049 bytes read means too long.
    const std::optional<std::string> bytes = read_prefix(file, kBank1Size + 1);
    if (!bytes) {
        problems.push_back(name + ": cannot be read");
        return;
    }
    if (bytes->size() != kBank1Size) {
        std::error_code ec;
        problems.push_back(name + ": bank 1 must be exactly 2048 bytes, it is " +
                           std::to_string(fs::file_size(file, ec)));
        return;
    }
    std::uint32_t sum = 0;
    // The checksum covers bytes 0 to 0x7FB, and the stored sum is the last four bytes, from 0x7FC.
    // At most 2044 × 255 = 521220, so the sum cannot overflow.
    for (std::size_t i = 0; i < 0x7FC; ++i) sum += static_cast<unsigned char>((*bytes)[i]);
    const std::uint32_t stored = little_endian_u32(*bytes, 0x7FC);
    if (stored != sum) {
        problems.push_back(name + ": bank 1 checksum is " + std::to_string(stored) +
                           ", the bytes sum to " + std::to_string(sum));
    }
    // The 32-bit value at offset 0x590 must equal the address at which the job writes bank 2.
    const std::uint32_t bank2 = little_endian_u32(*bytes, 0x590);
    if (bank2 != kBank2Address) {
        problems.push_back(name + ": bank 1 places bank 2 at " + std::to_string(bank2) +
                           ", the job writes it at 0x80000");
    }
}

void check_bank2(const fs::path& file, const std::string& name, std::vector<std::string>& problems) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) {
        problems.push_back(name + ": cannot be read");
        return;
    }
    // The size is checked before any byte is read: a bank 2 of 213 to 524288 bytes passes, 212 or
    // 524289 does not.
    if (size < kBank2Header || size > kBank2Area) {
        problems.push_back(name + ": bank 2 must be 213 to 524288 bytes, it is " + std::to_string(size));
        return;
    }
    const std::optional<std::string> header = read_prefix(file, kBank2Header);
    if (!header || header->size() != kBank2Header) {
        problems.push_back(name + ": cannot be read");
    } else if ((*header)[212] != '\0') {
        problems.push_back(name + ": bank 2 has no empty text at offset 212");
    }
}

}  // namespace

const char* operation_kind_name(JobOperation::Kind kind) {
    switch (kind) {
        case JobOperation::Kind::Firmware: return "firmware";
        case JobOperation::Kind::Bank1: return "bank 1";
        case JobOperation::Kind::Bank2: return "bank 2";
    }
    // Reached only for a value outside the three enumerators.
    return "?";
}

JobCheck check_job_text(std::string_view text) {
    JobCheck result;
    pugi::xml_document doc;
    // A text that does not parse yields one problem and no job.
    if (std::optional<MessageText> error = xml::load_text(doc, text, program_layout::kJobFile)) {
        result.problems.push_back(error->english());
        return result;
    }
    Checker checker;
    pugi::xml_node root;
    int roots = 0;
    // All top-level elements are counted, and the first becomes root, so a second root is caught
    // below as roots != 1.
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element) {
            if (!root) root = n;
            ++roots;
        } else if ((n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) &&
                   !trim(n.value()).empty()) {
            checker.problem(program_layout::kJobFile, "holds text outside its document element");
        }
    }
    if (roots != 1 || std::string_view(root.name()) != "Ethernet_Update") {
        checker.problem(program_layout::kJobFile, "expected one document element \"Ethernet_Update\"");
    } else {
        CheckedJob job;
        checker.root(root, job);
        // The job is set only when no problem at all was found, including text outside the
        // document element.
        if (checker.problems.empty()) result.job = std::move(job);
    }
    result.problems = std::move(checker.problems);
    return result;
}

// Each operation's file is checked on its own. A problem with one file is recorded, and the loop
// moves on to the next.
std::vector<std::string> check_job_files(const CheckedJob& job) {
    std::vector<std::string> problems;
    for (const JobOperation& op : job.operations) {
        const fs::path file = utf8_to_path(op.file_name);
        const std::string name = std::string(operation_kind_name(op.kind)) + " file " + in_quotes(op.file_name);
        if (op.kind != JobOperation::Kind::Firmware) {
            // The banks are read as a pair: a save of the pair that was interrupted is
            // finished first, so the device never gets a new bank 1 beside an old bank 2.
            try {
                // This runs once per bank operation, in the bank file's folder, before the bank is
                // examined. If it throws a ProjectError, that file's checks are skipped.
                finish_interrupted_commit(file.parent_path());
            } catch (const ProjectError& e) {
                problems.push_back(name + ": " + e.what());
                continue;
            }
        }
        std::error_code ec;
        // This is the error_code form, so an unexaminable path counts as not existing.
        if (!fs::is_regular_file(file, ec)) {
            problems.push_back(name + ": does not exist");
            continue;
        }
        switch (op.kind) {
            case JobOperation::Kind::Firmware:
                // A size that cannot be read is also reported as empty.
                if (fs::file_size(file, ec) == 0 || ec) problems.push_back(name + ": is empty");
                break;
            case JobOperation::Kind::Bank1: check_bank1(file, name, problems); break;
            case JobOperation::Kind::Bank2: check_bank2(file, name, problems); break;
        }
    }
    return problems;
}

}  // namespace tessera
