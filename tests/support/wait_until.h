#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace tessera::testing {

// Waits until `done` holds, looking every 20 ms; false when `limit` passes first.
inline bool wait_until(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace tessera::testing
