#pragma once

#include <atomic>
#include <chrono>

namespace tessera::broker {

// The time left for a whole connection test, and the caller's wish to stop it early. Every
// wait of the test is bounded by remaining() and checks cancelled() between short slices.
class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    Deadline(std::chrono::milliseconds limit, const std::atomic<bool>* cancel)
        : limit_(limit), end_(Clock::now() + limit), cancel_(cancel) {}
    // The limit counted from an earlier moment, when the work it bounds began before.
    Deadline(std::chrono::milliseconds limit, const std::atomic<bool>* cancel, Clock::time_point started)
        : limit_(limit), end_(started + limit), cancel_(cancel) {}

    std::chrono::milliseconds limit() const { return limit_; }
    std::chrono::milliseconds remaining() const {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now());
        return left.count() > 0 ? left : std::chrono::milliseconds(0);
    }
    bool expired() const { return Clock::now() >= end_; }
    bool cancelled() const { return cancel_ != nullptr && cancel_->load(); }
    const std::atomic<bool>* cancel_flag() const { return cancel_; }
    // Expired or cancelled: the test stops waiting.
    bool over() const { return expired() || cancelled(); }

    // The next slice to wait: at most `slice`, never past the end.
    int slice_ms(std::chrono::milliseconds slice = std::chrono::milliseconds(100)) const {
        const auto left = remaining();
        return static_cast<int>((left < slice ? left : slice).count());
    }

private:
    std::chrono::milliseconds limit_;
    Clock::time_point end_;
    const std::atomic<bool>* cancel_;
};

}  // namespace tessera::broker
