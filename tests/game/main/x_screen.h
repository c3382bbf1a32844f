// The X screen seen by the tests that start the client: a dump of it through xwd,
// and an X server of a test's own so that the client's window is the only one.
#pragma once

#include "tests/support/gl_context.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vessarine::test {

// The X screen as xwd dumps it (its own format: a big-endian header, a colour table,
// then the pixels in the byte order the header names). Empty when xwd fails.
struct screen_image {
    int width = 0, height = 0;
    std::vector<::zorl::test::rgba8> pixels; // rows from the top
    ::zorl::test::rgba8 at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// The screen of that display (":N"; a test's own X server names its display).
inline std::optional<screen_image> grab_screen(const std::string& display)
{
    if (display.empty() || display.find('\'') != std::string::npos)
        return std::nullopt;
    const std::string command = "xwd -root -silent -display '" + display + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string dump;
    char chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        dump.append(chunk, got);
    if (::pclose(pipe) != 0 || dump.size() < 100)
        return std::nullopt;

    const auto u32 = [&](std::size_t at, bool msb_first) {
        const auto b = [&](std::size_t i) { return std::uint32_t(std::uint8_t(dump[at + i])); };
        return msb_first ? b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3) : b(3) << 24 | b(2) << 16 | b(1) << 8 | b(0);
    };
    const auto field = [&](int index) { return u32(std::size_t(index) * 4, true); };
    const std::uint32_t header_size = field(0), format = field(2), width = field(4), height = field(5);
    const std::uint32_t byte_order = field(7), bits_per_pixel = field(11), bytes_per_line = field(12);
    const std::uint32_t masks[3] = {field(14), field(15), field(16)};
    const std::uint32_t colours = field(19);
    const std::size_t data = std::size_t(header_size) + std::size_t(colours) * 12;
    // Lines may be padded beyond width x pixel bytes: bytes_per_line is the stride.
    const std::uint32_t pixel_bytes = bits_per_pixel / 8;
    if (format != 2 || (pixel_bytes != 3 && pixel_bytes != 4) || std::size_t(pixel_bytes) * width > bytes_per_line ||
        dump.size() < data + std::size_t(bytes_per_line) * height) {
        return std::nullopt; // only the true-colour screens the tests run on
    }
    const auto channel = [](std::uint32_t pixel, std::uint32_t mask) {
        if (mask == 0)
            return std::uint8_t(0);
        int shift = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        return std::uint8_t((pixel & mask) >> shift);
    };
    screen_image image;
    image.width = int(width);
    image.height = int(height);
    image.pixels.resize(std::size_t(width) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t at = data + std::size_t(y) * bytes_per_line + std::size_t(x) * pixel_bytes;
            std::uint32_t pixel = 0;
            for (std::uint32_t i = 0; i < pixel_bytes; ++i) {
                const std::uint32_t byte = std::uint8_t(dump[at + i]);
                pixel |= byte_order == 1 ? byte << (8 * (pixel_bytes - 1 - i)) : byte << (8 * i);
            }
            image.pixels[std::size_t(y) * width + x] = {channel(pixel, masks[0]), channel(pixel, masks[1]),
                                                        channel(pixel, masks[2]), 255};
        }
    }
    return image;
}

// The screen of DISPLAY.
inline std::optional<screen_image> grab_screen()
{
    const char* display = std::getenv("DISPLAY");
    return grab_screen(display ? display : "");
}

// An X server of the test's own. CTest runs many GL tests at once on one shared
// screen, and their windows come and go at its top-left corner; the screenshots
// below need a screen on which the client's window is the only one. DISPLAY is
// pointed at the new server for this process (and so for the client and xwd) and
// put back afterwards; a test with two clients starts two of them, each client on
// its own, and names the display wherever it looks.
class private_x_server {
public:
    private_x_server()
    {
        if (const char* old = std::getenv("DISPLAY"))
            old_display_ = old;
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                     "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        // Xvfb writes its display number and a newline once it takes clients.
        std::string number;
        pollfd wait_for{ready[0], POLLIN, 0};
        while (pid_ > 0 && ::poll(&wait_for, 1, 20000) > 0) {
            char c = 0;
            if (::read(ready[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        ::close(ready[0]);
        if (!number.empty()) {
            display_ = ":" + number;
            ::setenv("DISPLAY", display_.c_str(), 1);
        }
    }
    ~private_x_server()
    {
        if (old_display_)
            ::setenv("DISPLAY", old_display_->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    private_x_server(const private_x_server&) = delete;
    private_x_server& operator=(const private_x_server&) = delete;

    bool ready() const { return !display_.empty(); }
    // ":N", the display it serves.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::optional<std::string> old_display_;
};

} // namespace vessarine::test
