#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tessera::cli {

// One sub-command of cfg2093. Each cmd_*.cpp defines one and registers it with a static
// CommandRegistration; main() dispatches on the first argument.
struct Command {
    const char* name;
    const char* usage;    // e.g. "check PROJECT_DIR"
    const char* summary;  // one line for --help
    int (*run)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
    int failure_status = 1;  // the exit status when the command cannot finish
};

struct CommandRegistration {
    explicit CommandRegistration(const Command& command);
};

const std::vector<Command>& registered_commands();

}  // namespace tessera::cli
