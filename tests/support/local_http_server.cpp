#ifndef _WIN32
#include "support/local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace tessera::testing {

LocalHttpServer::LocalHttpServer(std::string reply) : reply_(std::move(reply)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) throw std::runtime_error("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname below reads back which one it chose.
    address.sin_port = 0;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0) {
        ::close(listener_);
        throw std::runtime_error("bind");
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The thread starts only after listener_ and port_ are set, since serve reads listener_ at
    // once.
    thread_ = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer() {
    // The listener is closed only after the join, because serve polls and accepts on it until it
    // returns.
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

std::string LocalHttpServer::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> LocalHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Example: reply_with("ok") gives "HTTP/1.0 200 Status", the text/html type, "Content-Length: 2",
// a blank line and "ok"; the reason phrase is "Status" whatever the code.
std::string LocalHttpServer::reply_with(const std::string& body, int status) {
    return "HTTP/1.0 " + std::to_string(status) + " Status\r\nContent-Type: text/html\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

void LocalHttpServer::serve() {
    std::vector<int> open_connections;  // kept open when the server does not answer
    while (!stopping_) {
        pollfd wait{listener_, POLLIN, 0};
        // A time-out or error loops back so stopping_ is checked again.
        if (::poll(&wait, 1, 50) <= 0) continue;
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0) continue;
        std::string head;
        char buffer[1024];
        // Bytes past the blank line that came in the same recv stay in head; a closed peer or a
        // stop records whatever partial head arrived.
        while (head.find("\r\n\r\n") == std::string::npos && !stopping_) {
            pollfd readable{connection, POLLIN, 0};
            if (::poll(&readable, 1, 50) <= 0) continue;
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            head.append(buffer, static_cast<std::size_t>(n));
        }
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(head);
        }
        if (reply_.empty()) {
            open_connections.push_back(connection);
            continue;
        }
        std::size_t sent = 0;
        while (sent < reply_.size()) {
            // MSG_NOSIGNAL keeps a vanished client from raising SIGPIPE; the loop resends whatever
            // a partial send left.
            const ssize_t n = ::send(connection, reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        ::close(connection);
    }
    // Connections held without a reply are closed only here, when serve ends.
    for (int c : open_connections) ::close(c);
}

}  // namespace tessera::testing
#endif
