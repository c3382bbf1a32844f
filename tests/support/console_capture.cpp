#include "tests/support/console_capture.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace zorl::test {

console_capture::console_capture()
{
    std::fflush(stdout);
    testing::internal::CaptureStdout();
}

console_capture::~console_capture()
{
    text();
}

const std::string& console_capture::text()
{
    if (running_) {
        std::fflush(stdout);
        text_ = testing::internal::GetCapturedStdout();
        running_ = false;
    }
    return text_;
}

} // namespace zorl::test
