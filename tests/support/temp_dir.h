#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tessera::testing {

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes away. Tests use one as TESSERA_HOME / program folder.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Sets an environment variable of this process (removes it when value is null).
void set_environment(const char* name, const char* value);

// Writes a file (creating its folders) with exactly these bytes; test setup only.
void write_bytes(const std::filesystem::path& file, std::string_view bytes);
std::string read_bytes(const std::filesystem::path& file);

}  // namespace tessera::testing
