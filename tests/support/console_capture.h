// Captures what the code under test writes to standard output (the console lines)
// for the lifetime of the object. One capture at a time.
#pragma once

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
    bool running_ = true;
    std::string text_;
};

} // namespace zorl::test
