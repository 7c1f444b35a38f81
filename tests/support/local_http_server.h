#pragma once

// A tiny HTTP server on 127.0.0.1 for the tests of the new-version check (POSIX only): it
// records each request it receives and answers with a fixed reply, or keeps the connection
// open without answering until it is stopped.
#ifndef _WIN32

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessera::testing {

class LocalHttpServer {
public:
    // An empty reply means: never answer.
    explicit LocalHttpServer(std::string reply);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // "http://127.0.0.1:PORT"
    std::string base_url() const;
    // Every request head received so far (request line and header lines).
    std::vector<std::string> requests() const;

    // A reply with the status line, a length and the body.
    static std::string reply_with(const std::string& body, int status = 200);

private:
    void serve();

    std::string reply_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

}  // namespace tessera::testing

#endif
