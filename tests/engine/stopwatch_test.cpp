#include "engine/stopwatch.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A wall clock can be stepped back or forward; frame times must not follow it.
static_assert(zorl::stopwatch::clock::is_steady, "the renderer's frame clock must be steady");

TEST(stopwatch, counts_whole_units_since_its_start)
{
    zorl::stopwatch watch;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto micro = watch.microseconds();
    EXPECT_GE(micro, 20000);
    EXPECT_GE(watch.milliseconds(), 20);
    EXPECT_EQ(watch.seconds(), 0);
    watch.restart();
    EXPECT_LT(watch.microseconds(), micro);
}

} // namespace
