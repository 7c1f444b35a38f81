#include "common/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

#include "common/paths.h"
#include "common/project_error.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace tessera {

namespace {

std::string describe(const fs::path& path, const std::string& action, const std::string& reason) {
    return "Cannot " + action + " the file \"" + path_to_utf8(path) + "\": " + reason;
}

fs::path temporary_name_for(const fs::path& target) {
    static std::mt19937_64 generator{std::random_device{}()};
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp",
                  static_cast<unsigned long long>(generator()));
    fs::path tmp = target;
    tmp += suffix;
    return tmp;
}

// Writes the bytes to a new temporary file beside the target and returns its path.
fs::path write_temporary(const fs::path& target, std::string_view bytes) {
    const fs::path tmp = temporary_name_for(target);
#ifndef _WIN32
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) throw ProjectError(describe(target, "write", std::strerror(errno)));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const std::string reason = std::strerror(errno);
            ::close(fd);
            ::unlink(tmp.c_str());
            throw ProjectError(describe(target, "write", reason));
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const std::string reason = std::strerror(errno);
        ::unlink(tmp.c_str());
        throw ProjectError(describe(target, "write", reason));
    }
#else
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (out) out.flush();
        if (!out) {
            std::error_code ignored;
            fs::remove(tmp, ignored);
            throw ProjectError(describe(target, "write", "the system refused the write"));
        }
    }
#endif
    return tmp;
}

void rename_into_place(const fs::path& tmp, const fs::path& target) {
    std::error_code ec;
    fs::rename(tmp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        throw ProjectError(describe(target, "write", ec.message()));
    }
}

}  // namespace

void write_file_atomically(const fs::path& target, std::string_view bytes) {
    rename_into_place(write_temporary(target, bytes), target);
}

StagedFileSet::~StagedFileSet() {
    for (const Entry& e : entries_) {
        std::error_code ignored;
        fs::remove(e.temporary, ignored);
    }
}

void StagedFileSet::stage(const fs::path& target, std::string_view bytes) {
    entries_.push_back({target, write_temporary(target, bytes)});
}

void StagedFileSet::commit() {
    std::vector<Entry> pending;
    pending.swap(entries_);
    for (std::size_t i = 0; i < pending.size(); ++i) {
        try {
            rename_into_place(pending[i].temporary, pending[i].target);
        } catch (...) {
            for (std::size_t j = i + 1; j < pending.size(); ++j) {
                std::error_code ignored;
                fs::remove(pending[j].temporary, ignored);
            }
            throw;
        }
    }
}

std::string read_file_bytes(const fs::path& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) throw ProjectError(describe(path, "read", "it is a folder"));
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ProjectError(describe(path, "read", std::strerror(errno)));
    try {
        // Read in large blocks: files may change size while being read, so read to the end
        // rather than trusting the size reported up front.
        std::string bytes;
        char block[64 * 1024];
        while (in.read(block, sizeof block) || in.gcount() > 0) {
            bytes.append(block, static_cast<std::size_t>(in.gcount()));
        }
        if (in.bad()) throw ProjectError(describe(path, "read", "read error"));
        return bytes;
    } catch (const std::ios_base::failure& e) {
        throw ProjectError(describe(path, "read", e.what()));
    }
}

}  // namespace tessera
