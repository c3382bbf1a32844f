// zorl::stopwatch: elapsed whole seconds, milliseconds or microseconds since a
// stored time point. The 3D renderer measures its frames and its clock with one.
//
// It runs on the steady clock, not the wall clock: a wall-clock step (a time
// server's correction, a user changing the date) would otherwise make a frame last
// a negative or enormous time.
#pragma once

#include <chrono>
#include <cstdint>

namespace zorl {

class stopwatch {
public:
    using clock = std::chrono::steady_clock;

    // Started at construction, so a stopwatch never reads from the clock's epoch.
    stopwatch() : start_(clock::now()) {}

    void start() { start_ = clock::now(); }
    // Stores now and returns it.
    clock::time_point restart()
    {
        start_ = clock::now();
        return start_;
    }

    // Whole units since the stored time point, truncated toward zero.
    std::int64_t seconds() const { return elapsed<std::chrono::seconds>(); }
    std::int64_t milliseconds() const { return elapsed<std::chrono::milliseconds>(); }
    std::int64_t microseconds() const { return elapsed<std::chrono::microseconds>(); }

private:
    template <class unit>
    std::int64_t elapsed() const
    {
        return std::int64_t(std::chrono::duration_cast<unit>(clock::now() - start_).count());
    }

    clock::time_point start_;
};

} // namespace zorl
