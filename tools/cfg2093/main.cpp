// cfg2093: the configurator's operations from the command line, on the same core code paths.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <string_view>

#include "checked_output.h"
#include "command.h"
#include "common/build_config.h"
#include "common/process_signals.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include "common/text.h"
#endif

namespace tessera::cli {

namespace {
std::vector<Command>& commands() {
    static std::vector<Command> list;
    return list;
}
}  // namespace

CommandRegistration::CommandRegistration(const Command& command) { commands().push_back(command); }

const std::vector<Command>& registered_commands() { return commands(); }

}  // namespace tessera::cli

namespace {

void print_help(std::ostream& out) {
    out << "Usage: cfg2093 COMMAND [ARGUMENTS]\n"
           "       cfg2093 --version | --help\n\nCommands:\n";
    auto list = tessera::cli::registered_commands();
    std::sort(list.begin(), list.end(),
              [](const auto& a, const auto& b) { return std::strcmp(a.name, b.name) < 0; });
    for (const auto& c : list) out << "  " << c.usage << "\n      " << c.summary << "\n";
    const std::string_view left_out = tessera::build::kLeftOutCommands;
    if (!left_out.empty()) {
        out << "\nNot in this build (it was made without the libraries they need): " << left_out << "\n";
        if (left_out.find("broker-test") != std::string_view::npos) {
            out << "Without broker-test's libraries, check does not look at the TLS material either.\n";
        }
    }
}

bool is_left_out(const std::string& name) {
    const std::string_view list = tessera::build::kLeftOutCommands;
    std::size_t from = 0;
    while (from < list.size()) {
        std::size_t blank = list.find(' ', from);
        if (blank == std::string_view::npos) blank = list.size();
        if (!name.empty() && list.substr(from, blank - from) == name) return true;
        from = blank + 1;
    }
    return false;
}

// The arguments in UTF-8. Windows hands main() its arguments in the system's code page, which
// cannot hold every folder name (a project "Linie ä€" would arrive damaged): they are
// taken from the UTF-16 command line instead.
std::vector<std::string> arguments_as_utf8(int argc, char** argv) {
#ifdef _WIN32
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide != nullptr) {
        std::vector<std::string> args;
        for (int i = 1; i < count; ++i) {
            const std::wstring_view arg(wide[i]);
            args.push_back(tessera::utf16_to_utf8(std::u16string(arg.begin(), arg.end())));
        }
        LocalFree(wide);
        return args;
    }
#endif
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace

namespace {

// The exit status when standard output cannot be written: what was printed is incomplete.
constexpr int kOutputFailed = 2;

int run(const std::vector<std::string>& args, std::string& name) {
    if (args.empty()) {
        print_help(std::cerr);
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h") {
        print_help(std::cout);
        return 0;
    }
    if (args[0] == "--version") {
        std::cout << "cfg2093 " << tessera::build::kVersion << "\n";
        return 0;
    }
    for (const auto& c : tessera::cli::registered_commands()) {
        if (args[0] != c.name) continue;
        name = c.name;
        // The command's boundary: whatever stops it ends in one error line and its failure
        // status, never in an abort.
        try {
            return c.run(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);
        } catch (const std::bad_alloc&) {
            std::cerr << "cfg2093 " << c.name << ": there is not enough memory to finish\n";
        } catch (const std::exception& e) {
            std::cerr << "cfg2093 " << c.name << ": " << e.what() << "\n";
        }
        return c.failure_status;
    }
    if (is_left_out(args[0])) {
        std::cerr << "cfg2093: \"" << args[0] << "\" is not in this build (see cfg2093 --help)\n";
        return 2;
    }
    std::cerr << "cfg2093: unknown command \"" << args[0] << "\" (see cfg2093 --help)\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    tessera::prepare_process_signals();
    // Every write to standard output is checked: a full disk, a closed pipe or a closed
    // descriptor makes the output incomplete, which is a failure with its reason.
    tessera::cli::CheckedOutput output(stdout, tessera::cli::closed_standard_output());
    std::streambuf* const standard = std::cout.rdbuf(&output);
    std::string name;
    int status = run(arguments_as_utf8(argc, argv), name);
    if (const int error = output.finish(); error != 0) {
        std::cerr << "cfg2093" << (name.empty() ? "" : " " + name)
                  << ": the output could not be written: " << std::strerror(error) << "\n";
        status = kOutputFailed;
    }
    std::cout.rdbuf(standard);
    return status;
}
