// cfg2093 check-update: asks the maker's version service whether a newer version of the
// configurator exists, as the options dialog's "Check Available Update" does.
#include <ostream>

#include "app/app_state.h"
#include "app/http_get.h"
#include "app/version_check.h"
#include "command.h"
#include "common/printable_text.h"

namespace tessera::cli {

namespace {

constexpr int kAnswered = 0;
constexpr int kRequestFailed = 2;

int run_check_update(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (!args.empty()) {
        err << "Usage: cfg2093 check-update\n";
        return kRequestFailed;
    }
    CurlHttpGet http;
    const VersionCheckResult result = Check_Version(http, AppState{}.SW_Code);
    if (result.failed) {
        err << "The version service could not be asked: " << printable_text(result.error) << "\n";
        return kRequestFailed;
    }
    if (result.newer) {
        // Whatever the server sent: shown with its control characters escaped.
        out << "New Version Available: " << printable_text(result.version) << "\n";
    } else {
        out << "No Update Available\n";
    }
    return kAnswered;
}

const CommandRegistration registration{Command{
    "check-update", "check-update",
    "Asks the maker's site (TESSERA_MAKER_URL) for a newer version; exit 0 with "
    "\"New Version Available\" or \"No Update Available\", 2 when the request failed",
    run_check_update}};

}  // namespace

}  // namespace tessera::cli
