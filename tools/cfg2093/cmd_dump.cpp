// cfg2093 dump [--bank 1|2] [--json] FILE: decodes a device image into readable fields.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cli_text.h"
#include "command.h"
#include "common/bounded_read.h"
#include "common/paths.h"
#include "common/project_error.h"
#include "common/staged_file_set.h"
#include "common/text.h"
#include "image/config_record.h"
#include "image/mqtt_image_describe.h"

namespace tessera::cli {

namespace {

// kFailed covers usage, read and size errors alike.
constexpr int kDumped = 0;
constexpr int kFailed = 1;

// The command line: the one image file, the bank forced by --bank, and the JSON flag.
struct Options {
    std::string file;
    int bank = 0;  // 0: tell from the bytes
    bool json = false;
};

// Accepts --json and --bank 1|2 anywhere plus exactly one other argument. --bank with a missing or
// other value does not match its branch, falls to the "--" test and fails, as does a second file
// name.
bool parse_options(const std::vector<std::string>& args, Options& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--json") {
            options.json = true;
        } else if (args[i] == "--bank" && i + 1 < args.size() && (args[i + 1] == "1" || args[i + 1] == "2")) {
            options.bank = args[++i] == "1" ? 1 : 2;
        } else if (args[i].rfind("--", 0) == 0 || !options.file.empty()) {
            return false;
        } else {
            options.file = args[i];
        }
    }
    return !options.file.empty();
}

// At least eight upper-case hex digits after 0x, as 0x00000400 for 1024; the 24-byte buffer holds
// any 64-bit value with its prefix.
std::string hex_address(std::size_t address) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%08llX", static_cast<unsigned long long>(address));
    return text;
}

// Text form: a bank and size header, then one "name: value  @0x…" line per field with the value
// escaped.
void print_text(std::ostream& out, int bank, std::size_t size, const std::vector<DumpField>& fields) {
    out << "bank: " << bank << "\n" << "size: " << size << "\n";
    for (const DumpField& f : fields) {
        out << f.name << ": " << printable_text(f.value) << "  @" << hex_address(f.address) << "\n";
    }
}

// JSON gives addresses as decimal numbers; only the text form shows them in hex.
void print_json(std::ostream& out, int bank, std::size_t size, const std::vector<DumpField>& fields) {
    out << "{\"bank\": " << bank << ", \"size\": " << size << ", \"fields\": [";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        out << (i == 0 ? "\n  " : ",\n  ") << "{\"name\": " << json_quoted(fields[i].name)
            << ", \"address\": " << fields[i].address << ", \"value\": " << json_quoted(fields[i].value) << "}";
    }
    out << "\n]}\n";
}

int run_dump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options options;
    if (!parse_options(args, options)) {
        err << "Usage: cfg2093 dump [--bank 1|2] [--json] FILE\n";
        return kFailed;
    }
    std::string bytes;
    try {
        // An image may belong to a pair whose save was interrupted: finish it first, so the
        // bytes shown are those the device would receive.
        const std::filesystem::path file = utf8_to_path(options.file);
        finish_interrupted_commit(file.parent_path());
        // A failure to read the file throws and is reported with both the file name and the reason
        // escaped.
        bytes = read_file_bytes(file);
    } catch (const std::exception& e) {
        err << "cfg2093 dump: cannot read \"" << printable_text(options.file) << "\": " << printable_text(e.what()) << "\n";
        return kFailed;
    }
    // Views the string's bytes as unsigned without copying; bytes must stay alive and unchanged
    // while image is used.
    const std::span<const std::uint8_t> image(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    int bank = options.bank;
    // Content that looks like an MQTT image wins over size, so only a 2048-byte image that does
    // not look like one is taken as bank 1; anything else needs --bank.
    if (bank == 0) {
        if (looks_like_mqtt_image(image)) bank = 2;
        else if (image.size() == kConfigRecordSize) bank = 1;
        else {
            err << "cfg2093 dump: \"" << printable_text(options.file)
                << "\" is neither a 2048-byte bank 1 image nor a bank 2 image; name it with --bank 1 or --bank 2\n";
            return kFailed;
        }
    }
    // A forced bank 1 still needs the exact record size, while a forced bank 2 goes to
    // describe_mqtt_image whatever its length.
    if (bank == 1 && image.size() != kConfigRecordSize) {
        err << "cfg2093 dump: a bank 1 image is 2048 bytes long; \"" << printable_text(options.file) << "\" has "
            << image.size() << "\n";
        return kFailed;
    }
    // Both decoders return the same field list type, so either printer serves both banks.
    const std::vector<DumpField> fields = bank == 1 ? describe_config_record(image) : describe_mqtt_image(image);
    if (options.json) print_json(out, bank, image.size(), fields);
    else print_text(out, bank, image.size(), fields);
    return kDumped;
}

const CommandRegistration registration{Command{
    "dump", "dump [--bank 1|2] [--json] FILE",
    "Decodes a bank 1 or bank 2 image (told apart by size and content unless --bank says) into "
    "name: value lines with addresses, or JSON with --json",
    run_dump}};

}  // namespace

}  // namespace tessera::cli
