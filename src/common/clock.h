#pragma once

#include <cstdint>

namespace tessera {

// A millisecond clock: what timing loops read and how they pause. The product uses
// SteadyClock; tests of timing rules pass a fake whose time moves only when told, so they
// run in microseconds of real time.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary fixed point; never goes backwards.
    virtual std::uint64_t now_ms() = 0;
    // Pauses the calling thread for about this many milliseconds.
    virtual void sleep_ms(std::uint32_t ms) = 0;
};

// The system's monotonic clock and a real sleep.
class SteadyClock final : public Clock {
public:
    std::uint64_t now_ms() override;
    void sleep_ms(std::uint32_t ms) override;
};

}  // namespace tessera
