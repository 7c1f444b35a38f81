// cfg2093 set PROJECT_DIR KEY=VALUE... [--from-file KEY=PATH]...: changes settings, runs the
// checks the settings dialog runs on OK on the result, and writes ParGen.xml atomically only
// when they pass. A refused key or value, or a failing check, leaves the file as it was.
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli_text.h"
#include "command.h"
#include "common/bounded_read.h"
#include "common/paths.h"
#include "common/project_error.h"
#include "common/project_files.h"
#include "lang/message_table.h"
#include "pargen/controllo_dati.h"
#include "pargen/pargen_file.h"
#include "pargen/setting_values.h"
#include "pargen/typing_limits.h"
#include "project_argument.h"

namespace tessera::cli {

namespace {

namespace fs = std::filesystem;

// Exit 1 means the input was refused with ParGen.xml untouched; exit 2 means wrong arguments or a
// file that could not be read or saved.
constexpr int kSaved = 0;
constexpr int kRefused = 1;
constexpr int kCannotRead = 2;

// With from_file set, value is a path that run_set reads only when it applies the assignment.
struct Assignment {
    std::string key;
    std::string value;  // the value, or the path of the file holding it
    bool from_file = false;
};

// Why a value is refused, naming the key; a secret's value is never repeated.
std::string refusal_text(pargen::FieldId id, const std::string& value, pargen::SettingInput::Refusal refusal,
                         const MessageTable& messages) {
    using Refusal = pargen::SettingInput::Refusal;
    // The key text comes from the field's spec and is named in every refusal.
    const std::string key(id.spec().key);
    switch (refusal) {
        // Lists every allowed item text, quoted and separated by commas; for example, items A and
        // B give "A", "B".
        case Refusal::NotAnItem: {
            std::string items;
            for (const MessageRef& item : pargen::describe_field(id).allowed) {
                items += (items.empty() ? "\"" : ", \"") + printable_text(messages.text(item)) + "\"";
            }
            return "\"" + printable_text(value) + "\" is not a value of " + key + "; it takes " + items;
        }
        case Refusal::NotAFlag: return key + " takes 1 or 0, not \"" + printable_text(value) + "\"";
        case Refusal::TooLong:
            // The limit quoted is the one typing_limit gives for the field's control.
            return key + " takes at most " +
                   std::to_string(pargen::typing_limit(id.spec().control)->max_chars) + " characters";
        case Refusal::DigitsOnly: return key + " takes the digits 0 to 9 only";
        // This refusal names only the key, not the value.
        case Refusal::NotUtf8: return "the value of " + key + " is not UTF-8 text";
        // None gives empty text; run_set calls this only when the input is not ok.
        case Refusal::None: break;
    }
    return {};
}

// Parses, checks the folder, loads ParGen.xml, applies each assignment in order, runs the dialog's
// checks and only then saves. Any failure returns before the save.
int run_set(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
    std::string project;
    std::vector<Assignment> assignments;
    bool usage_error = false;
    // The loop stops at the first usage error.
    for (std::size_t i = 0; i < args.size() && !usage_error; ++i) {
        const bool from_file = args[i] == "--from-file";
        if (from_file && i + 1 == args.size()) usage_error = true;
        // With --from-file the next argument is the KEY=PATH text, and the index moves past it.
        // When --from-file is last, usage_error is already set and the text stays "--from-file",
        // which has no '=' and is refused.
        const std::string& text = from_file && !usage_error ? args[++i] : args[i];
        if (!from_file && text.rfind("--", 0) == 0) {
            usage_error = true;
        } else if (project.empty() && !from_file) {
            // The first plain argument is the project. A --from-file pair may come before it,
            // since from_file skips this branch.
            project = text;
        } else if (const auto equals = text.find('='); equals != std::string::npos && equals > 0) {
            assignments.push_back({text.substr(0, equals), text.substr(equals + 1), from_file});
        } else {
            usage_error = true;
        }
    }
    // At least one assignment is required.
    if (usage_error || project.empty() || assignments.empty()) {
        err << "Usage: cfg2093 set PROJECT_DIR KEY=VALUE... [--from-file KEY=PATH]...\n";
        return kCannotRead;
    }
    const ProjectFiles files = project_files(project_folder_argument(project, "set", err));
    std::error_code ec;
    if (!fs::is_directory(files.folder, ec)) {
        err << "cfg2093 set: the project folder \"" << printable_text(project) << "\" does not exist\n";
        return kCannotRead;
    }
    MessageTable messages;
    messages.Default_Messages();
    TParGenSettings loaded;
    try {
        loaded = load_pargen_file(files.pargen);  // no file: the new-project values, as the dialog
    } catch (const ProjectError& e) {
        err << "cfg2093 set: " << printable_text(e.what()) << "\n";
        return kCannotRead;
    }
    // Changes go to a copy, so loaded stays available for the unchanged-file test before saving.
    TParGenSettings settings = loaded;
    // The first unknown key, unreadable file or refused value stops everything. When a key is
    // given twice, the later value wins because set_text runs in order.
    for (const Assignment& a : assignments) {
        const auto id = pargen::find_field(a.key);
        if (!id) {
            err << "cfg2093 set: \"" << printable_text(a.key)
                << "\" is not a ParGen.xml key (see cfg2093 get --keys)\n";
            return kRefused;
        }
        std::string value = a.value;
        if (a.from_file) {
            try {
                value = read_file_bytes(utf8_to_path(a.value));
            } catch (const std::exception& e) {
                err << "cfg2093 set: " << printable_text(e.what()) << "\n";
                return kCannotRead;
            }
        }
        // setting_input checks the text and gives the form to store, which is what set_text
        // receives; the raw value is used only in refusal messages.
        const pargen::SettingInput input = pargen::setting_input(*id, value, messages);
        if (!input.ok()) {
            err << "cfg2093 set: " << refusal_text(*id, value, input.refusal, messages) << "\n";
            return kRefused;
        }
        settings.set_text(*id, input.stored);
    }
    // The check runs on the whole result, so a setting already invalid in the loaded file also
    // blocks the save.
    const CheckResult check = Controllo_Dati(settings);
    if (!check.ok()) {
        err << messages.text(check.text()) << "\n";
        return kRefused;
    }
    // When nothing changed and the file exists, nothing is written. When the file is missing, the
    // new-project values are saved even if unchanged.
    if (settings == loaded && fs::exists(files.pargen, ec)) return kSaved;  // nothing to write
    try {
        // A failed save is reported as a read or write problem, exit 2.
        save_pargen_file(files.pargen, settings);
    } catch (const ProjectError& e) {
        err << "cfg2093 set: " << printable_text(e.what()) << "\n";
        return kCannotRead;
    }
    return kSaved;
}

const CommandRegistration registration{
    Command{"set", "set PROJECT_DIR KEY=VALUE... [--from-file KEY=PATH]...",
            "Changes settings (a choice by its item text; --from-file takes a value such as a certificate "
            "from a file), runs the settings dialog's checks on the result and writes ParGen.xml only "
            "when they pass (a project without it starts from the new-project values); exit 0, 1 with "
            "the refusal or the dialog's message and the file untouched, 2 when something cannot be read",
            run_set, kCannotRead}};

}  // namespace

}  // namespace tessera::cli
