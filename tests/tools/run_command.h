#pragma once

// Runs one of the built programs as a user would and captures what it prints (POSIX only).
#ifndef _WIN32

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace tessera::testing {

inline std::string shell_quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct CommandResult {
    int exit_code = -1;
    std::string output;  // standard output and standard error, in order
};

// Runs program with the arguments, with TESSERA_HOME set to home when it is not empty.
inline CommandResult run_command(const std::filesystem::path& program, const std::vector<std::string>& args,
                                 const std::filesystem::path& home = {}) {
    std::string command;
    if (!home.empty()) command = "TESSERA_HOME=" + shell_quoted(home.string()) + " ";
    command += shell_quoted(program.string());
    for (const std::string& a : args) command += " " + shell_quoted(a);
    command += " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    CommandResult r;
    if (pipe == nullptr) return r;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, n);
    const int status = ::pclose(pipe);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

struct SplitOutput {
    int exit_code = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs cfg2093 with an argument text as a shell would split it, capturing standard output
// and standard error apart (through two files in scratch).
inline SplitOutput run_cfg2093(const std::filesystem::path& scratch, const std::string& arguments) {
    const std::filesystem::path out = scratch / "out.txt";
    const std::filesystem::path err = scratch / "err.txt";
    const std::string command = shell_quoted(TESSERA_BIN_DIR "/cfg2093") + " " + arguments + " >" +
                                shell_quoted(out.string()) + " 2>" + shell_quoted(err.string());
    const int status = std::system(command.c_str());
    const auto slurp = [](const std::filesystem::path& file) {
        std::string text;
        if (FILE* f = std::fopen(file.c_str(), "rb")) {
            char buffer[4096];
            std::size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
            std::fclose(f);
        }
        return text;
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

}  // namespace tessera::testing

#endif  // !_WIN32
