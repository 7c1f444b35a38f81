// The manual page of cfg2093 describes every command the program lists in --help, so a new
// command cannot ship undocumented.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "support/temp_dir.h"
#include "run_command.h"

namespace tessera {
namespace {

// The command names of `cfg2093 --help`: the first word of each two-blank indented line.
std::vector<std::string> listed_commands() {
    const auto help = testing::run_command(TESSERA_BIN_DIR "/cfg2093", {"--help"});
    EXPECT_EQ(help.exit_code, 0);
    std::vector<std::string> names;
    std::istringstream lines(help.output);
    std::string line;
    const std::regex command_line("^  ([a-z][a-z-]*)( .*)?$");
    std::smatch m;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, m, command_line)) names.push_back(m[1]);
    }
    return names;
}

TEST(ManualPage, DescribesEveryCommandOfHelp) {
    const std::string page = testing::read_bytes(TESSERA_SOURCE_DIR "/packaging/cfg2093.1");
    const auto names = listed_commands();
    ASSERT_GE(names.size(), 1u);
    for (const std::string& name : names) {
        // troff spells a hyphen in a name "\-"; the entry is a bold line starting with the name.
        std::string troff;
        for (char c : name) troff += c == '-' ? std::string("\\-") : std::string(1, c);
        bool found = false;
        for (const char* start : {"\n.B ", "\n.BI \"", "\n.BR \""}) {
            for (const char* end : {" ", "\"", "\n"}) found = found || page.find(start + troff + end) != std::string::npos;
        }
        EXPECT_TRUE(found)
            << "packaging/cfg2093.1 has no entry for the command \"" << name << "\" of cfg2093 --help";
    }
}

}  // namespace
}  // namespace tessera
