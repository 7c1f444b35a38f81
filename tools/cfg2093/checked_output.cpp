/*
 * A streambuf over a C FILE that keeps the errno of the first failed fputc, fwrite or fflush and
 * refuses every write after it; finish flushes and returns that code. closed_standard_output
 * separately reports EBADF for a closed descriptor 1 and fills that descriptor with /dev/null.
 */
#include "checked_output.h"

#include <cerrno>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tessera::cli {

void CheckedOutput::failed() {
    // Only the first failure is kept, and EIO is used when the C call left errno at 0, so a
    // failure never reads as 0.
    if (error_ == 0) error_ = errno != 0 ? errno : EIO;
}

CheckedOutput::int_type CheckedOutput::overflow(int_type c) {
    if (error_ != 0) return traits_type::eof();
    // An eof argument carries no character, so nothing is written and success is reported.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    errno = 0;
    if (std::fputc(traits_type::to_char_type(c), file_) == EOF) {
        failed();
        return traits_type::eof();
    }
    return c;
}

std::streamsize CheckedOutput::xsputn(const char* data, std::streamsize size) {
    if (error_ != 0 || size <= 0) return 0;
    errno = 0;
    const std::size_t written = std::fwrite(data, 1, static_cast<std::size_t>(size), file_);
    if (written != static_cast<std::size_t>(size)) failed();
    return static_cast<std::streamsize>(written);
}

int CheckedOutput::sync() {
    if (error_ != 0) return -1;
    errno = 0;
    if (std::fflush(file_) != 0) {
        failed();
        return -1;
    }
    return 0;
}

int CheckedOutput::finish() {
    sync();
    return error_;
}

int closed_standard_output() {
#ifndef _WIN32
    if (::fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF) {
        const int null_device = ::open("/dev/null", O_WRONLY);
        if (null_device >= 0 && null_device != STDOUT_FILENO) {
            ::dup2(null_device, STDOUT_FILENO);
            ::close(null_device);
        }
        return EBADF;
    }
#endif
    return 0;
}

}  // namespace tessera::cli
