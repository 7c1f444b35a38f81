// The stand-in updater's job-file reader on arbitrary input: a checked job or a list of
// problems, never a crash; an accepted job is always one of the three operation sequences.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ethernet_update/job_file_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tessera::JobCheck check = tessera::check_job_text(text);
    if (check.job.has_value() == !check.problems.empty()) std::abort();
    if (check.job) {
        const std::size_t n = check.job->operations.size();
        if (n < 1 || n > 3) std::abort();
        if (!check.job->operations.back().go_to_app_after) std::abort();
    }
    return 0;
}
