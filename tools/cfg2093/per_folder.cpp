/*
 * Runs one piece of work per project folder, for commands that take several folders. With one
 * folder the work writes straight to the given streams. With several, a shared atomic index hands
 * each folder to exactly one worker, and the calling thread is one of those workers. Each result
 * is buffered in its own report slot and printed only after all threads have joined, in the order
 * the folders were given. take_jobs_option must be called first to strip "--jobs N" from the
 * arguments.
 */
#include "per_folder.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <ostream>
#include <sstream>
#include <thread>

#include "cli_text.h"

namespace tessera::cli {

namespace {

// The buffered result of one folder. Each slot is written by one worker only, so no lock is
// needed.
struct FolderReport {
    int status = 0;
    std::string out;
    std::string err;
};

void print_prefixed(std::ostream& stream, const std::string& folder, const std::string& text) {
    std::istringstream lines(text);
    // Every line gets the prefix, and a last line without a newline still gets one. Empty text
    // prints nothing.
    for (std::string line; std::getline(lines, line);) stream << printable_text(folder) << ": " << line << "\n";
}

}  // namespace

bool take_jobs_option(std::vector<std::string>& args, unsigned& jobs) {
    jobs = 1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--jobs") continue;
        if (i + 1 == args.size()) return false;
        const std::string& n = args[i + 1];
        // Allowing at most two digits keeps stoul far from overflow. "0" passes this test and is
        // rejected just below.
        if (n.empty() || n.size() > 2 ||
            !std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return false;
        }
        jobs = static_cast<unsigned>(std::stoul(n));
        if (jobs < 1 || jobs > 64) return false;
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                   args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        // After the erase, the next argument has moved into slot i. The unsigned decrement wraps
        // at zero, and ++i brings it back, so a later "--jobs" is still found and the last one
        // wins.
        --i;
    }
    return true;
}

int run_per_folder(const std::vector<std::string>& folders, unsigned jobs, const FolderWork& work,
                   std::ostream& out, std::ostream& err) {
    // A single folder runs unbuffered and unguarded; its exceptions go to the caller's boundary.
    if (folders.size() == 1) return work(folders[0], out, err);
    std::vector<FolderReport> reports(folders.size());
    std::atomic<std::size_t> next{0};
    const auto worker = [&] {
        // Each next++ claims a distinct index, so no folder is done twice or skipped.
        for (std::size_t i = next++; i < folders.size(); i = next++) {
            std::ostringstream o;
            std::ostringstream e;
            // A folder's failure, whatever it is, is its own: the others still run.
            try {
                reports[i].status = work(folders[i], o, e);
            } catch (const std::bad_alloc&) {
                e << "there is not enough memory to finish\n";
                reports[i].status = 2;
            } catch (const std::exception& error) {
                e << error.what() << "\n";
                reports[i].status = 2;
            }
            reports[i].out = o.str();
            reports[i].err = e.str();
        }
    };
    std::vector<std::thread> threads;
    // With jobs 4 and 2 folders, count is 2: one extra thread plus the calling thread. With no
    // folders, nothing runs and the result is 0.
    const std::size_t count = std::min<std::size_t>(jobs, folders.size());
    for (std::size_t t = 1; t < count; ++t) threads.emplace_back(worker);
    worker();
    for (std::thread& t : threads) t.join();
    int worst = 0;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        print_prefixed(out, folders[i], reports[i].out);
        print_prefixed(err, folders[i], reports[i].err);
        out << printable_text(folders[i]) << ": " << (reports[i].status == 0 ? "ok" : "failed") << "\n";
        worst = std::max(worst, reports[i].status);
    }
    return worst;
}

}  // namespace tessera::cli
