// cfg2093 lang and cfg2093 check-update as a translator and a script use them, including the
// language files delivered with the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "lang/language_tools.h"
#include "lang/message_table.h"
#include "run_command.h"
#include "support/local_http_server.h"
#include "support/temp_dir.h"

namespace tessera {
namespace {

using testing::read_bytes;
using testing::run_cfg2093;
using testing::shell_quoted;
using testing::TempDir;
using testing::write_bytes;

// The exported defaults must pass lang check with nothing skipped and nothing untranslated, so the
// export and the checker agree on every key.
TEST(LangCommand, ExportPrintsTheDefaultsAndChecksClean) {
    TempDir scratch;
    const auto exported = run_cfg2093(scratch.path(), "lang export");
    EXPECT_EQ(exported.exit_code, 0);
    EXPECT_EQ(exported.out, export_language_file());
    write_bytes(scratch / "English.lng", exported.out);
    const auto checked = run_cfg2093(scratch.path(), "lang check " + shell_quoted((scratch / "English.lng").string()));
    EXPECT_EQ(checked.exit_code, 0) << checked.out;
    EXPECT_NE(checked.out.find(" 0 skipped, 0 untranslated\n"), std::string::npos) << checked.out;
}

TEST(LangCommand, MergeFillsTheGapsOfAnOldTranslationAndNamesWhatItLeavesOut) {
    TempDir scratch;
    // The lines end in CRLF: STR0015 has a translation, STR0016 is absent, the lowercase str0016
    // is not taken as a key, and STR5050 is kept as given.
    write_bytes(scratch / "Old.lng", "/#/ Deutsch\r\nSTR0015 = Neue Konfiguration\r\nstr0016 = ignored\r\n"
                                     "STR5050 = kept\r\n");
    const auto merged = run_cfg2093(scratch.path(), "lang merge " + shell_quoted((scratch / "Old.lng").string()));
    EXPECT_EQ(merged.exit_code, 0);
    // stdout must equal merge_language_file run on the same bytes, so the command adds no text of
    // its own.
    EXPECT_EQ(merged.out, merge_language_file(read_bytes(scratch / "Old.lng")).file);
    EXPECT_NE(merged.out.find("STR0015 = Neue Konfiguration\r\n"), std::string::npos);
    // The missing key is filled in from the built-in English text.
    EXPECT_NE(merged.out.find("STR0016 = Open Configuration\r\n"), std::string::npos);
    EXPECT_NE(merged.out.find("STR5050 = kept\r\n"), std::string::npos);
    // Each left-out line is reported on stderr with its line number and the reason.
    EXPECT_EQ(merged.err, "cfg2093 lang merge: left out line 3 (not STR): str0016 = ignored\n");
}

// A file saved as UTF-8 without its byte-order mark: both say so, check with its exit status
// unchanged (the lines are applied, with other letters).
TEST(LangCommand, CheckAndMergeWarnAboutUtf8WithoutBom) {
    TempDir scratch;
    write_bytes(scratch / "Mine.lng", "STR0016 = \xC3\x96" "ffnen\n");
    const std::string file = shell_quoted((scratch / "Mine.lng").string());
    const auto checked = run_cfg2093(scratch.path(), "lang check " + file);
    EXPECT_EQ(checked.exit_code, 0);
    // check prints the warning as the first text on stdout, while merge prints it on stderr behind
    // its command prefix; both still exit 0.
    EXPECT_EQ(checked.out.rfind("warning: the file has no byte-order mark", 0), 0u) << checked.out;
    const auto merged = run_cfg2093(scratch.path(), "lang merge " + file);
    EXPECT_EQ(merged.exit_code, 0);
    EXPECT_EQ(merged.err.rfind("cfg2093 lang merge: warning: the file has no byte-order mark", 0), 0u) << merged.err;
}

// Output that does not reach its file is a failure with the system's reason, whichever
// command wrote it: a full device and a closed standard output.
TEST(OutputFailure, EveryCommandExitsTwoWithTheReason) {
    TempDir scratch;
    write_bytes(scratch / "Mine.lng", "STR0015 = Neu\r\n");
    const std::string file = shell_quoted((scratch / "Mine.lng").string());
    // Covers each lang subcommand, get --keys, --help and --version; name is the prefix each
    // command puts on its error line.
    const struct {
        std::string arguments;
        std::string name;
    } commands[] = {
        {"lang export", "cfg2093 lang"},  {"lang merge " + file, "cfg2093 lang"},
        {"lang check " + file, "cfg2093 lang"}, {"get --keys", "cfg2093 get"},
        {"--help", "cfg2093"},            {"--version", "cfg2093"},
    };
    const struct {
        const char* redirect;
        const char* reason;
    } targets[] = {{">/dev/full", "No space left on device"}, {">&-", "Bad file descriptor"}};
    for (const auto& command : commands) {
        for (const auto& target : targets) {
            SCOPED_TRACE(command.arguments + " " + target.redirect);
            // stderr goes to err.txt so the reason can be compared; the line runs under sh -c
            // because the redirections need a shell.
            const std::string line = shell_quoted(TESSERA_BIN_DIR "/cfg2093") + " " + command.arguments + " " +
                                     target.redirect + " 2>" + shell_quoted((scratch / "err.txt").string());
            const int status = std::system(("sh -c " + shell_quoted(line)).c_str());
            // WIFEXITED rules out a death by signal before WEXITSTATUS is read.
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 2);
            EXPECT_EQ(read_bytes(scratch / "err.txt"),
                      command.name + ": the output could not be written: " + target.reason + "\n");
        }
    }
}

TEST(LangCommand, CheckExitsOneWhenALineIsSkippedAndTwoWhenUnreadable) {
    TempDir scratch;
    write_bytes(scratch / "Bad.lng", "STR0015 = Neu\r\nSTR9999 = x\r\n");
    const auto checked = run_cfg2093(scratch.path(), "lang check " + shell_quoted((scratch / "Bad.lng").string()));
    EXPECT_EQ(checked.exit_code, 1);
    // "applied to 15" reports the index that the key STR0015 sets.
    EXPECT_NE(checked.out.find("line 1: applied to 15\n"), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find("line 2: skipped (out of range)\n"), std::string::npos) << checked.out;
    // A missing file, an unknown subcommand and a bare lang each exit 2.
    EXPECT_EQ(run_cfg2093(scratch.path(), "lang check " + shell_quoted((scratch / "none.lng").string())).exit_code, 2);
    EXPECT_EQ(run_cfg2093(scratch.path(), "lang frobnicate").exit_code, 2);
    EXPECT_EQ(run_cfg2093(scratch.path(), "lang").exit_code, 2);
}

// "¶" ends a text, so whatever follows it on the line is not shown: check warns, merge writes
// the line as the program reads it and names what was cut off.
TEST(LangCommand, APilcrowInsideATextIsReportedWithTheTextItCuts) {
    TempDir scratch;
    write_bytes(scratch / "Cut.lng", "\xEF\xBB\xBFSTR0015 = Abschnitt \xC2\xB6 3 lesen\r\nSTR0016 = \xC2\xB6 quoted \xC2\xB6\r\n"
                                     "STR0017 = a\xC2\xB6\x1B[2J\r\n");
    const std::string file = shell_quoted((scratch / "Cut.lng").string());
    const auto checked = run_cfg2093(scratch.path(), "lang check " + file);
    EXPECT_EQ(checked.exit_code, 0) << "the line is applied, only shorter";
    EXPECT_NE(checked.out.find("line 1: applied to 15\nwarning: line 1: the text after \"\xC2\xB6\" is not shown: \" 3 lesen\"\n"),
              std::string::npos)
        << checked.out;
    EXPECT_NE(checked.out.find("line 2: applied to 16\nline 3"), std::string::npos) << "a quoted text is not cut: " << checked.out;
    // The cut text is shown with its control byte written as the escape \x1B, so it never reaches
    // the terminal raw.
    EXPECT_NE(checked.out.find("the text after \"\xC2\xB6\" is not shown: \"\\x1B[2J\"\n"), std::string::npos) << checked.out;

    const auto merged = run_cfg2093(scratch.path(), "lang merge " + file);
    EXPECT_EQ(merged.exit_code, 0);
    EXPECT_NE(merged.out.find("STR0015 = \xC2\xB6" "Abschnitt \xC2\xB6\r\n"), std::string::npos);
    EXPECT_EQ(merged.err, "cfg2093 lang merge: line 1: the text after \"\xC2\xB6\" is not shown: \" 3 lesen\"\n"
                          "cfg2093 lang merge: line 3: the text after \"\xC2\xB6\" is not shown: \"\\x1B[2J\"\n");
}

// The German file delivered with the program is applied line for line, every text it gives
// is a translation of a text this version uses, and it is complete: a new text needs its
// German line before it ships.
TEST(ShippedLanguages, DeutschIsCleanAndCompleteAndTheBuiltEnglishIsTheExport) {
    // The German file is read from the source tree, while the English file compared below comes
    // from the build output and must equal the current export.
    const std::string deutsch = read_bytes(std::string(TESSERA_SOURCE_DIR) + "/share/LANGUAGE/Deutsch.lng");
    const LanguageCheck check = check_language_file(deutsch);
    EXPECT_FALSE(check.any_skipped()) << describe_language_check(check);
    EXPECT_TRUE(check.untranslated.empty()) << describe_language_check(check);
    for (const LanguageCheckLine& line : check.lines) {
        // Every German line must set an index this version uses.
        EXPECT_TRUE(line.index_in_use) << "line " << line.line_number;
        EXPECT_EQ(line.replaced_by_line, 0) << "line " << line.line_number;
    }
    EXPECT_EQ(read_bytes(std::string(TESSERA_BIN_DIR) + "/../share/tessera/LANGUAGE/English.lng"),
              export_language_file());
}

#ifndef _WIN32
// Points the program at a test server through TESSERA_MAKER_URL for one scope; the destructor
// clears the variable, so a later run cannot reach a server that is gone.
struct MakerAt {
    explicit MakerAt(const std::string& url) { testing::set_environment("TESSERA_MAKER_URL", url.c_str()); }
    ~MakerAt() { testing::set_environment("TESSERA_MAKER_URL", nullptr); }
};

TEST(CheckUpdateCommand, PrintsTheAnswerOrExitsTwoWithTheReason) {
    TempDir scratch;
    {
        // 1.004 is reported as new and 1.003 as no update, which places the program's own version
        // at 1.003 or above and below 1.004.
        testing::LocalHttpServer server(testing::LocalHttpServer::reply_with("VER. 1.004"));
        MakerAt maker(server.base_url());
        const auto r = run_cfg2093(scratch.path(), "check-update");
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, "New Version Available: 1.004\n");
    }
    {
        testing::LocalHttpServer server(testing::LocalHttpServer::reply_with("VER. 1.003"));
        MakerAt maker(server.base_url());
        const auto r = run_cfg2093(scratch.path(), "check-update");
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, "No Update Available\n");
    }
    {
        // A hostile answer can neither drive the terminal nor fake a line of output.
        testing::LocalHttpServer server(testing::LocalHttpServer::reply_with(std::string("VER. 9.999\x1B[2J\r\nFAKE\0x", 22)));
        MakerAt maker(server.base_url());
        const auto r = run_cfg2093(scratch.path(), "check-update");
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, "New Version Available: 9.999\\x1B[2J\\r\\nFAKE\\x00x\n");
    }
    {
        // An HTTP error exits 2, prints nothing on stdout, and names the status.
        testing::LocalHttpServer server(testing::LocalHttpServer::reply_with("oops", 500));
        MakerAt maker(server.base_url());
        const auto r = run_cfg2093(scratch.path(), "check-update");
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("status 500"), std::string::npos) << r.err;
    }
}
#endif

}  // namespace
}  // namespace tessera
