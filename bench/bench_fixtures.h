#pragma once

// Pieces the benchmarks share: a scratch folder and a certificate-sized text.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace tessera::bench {

// A PEM-looking text of about 8 KB with CR LF line ends.
inline std::string certificate(char fill) {
    std::string pem = "-----BEGIN CERTIFICATE-----\r\n";
    while (pem.size() < 8 * 1024 - 64) pem += std::string(64, fill) + "\r\n";
    return pem + "-----END CERTIFICATE-----\r\n";
}

// A fresh folder under the system's temporary folder, removed with its content at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessera-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace tessera::bench
