#pragma once

// Runs one of the built programs as a user would and captures what it prints (POSIX only).
#ifndef _WIN32

#include <sys/wait.h>

#include <cstdio>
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

}  // namespace tessera::testing

#endif  // !_WIN32
