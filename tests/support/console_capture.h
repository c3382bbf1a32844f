// Captures what the code under test writes to standard output (the console lines)
// for the lifetime of the object: the descriptor is pointed at a temporary file and
// put back when the capture ends. One capture at a time. Free of GoogleTest, so
// benchmarks can use it too.
#pragma once

#include <cstdio>
#include <string>

namespace zorl::test {

class console_capture {
public:
    console_capture();
    ~console_capture();
    console_capture(const console_capture&) = delete;
    console_capture& operator=(const console_capture&) = delete;

    // Ends the capture and returns what was written; later calls return the same text.
    const std::string& text();

private:
    bool running_ = false;
    std::FILE* file_ = nullptr; // where standard output goes while running
    int saved_ = -1;            // the descriptor standard output had before
    std::string text_;
};

} // namespace zorl::test
