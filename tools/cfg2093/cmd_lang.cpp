// cfg2093 lang export | merge FILE | check FILE: what translators need. export prints the
// English defaults as a language file; merge prints a complete language file with FILE's
// texts where the program would apply them and the defaults elsewhere; check says line by
// line what the program does with FILE.
#include <ostream>

#include "command.h"
#include "common/bounded_read.h"
#include "common/paths.h"
#include "common/project_error.h"
#include "lang/language_tools.h"

namespace tessera::cli {

namespace {

constexpr int kDone = 0;
constexpr int kLineSkipped = 1;
constexpr int kUsage = 2;

constexpr const char* kUsageText = "Usage: cfg2093 lang export | lang merge FILE | lang check FILE\n";

int run_lang(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && args[0] == "export") {
        out << export_language_file();
        return kDone;
    }
    if (args.size() != 2 || (args[0] != "merge" && args[0] != "check")) {
        err << kUsageText;
        return kUsage;
    }
    std::string bytes;
    try {
        bytes = read_file_bytes(utf8_to_path(args[1]));
    } catch (const ProjectError& e) {
        err << e.what() << "\n";
        return kUsage;
    }
    if (args[0] == "merge") {
        const LanguageMerge merge = merge_language_file(bytes);
        out << merge.file;
        // The merged file holds each line as the program reads it; what it leaves out, what a
        // pilcrow cut off and an encoding the program misreads are named, so the translator
        // can put them back.
        if (const std::string warning = encoding_warning(bytes); !warning.empty()) {
            err << "cfg2093 lang merge: warning: " << warning << "\n";
        }
        for (const std::string& dropped : merge.dropped_lines) {
            err << "cfg2093 lang merge: left out " << dropped << "\n";
        }
        for (const LanguageCheckLine& line : check_language_file(bytes).lines) {
            if (!line.cut_text.empty()) err << "cfg2093 lang merge: " << cut_text_warning(line) << "\n";
        }
        return kDone;
    }
    const LanguageCheck check = check_language_file(bytes);
    out << describe_language_check(check);
    return check.any_skipped() ? kLineSkipped : kDone;
}

const CommandRegistration registration{
    Command{"lang", "lang export | lang merge FILE | lang check FILE",
            "Language files: export the English defaults, merge FILE into a complete file, or check "
            "FILE line by line (exit 1 when a line is skipped, 2 when FILE cannot be read or the output "
            "cannot be written)",
            run_lang, kUsage}};

}  // namespace

}  // namespace tessera::cli
