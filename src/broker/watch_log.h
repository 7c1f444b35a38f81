#pragma once

// The log of every message the watch counted, for the window's export: the newest messages,
// up to a fixed number of bytes, so that a long watch of a busy converter keeps its memory
// bounded; how many older ones were let go is counted.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace tessera::broker {

struct LoggedMessage {
    std::chrono::system_clock::time_point at;
    std::string topic;
    std::string payload;   // at most kPayloadBytesKept of its bytes
    std::size_t size = 0;  // the whole payload's size
    int qos = 0;
    bool retained = false;
};

// What the window keeps: a log that an export can always write (well below the largest file
// the program writes, even with every payload shown in hex).
inline constexpr std::size_t kLogBytesKept = 12 * 1024 * 1024;

class WatchLog {
public:
    explicit WatchLog(std::size_t bytes_kept = kLogBytesKept) : bytes_kept_(bytes_kept) {}

    // Keeps the message (its payload cut at kPayloadBytesKept) and lets the oldest go while
    // the log holds more than its bytes.
    void add(std::chrono::system_clock::time_point at, std::string_view topic, std::string_view payload,
             int qos, bool retained);
    void clear();

    const std::deque<LoggedMessage>& messages() const { return messages_; }
    // Messages let go to stay within the bytes kept, since the last clear.
    std::uint64_t dropped() const { return dropped_; }
    std::size_t bytes() const { return bytes_; }
    std::size_t bytes_kept() const { return bytes_kept_; }

private:
    static std::size_t cost(const LoggedMessage& message);

    std::size_t bytes_kept_;
    std::size_t bytes_ = 0;
    std::uint64_t dropped_ = 0;
    std::deque<LoggedMessage> messages_;
};

}  // namespace tessera::broker
