#pragma once

// Checks of the TLS material a project holds as pasted text: certificates and the client key
// in PEM form. Used by the connection test before it connects and by `cfg2093 check`.

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "pargen/pargen_settings.h"

namespace tessera::broker {

// The longest certificate, chain or key text the checks read: far above a real chain of a few
// certificates, far below what would keep the connection test parsing past its time limit.
inline constexpr std::size_t kMaxTlsTextBytes = 64 * 1024;

struct CertificateInfo {
    std::string subject;     // one line, e.g. "CN=broker.plant,O=Plant"
    std::string issuer;
    std::string not_before;  // "2026-12-12 21:00:00 UTC"
    std::string not_after;
    bool expired = false;
    bool not_yet_valid = false;
};

// The certificates of a PEM text in order, or, when it holds none, why not ("is empty",
// "holds no PEM certificate ...", "is not a readable PEM certificate: ...").
struct CertificateText {
    std::vector<CertificateInfo> certificates;
    std::string error;
    bool ok() const { return error.empty(); }
};
CertificateText read_certificate_text(std::string_view pem, std::time_t now);

// The text of a certificate or key file exactly as it is written, for a field of the settings
// dialog. Throws ProjectError naming the file when it cannot be read, is longer than
// kMaxTlsTextBytes or is not text (not UTF-8).
std::string read_pem_file(const std::filesystem::path& path);

// Whether a PEM private key opens with the password and belongs to the certificate (the
// first one of certificate_pem; not compared when that text holds none). error is empty when
// all holds, else the reason: "is empty", "wrong key password", "key does not match the
// certificate", ...
struct KeyCheck {
    bool encrypted = false;
    std::string error;
    bool ok() const { return error.empty(); }
};
KeyCheck check_private_key(std::string_view key_pem, std::string_view password, std::string_view certificate_pem);

// One problem of the project's TLS material, in words for the user, and the ParGen.xml key
// it concerns.
struct MaterialFinding {
    std::string_view key;
    std::string text;
};

// The problems of the material the device would use: nothing when TLS is off; the server
// certificate only with server authentication, the client certificate and key only with
// client authentication. Dates are judged at `now`.
std::vector<MaterialFinding> check_tls_material(const TParGenSettings& settings, std::time_t now);

// Writes each finding as "warning: TEXT" on its own line, judged at the current time;
// returns how many there were.
std::size_t write_tls_material_warnings(const TParGenSettings& settings, std::ostream& out);
// The same for a project folder's ParGen.xml, read as the settings dialog reads it. Throws
// ProjectError when the file exists but cannot be read.
std::size_t write_tls_material_warnings(const std::filesystem::path& project_folder, std::ostream& out);

}  // namespace tessera::broker
