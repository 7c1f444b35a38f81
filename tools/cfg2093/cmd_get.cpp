// cfg2093 get PROJECT_DIR [KEY...] [--json] [--show-secrets]: prints settings by their
// ParGen.xml names with their values as the settings dialog shows them (a choice as its item
// text); secrets are masked unless asked for. cfg2093 get --keys [--json]: every key with its
// caption, panel, kind and allowed values.
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli_text.h"
#include "command.h"
#include "project_argument.h"
#include "common/paths.h"
#include "common/project_error.h"
#include "common/project_files.h"
#include "lang/message_table.h"
#include "pargen/pargen_file.h"
#include "pargen/setting_values.h"

namespace tessera::cli {

namespace {

namespace fs = std::filesystem;

// Exit codes; kCannotRead also covers usage errors.
constexpr int kPrinted = 0;
constexpr int kUnknownKey = 1;
constexpr int kCannotRead = 2;

// Puts the separator between items only: {"a", "b"} with ", " gives "a, b", and an empty list
// gives "".
std::string joined(const std::vector<std::string>& texts, const char* separator) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) out += (i == 0 ? "" : separator) + texts[i];
    return out;
}

// Lists every field of pargen::kFields in table order, as a JSON array of objects or as
// tab-separated lines of key, kind (marked secret where it is one), panel, caption and allowed
// values.
void print_keys(std::ostream& out, bool json, const MessageTable& messages) {
    if (json) out << "[";
    for (std::size_t i = 0; i < pargen::kFields.size(); ++i) {
        const pargen::FieldDescription d = pargen::describe_field(pargen::FieldId{i});
        const std::string caption = messages.text(d.caption);
        const std::string panel = messages.text(d.panel);
        if (json) {
            std::vector<std::string> allowed;
            // In JSON each allowed value is quoted and escaped by json_quoted; the text form
            // quotes it by hand around printable_text.
            for (const MessageRef& a : d.allowed) allowed.push_back(json_quoted(messages.text(a)));
            out << (i == 0 ? "\n  " : ",\n  ") << "{\"key\": " << json_quoted(d.key)
                << ", \"caption\": " << json_quoted(caption) << ", \"panel\": " << json_quoted(panel)
                << ", \"kind\": " << json_quoted(d.kind) << ", \"allowed\": [" << joined(allowed, ", ")
                << "], \"secret\": " << (d.secret ? "true" : "false") << "}";
        } else {
            std::vector<std::string> allowed;
            for (const MessageRef& a : d.allowed)
                allowed.push_back("\"" + printable_text(messages.text(a)) + "\"");
            out << d.key << "\t" << d.kind << (d.secret ? " (secret)" : "") << "\t" << panel << "\t"
                << caption << "\t" << joined(allowed, ", ") << "\n";
        }
    }
    if (json) out << "\n]\n";
}

int run_get(const std::vector<std::string>& command_args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> args = command_args;
    // All three flags are removed wherever they appear; what remains is the project folder
    // followed by any keys.
    const bool json = std::erase(args, std::string("--json")) > 0;
    const bool show_secrets = std::erase(args, std::string("--show-secrets")) > 0;
    const bool keys = std::erase(args, std::string("--keys")) > 0;
    MessageTable messages;
    messages.Default_Messages();
    // --keys needs no project and ignores --show-secrets; with any other argument left over it is
    // a usage error.
    if (keys && args.empty()) {
        print_keys(out, json, messages);
        return kPrinted;
    }
    if (keys || args.empty() ||
        std::any_of(args.begin(), args.end(), [](const std::string& a) { return a.rfind("--", 0) == 0; })) {
        err << "Usage: cfg2093 get PROJECT_DIR [KEY...] [--json] [--show-secrets] | get --keys [--json]\n";
        return kCannotRead;
    }
    // The folder is resolved now but checked only after the keys, so an unknown key exits 1 even
    // when the folder is missing.
    const fs::path folder = project_folder_argument(args[0], "get", err);
    std::vector<pargen::FieldId> fields;
    // The first unknown key stops the command before anything is printed.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const auto id = pargen::find_field(args[i]);
        if (!id) {
            err << "cfg2093 get: \"" << printable_text(args[i])
                << "\" is not a ParGen.xml key (see cfg2093 get --keys)\n";
            return kUnknownKey;
        }
        fields.push_back(*id);
    }
    // No keys named means every field, in table order.
    if (fields.empty()) {
        for (std::size_t i = 0; i < pargen::kFields.size(); ++i) fields.push_back(pargen::FieldId{i});
    }
    std::error_code ec;
    // The error_code overload makes a path that cannot be examined count as missing instead of
    // throwing.
    if (!fs::is_directory(folder, ec)) {
        err << "cfg2093 get: the project folder \"" << printable_text(args[0]) << "\" does not exist\n";
        return kCannotRead;
    }
    TParGenSettings settings;
    try {
        settings = load_pargen_file(project_files(folder).pargen);  // no file: the new-project values
    } catch (const ProjectError& e) {
        err << "cfg2093 get: " << printable_text(e.what()) << "\n";
        return kCannotRead;
    }
    if (json) out << "{";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // The key printed is the field's own spelling from its spec, not the argument as typed; a
        // key named twice is printed twice.
        const std::string key(fields[i].spec().key);
        // shown_value masks secrets unless show_secrets and gives a choice as its item text; the
        // result passes through the message table.
        const std::string value = messages.text(pargen::shown_value(settings, fields[i], show_secrets));
        // JSON values are escaped by json_quoted, text values by printable_text, so neither form
        // can break a line.
        if (json)
            out << (i == 0 ? "\n  " : ",\n  ") << json_quoted(key) << ": " << json_quoted(value);
        else
            out << key << "=" << printable_text(value) << "\n";
    }
    if (json) out << "\n}\n";
    return kPrinted;
}

// Registers the command with kCannotRead as its extra value, as check and diff also pass.
const CommandRegistration registration{
    Command{"get", "get PROJECT_DIR [KEY...] [--json] [--show-secrets] | get --keys [--json]",
            "Prints the project's settings (all, or the keys named) as KEY=VALUE lines or a JSON object, "
            "a choice as its item text as the settings dialog shows it; passwords, PINs and the TLS client "
            "key print as ******** unless --show-secrets. --keys lists every key with its kind, panel, "
            "caption and allowed values. Exit 0, 1 for an unknown key, 2 when the project cannot be read",
            run_get, kCannotRead}};

}  // namespace

}  // namespace tessera::cli
