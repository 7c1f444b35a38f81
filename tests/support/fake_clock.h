#pragma once

#include <cstdint>

#include "common/clock.h"

namespace tessera::testing {

// Test time: moves only when the code under test sleeps or a fake advances it.
class FakeClock final : public Clock {
public:
    explicit FakeClock(std::uint64_t start_ms = 1'000'000) : now_(start_ms) {}
    std::uint64_t now_ms() override { return now_; }
    void sleep_ms(std::uint32_t ms) override { now_ += ms; }
    void advance(std::uint64_t ms) { now_ += ms; }

private:
    std::uint64_t now_;
};

}  // namespace tessera::testing
