#include "common/process_signals.h"

#include <csignal>

namespace tessera {

void prepare_process_signals() {
    // SIGPIPE: OpenSSL and the MQTT client library write to sockets without MSG_NOSIGNAL.
    std::signal(SIGPIPE, SIG_IGN);
    // SIGXFSZ: write() then fails with EFBIG, which the atomic writer reports with the file.
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace tessera
