#pragma once

#include <filesystem>
#include <string_view>

namespace tessera::broker {

// A fresh folder that only this user may enter (mode 0700), for the certificate and key texts
// the MQTT client library reads from files. Everything in it is removed when the object goes
// away, whether the test passed, failed or threw.
class PrivateFolder {
public:
    // Made under `parent`, or under the system's temporary folder when parent is empty.
    // Throws std::system_error when the folder cannot be made.
    explicit PrivateFolder(const std::filesystem::path& parent = {});
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes a new file that only this user may read (mode 0600) and returns its path; throws
    // std::system_error on failure. The file is new in a private folder nobody else can see,
    // so it is written in place rather than through a rename.
    std::filesystem::path write(std::string_view name, std::string_view bytes);

private:
    std::filesystem::path path_;
};

}  // namespace tessera::broker
