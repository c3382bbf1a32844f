/*
 * Sends standard output to a temporary file until text() or the destructor restores it and keeps
 * what was written.
 */
#include "tests/support/console_capture.h"

#include <fcntl.h>
#include <unistd.h>

namespace zorl::test {

console_capture::console_capture()
{
    // Text buffered before the capture belongs to the old target and would otherwise land in the
    // file.
    std::fflush(stdout);
    file_ = std::tmpfile();
    if (!file_)
        return;
    saved_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_ < 0 || dup2(fileno(file_), STDOUT_FILENO) < 0) {
        if (saved_ >= 0)
            close(saved_);
        saved_ = -1;
        std::fclose(file_);
        file_ = nullptr;
        return;
    }
    running_ = true;
}

console_capture::~console_capture() { text(); }

const std::string& console_capture::text()
{
    if (!running_)
        return text_;
    running_ = false;
    // Has to precede the dup2, while the descriptor still leads to the file.
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    saved_ = -1;
    std::rewind(file_);
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0)
        text_.append(buffer, n);
    std::fclose(file_);
    file_ = nullptr;
    return text_;
}

} // namespace zorl::test
