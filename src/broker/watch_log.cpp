/*
 * Keeps a byte-bounded log of watched messages. add appends, then drops from the front until the
 * summed cost fits again, counting each drop; clear resets the messages, the byte total and the
 * drop count.
 */
#include "broker/watch_log.h"

#include "broker/watch_table.h"

namespace tessera::broker {

std::size_t WatchLog::cost(const LoggedMessage& message) {
    // The texts and what a kept message costs besides them.
    return message.topic.size() + message.payload.size() + sizeof(LoggedMessage);
}

void WatchLog::add(std::chrono::system_clock::time_point at, std::string_view topic, std::string_view payload,
                   int qos, bool retained) {
    LoggedMessage message{
        at,      std::string(topic), std::string(payload.substr(0, kPayloadBytesKept)), payload.size(), qos,
        retained};
    bytes_ += cost(message);
    messages_.push_back(std::move(message));
    // Because the loop also checks for an empty log, a single message costlier than bytes_kept_ is
    // dropped as well, leaving an empty log with bytes_ back at zero.
    while (bytes_ > bytes_kept_ && !messages_.empty()) {
        bytes_ -= cost(messages_.front());
        messages_.pop_front();
        ++dropped_;
    }
}

void WatchLog::clear() {
    messages_.clear();
    bytes_ = 0;
    dropped_ = 0;
}

}  // namespace tessera::broker
