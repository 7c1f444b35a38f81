/*
 * Creates and removes scratch folders for tests, and reads and writes whole files in binary mode.
 * On POSIX, mkdtemp picks the folder name. Elsewhere a random number is drawn and retried until
 * create_directory makes a new folder. Either way, TempDir owns path_ from then on. The destructor
 * first gives the owner full permissions back, so a test that made its contents unwritable still
 * has them removed, and it ignores every error so it cannot throw.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace tessera::testing {

TempDir::TempDir() {
#ifndef _WIN32
    // mkdtemp replaces the trailing six X characters in place, so the pattern must be a writable
    // buffer; std::string::data gives one.
    std::string pattern = (fs::temp_directory_path() / "tessera-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
#else
    static std::mt19937_64 generator{std::random_device{}()};
    // create_directory returns false for a name that already exists, so a clash just leads to
    // another draw; 100 failures end in an exception.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = fs::temp_directory_path() / ("tessera-test-" + std::to_string(generator() % 1000000000u));
        std::error_code ec;
        if (fs::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
#endif
}

void set_environment(const char* name, const char* value) {
#ifndef _WIN32
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
#else
    ::_putenv_s(name, value ? value : "");
#endif
}

TempDir::~TempDir() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

void write_bytes(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write test file " + file.string());
}

std::string read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read test file " + file.string());
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace tessera::testing
