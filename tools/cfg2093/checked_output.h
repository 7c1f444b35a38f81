#pragma once

#include <cstdio>
#include <streambuf>

namespace tessera::cli {

// Standard output as cfg2093 writes it: every write goes straight to the C stream (so a
// terminal still sees each line as it comes), and the system's reason for the first write
// that fails is kept, so a full disk or a closed pipe is reported with its cause instead of
// being taken for success. After a failure nothing more is written.
class CheckedOutput final : public std::streambuf {
public:
    explicit CheckedOutput(std::FILE* file, int error = 0) : file_(file), error_(error) {}

    // Writes out what the C stream still holds; the reason (an errno value) of the first
    // failed write, or 0 when everything was written.
    int finish();
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override;

private:
    void failed();
    std::FILE* file_;
    int error_;
};

// The errno value that says standard output cannot be written because its descriptor is
// closed, or 0 when it is open. A closed descriptor is given /dev/null, so that no file a
// command opens takes its place and receives the output meant for standard output.
int closed_standard_output();

}  // namespace tessera::cli
