/*
 * Starts a real mosquitto broker in a child process for tests, and supplies helper listeners and
 * an MQTT watch client. TestBroker picks a free loopback port and writes a config, plus password
 * and TLS files, into its TempDir. It then forks and execs mosquitto and polls until the port
 * accepts connections or the child exits, retrying up to five times. ScriptedListener hands each
 * accepted client to a caller's function on its own thread. WatchClient drives libmosquitto from
 * its own loop thread; callbacks update a Shared block under its mutex and notify its condition
 * variable, which the waiting methods block on with time limits.
 */
#include "support/mqtt_broker.h"

#ifndef _WIN32

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <mosquitto.h>

#include "support/temp_dir.h"

namespace tessera::testing {

namespace {

// With port 0, bind picks a free port.
sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Connecting succeeds once something listens on the port; start uses this to tell when the broker
// is up.
bool accepts_connections(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// The broker's config names the effective user so it runs as this account; "root" is used when the
// passwd database has no entry.
std::string current_user() {
    if (const passwd* entry = ::getpwuid(::geteuid())) return entry->pw_name;
    return "root";
}

// Common install paths are tried first; the bare name makes execlp search PATH.
const char* mosquitto_program() {
    for (const char* candidate : {"/usr/sbin/mosquitto", "/usr/bin/mosquitto", "/usr/local/sbin/mosquitto"}) {
        if (::access(candidate, X_OK) == 0) return candidate;
    }
    return "mosquitto";
}

// The bare name leaves the search to the shell that std::system starts.
const char* passwd_program() {
    for (const char* candidate : {"/usr/bin/mosquitto_passwd", "/usr/sbin/mosquitto_passwd"}) {
        if (::access(candidate, X_OK) == 0) return candidate;
    }
    return "mosquitto_passwd";
}

// Single-quotes text for the shell; each embedded quote becomes close, escaped quote, reopen.
// Example: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// call_once makes WatchClients built on several threads initialise the library only once.
void library_init() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// A socket listening on a free loopback port, which goes to port.
int listen_on_loopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 8) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("cannot listen on loopback");
    }
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

// Binds without listening just to learn a free port, then closes it, so the port is only known to
// be free at that moment.
int free_loopback_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(fd);
        throw std::runtime_error("no free loopback port");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

TestBroker::TestBroker(const BrokerConfig& config) {
    // Another program may take the free port between the look-up and the broker's start.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Each attempt picks a new port in start.
        if (start(config)) return;
    }
    // The log comes from the same folder, so it shows why the last attempt failed.
    throw std::runtime_error("mosquitto did not start; its log:\n" + log());
}

TestBroker::~TestBroker() { stop(); }

bool TestBroker::start(const BrokerConfig& config) {
    port_ = free_loopback_port();
    std::ostringstream conf;
    conf << "user " << current_user() << "\n"
         << "persistence false\n"
         << "log_dest file " << (folder_ / "broker.log").string() << "\n"
         << "log_type all\n"
         << "listener " << port_ << " 127.0.0.1\n";
    if (config.users.empty()) {
        conf << "allow_anonymous true\n";
    } else {
        const std::filesystem::path passwords = folder_ / "passwords";
        // The password file is created empty first so mosquitto_passwd -b has a file to add each
        // user to. Its failure throws straight out of the constructor, without retrying.
        write_bytes(passwords, "");
        for (const auto& [user, password] : config.users) {
            const std::string command = std::string(passwd_program()) + " -b " + quoted(passwords.string()) + " " +
                                        quoted(user) + " " + quoted(password) + " >/dev/null 2>&1";
            if (std::system(command.c_str()) != 0) throw std::runtime_error("mosquitto_passwd failed");
        }
        conf << "allow_anonymous false\npassword_file " << passwords.string() << "\n";
    }
    if (config.tls) {
        write_bytes(folder_ / "server.pem", config.certificate);
        write_bytes(folder_ / "server.key", config.key);
        write_bytes(folder_ / "clients-ca.pem", config.client_authority);
        conf << "certfile " << (folder_ / "server.pem").string() << "\n"
             << "keyfile " << (folder_ / "server.key").string() << "\n"
             << "cafile " << (folder_ / "clients-ca.pem").string() << "\n"
             << "require_certificate " << (config.require_certificate ? "true" : "false") << "\n";
    }
    write_bytes(folder_ / "mosquitto.conf", conf.str());

    const std::string conf_path = (folder_ / "mosquitto.conf").string();
    const char* program = mosquitto_program();
    // The parent's pid is taken before fork so the child can tell whether the parent died before
    // prctl took effect.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // The broker dies with the test program, however that ends.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent is already gone, no death signal will ever arrive, so the child exits
        // instead of leaving a stray broker.
        if (::getppid() != parent) ::_exit(127);
        // The broker's own output is discarded; what it logs goes to broker.log through log_dest.
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execlp(program, program, "-c", conf_path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // At most 500 × 10 ms, about 5 s, for the broker to accept connections.
    for (int i = 0; i < 500; ++i) {
        if (accepts_connections(port_)) return true;
        int status = 0;
        // The child has exited, for example because the port was taken or exec failed with 127.
        // pid_ is cleared so stop does nothing, and the caller retries.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The broker never listened in time, so it is stopped and this attempt counts as failed.
    stop();
    return false;
}

void TestBroker::stop() {
    // pid_ is -1 whenever no broker runs, so stop may be called after a failed start and again
    // from the destructor.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    // Up to 300 × 10 ms, about 3 s, after SIGTERM; then SIGKILL and a blocking waitpid reap the
    // child.
    for (int i = 0; i < 300; ++i) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::string TestBroker::log() const {
    std::ifstream in(folder_ / "broker.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

SilentListener::SilentListener() {
    // accept is never called, so the kernel completes handshakes into the backlog of 8 and clients
    // connect but receive nothing.
    fd_ = listen_on_loopback(port_);
}

SilentListener::~SilentListener() { ::close(fd_); }

bool wait_readable(int fd, const std::atomic<bool>& stopping) {
    // At most 20 slices of 50 ms, one second in all, with stopping checked between slices.
    for (int slice = 0; slice < 20 && !stopping; ++slice) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) return true;
    }
    return false;
}

ScriptedListener::ScriptedListener(Serve serve) {
    fd_ = listen_on_loopback(port_);
    thread_ = std::thread([this, serve = std::move(serve)] {
        // A client that has gone makes a write of serve raise SIGPIPE; blocked on this thread
        // it stays pending here, and the test (and the programs it starts) keep their handling.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        while (!stopping_) {
            // A false result loops back to recheck stopping_.
            if (!wait_readable(fd_, stopping_)) continue;
            const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            // serve runs on this thread, so the next accept waits until it returns.
            serve(client, stopping_);
            ::close(client);
        }
    });
}

ScriptedListener::~ScriptedListener() {
    stopping_ = true;
    // Joined before closing fd_, since the thread polls and accepts on it.
    thread_.join();
    ::close(fd_);
}

namespace {

// The user pointer is the &shared_ given to mosquitto_new.
WatchClient::Shared& shared_of(void* user) { return *static_cast<WatchClient::Shared*>(user); }

template <typename Change>
void update(void* user, Change change) {
    WatchClient::Shared& s = shared_of(user);
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        change(s);
    }
    s.changed.notify_all();
}

}  // namespace

WatchClient::WatchClient(int port, const std::string& client_id, bool clean_session, const std::string& will_topic) {
    library_init();
    // shared_ is a member, so the callbacks' user data lives as long as the client.
    mosq_ = mosquitto_new(client_id.c_str(), clean_session, &shared_);
    if (mosq_ == nullptr) throw std::runtime_error("mosquitto_new failed");
    mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(mosq_, [](mosquitto*, void* user, int rc) {
        // connected is set only when the CONNACK's return code is 0.
        update(user, [rc](Shared& s) { s.connected = rc == 0; });
    });
    mosquitto_disconnect_callback_set(mosq_, [](mosquitto*, void* user, int) {
        // disconnected is never cleared, so wait_disconnected also sees a drop that happened
        // before the call.
        update(user, [](Shared& s) {
            s.connected = false;
            s.disconnected = true;
        });
    });
    mosquitto_subscribe_callback_set(mosq_, [](mosquitto*, void* user, int, int, const int*) {
        // A counter rather than a flag, so subscribe can wait for a SUBACK newer than the value it
        // saw before subscribing.
        update(user, [](Shared& s) { ++s.subscribed; });
    });
    mosquitto_publish_callback_set(mosq_, [](mosquitto*, void* user, int) {
        // Counts completed publishes; at QoS 1 that is the broker's PUBACK.
        update(user, [](Shared& s) { ++s.acknowledged; });
    });
    mosquitto_message_callback_set(mosq_, [](mosquitto*, void* user, const mosquitto_message* m) {
        // The payload is copied using payloadlen, so it needs no terminator and may hold any
        // bytes; the copy is made before taking the lock.
        ReceivedMessage received{m->topic, std::string(static_cast<const char*>(m->payload), static_cast<std::size_t>(m->payloadlen)),
                                 m->retain};
        update(user, [&](Shared& s) { s.messages.push_back(received); });
    });
    // The will is the 4-byte payload "gone", at QoS 1, not retained.
    if (!will_topic.empty()) mosquitto_will_set(mosq_, will_topic.c_str(), 4, "gone", 1, false);
    // mosquitto_connect only sends CONNECT; the CONNACK is read by the loop thread started below.
    if (mosquitto_connect(mosq_, "127.0.0.1", port, 60) != MOSQ_ERR_SUCCESS) {
        mosquitto_destroy(mosq_);
        throw std::runtime_error("cannot connect the watch client");
    }
    // Our own network loop: it never reconnects, so a client the broker drops stays dropped.
    thread_ = std::thread([this] {
        while (!stop_) {
            // On an error, for example after the broker closed the connection, a 10 ms sleep keeps
            // the loop from spinning.
            if (mosquitto_loop(mosq_, 20, 1) != MOSQ_ERR_SUCCESS) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    std::unique_lock<std::mutex> lock(shared_.mutex);
    if (!shared_.changed.wait_for(lock, std::chrono::seconds(5), [&] { return shared_.connected; })) {
        // The lock is released before the join because the loop thread's callbacks need the mutex
        // to finish.
        lock.unlock();
        stop_thread();
        mosquitto_destroy(mosq_);
        mosq_ = nullptr;
        throw std::runtime_error("the watch client got no CONNACK");
    }
}

void WatchClient::stop_thread() {
    stop_ = true;
    // The joinable check lets stop_thread run after drop and again in the destructor.
    if (thread_.joinable()) thread_.join();
}

WatchClient::~WatchClient() {
    stop_thread();
    if (mosq_ == nullptr) return;
    // With the loop thread stopped, one loop pass here sends the DISCONNECT.
    mosquitto_disconnect(mosq_);
    mosquitto_loop(mosq_, 20, 1);
    mosquitto_destroy(mosq_);
}

void WatchClient::subscribe(const std::string& topic) {
    std::unique_lock<std::mutex> lock(shared_.mutex);
    // The counter is read before subscribing so even a SUBACK that arrives at once counts; the
    // lock is dropped during the call because the callbacks take it.
    const int before = shared_.subscribed;
    lock.unlock();
    mosquitto_subscribe(mosq_, nullptr, topic.c_str(), 1);
    lock.lock();
    if (!shared_.changed.wait_for(lock, std::chrono::seconds(5), [&] { return shared_.subscribed > before; })) {
        throw std::runtime_error("no SUBACK");
    }
}

bool WatchClient::publish_acknowledged(const std::string& topic, const std::string& payload, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(shared_.mutex);
    const int before = shared_.acknowledged;
    lock.unlock();
    // false at once when the library refuses the publish, without waiting for an acknowledgement.
    if (mosquitto_publish(mosq_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1, false) !=
        MOSQ_ERR_SUCCESS) {
        return false;
    }
    lock.lock();
    return shared_.changed.wait_for(lock, limit, [&] { return shared_.acknowledged > before; });
}

bool WatchClient::wait_disconnected(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(shared_.mutex);
    return shared_.changed.wait_for(lock, limit, [&] { return shared_.disconnected; });
}

bool WatchClient::connected() const {
    const std::lock_guard<std::mutex> lock(shared_.mutex);
    return shared_.connected;
}

std::vector<ReceivedMessage> WatchClient::wait_for_message(const std::string& topic, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(shared_.mutex);
    // The result is ignored: all messages, on any topic, are returned even after a time-out, so
    // the caller must check for the topic.
    shared_.changed.wait_for(lock, limit, [&] {
        for (const ReceivedMessage& m : shared_.messages) {
            if (m.topic == topic) return true;
        }
        return false;
    });
    return shared_.messages;
}

void WatchClient::drop() {
    // Closing the socket without sending DISCONNECT.
    stop_thread();
    // The thread is stopped first because it uses mosq_; with mosq_ null afterwards, the
    // destructor skips the DISCONNECT.
    mosquitto_destroy(mosq_);
    mosq_ = nullptr;
}

}  // namespace tessera::testing

#endif  // !_WIN32
