#pragma once

// Pieces the benchmarks share: a scratch folder, a certificate-sized text and settings that
// carry three of them.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "pargen/pargen_settings.h"

namespace tessera::bench {

// A PEM-looking text of about 8 KB with CR LF line ends.
inline std::string certificate(char fill) {
    std::string pem = "-----BEGIN CERTIFICATE-----\r\n";
    while (pem.size() < 8 * 1024 - 64) pem += std::string(64, fill) + "\r\n";
    return pem + "-----END CERTIFICATE-----\r\n";
}

// New-project settings with TLS on and three 8 KB texts (server and client certificates, the
// client key), a key password holding characters XML escapes, and an NTP poll time.
inline TParGenSettings settings_with_certificates() {
    TParGenSettings s = TParGenSettings::new_project();
    s.set_text("TLS_Enable", "1");
    s.set_text("TLS_Server_Auth_Certificate", certificate('A'));
    s.set_text("TLS_Client_Auth_Certificate", certificate('B'));
    s.set_text("TLS_Client_Auth_Key", certificate('C'));
    s.set_text("TLS_Client_Auth_Key_Password", "p<a&ss");
    s.set_text("NTP_Poll_Time", "3600");
    return s;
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
