// The built client run as a real process by the start-up tests: a copy of the
// executable in a folder of its own with the staged data beside it, started from
// any working directory with its own configuration folder. Both output streams are
// collected while waiting; the process (and anything it started, which shares its
// process group) is killed when the object goes, so a failed test leaves nothing.
#pragma once

#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vessarine::test {

namespace fs = std::filesystem;

// A client folder under `folder`: a copy of the executable (a link would make the
// client find the build folder through /proc/self/exe), links to the staged shader,
// levels and engine folders, and an assets folder of its own whose entries link to
// the staged ones, so a test can add bundles or replace one sub-folder.
inline fs::path stage_client(const fs::path& folder)
{
    const fs::path staged = ::zorl::test::binary_dir();
    fs::create_directories(folder);
    fs::copy_file(CLIENT_PATH, folder / "vessarine-vevoze");
    for (const char* name : {"shader", "levels", "zorl-assets"}) {
        if (fs::exists(staged / name))
            fs::create_directory_symlink(staged / name, folder / name);
    }
    fs::create_directory(folder / "assets");
    for (const auto& entry : fs::directory_iterator(staged / "assets")) {
        fs::create_directory_symlink(entry.path(), folder / "assets" / entry.path().filename());
    }
    return folder / "vessarine-vevoze";
}

class client_process {
public:
    struct result {
        int status = -1; // exit status; -1 when it did not exit normally (or was killed for overstaying)
        std::string out, err;
    };

    // Environment: the test's own, with XDG_CONFIG_HOME replaced and each name in
    // `unset` removed.
    client_process(const fs::path& program, const fs::path& working_dir, const fs::path& config_home,
                   const std::vector<std::string>& unset = {})
    {
        int out[2], err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addchdir_np(&actions, working_dir.c_str());
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);

        std::vector<std::string> env_text;
        for (char** entry = environ; *entry; ++entry) {
            const std::string_view text(*entry);
            const std::string_view name = text.substr(0, text.find('='));
            bool drop = name == "XDG_CONFIG_HOME";
            for (const std::string& other : unset)
                drop = drop || name == other;
            if (!drop)
                env_text.emplace_back(text);
        }
        env_text.push_back("XDG_CONFIG_HOME=" + config_home.string());
        std::vector<char*> env;
        for (auto& text : env_text)
            env.push_back(text.data());
        env.push_back(nullptr);
        std::string program_text = program.string();
        char* argv[] = {program_text.data(), nullptr};

        const int failed = ::posix_spawn(&pid_, program_text.c_str(), &actions, &attributes, argv, env.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(out[1]);
        ::close(err[1]);
        out_fd_ = out[0];
        err_fd_ = err[0];
        if (failed != 0) {
            pid_ = -1;
            throw std::runtime_error("could not start " + program_text + ": " + std::strerror(failed));
        }
    }

    ~client_process()
    {
        if (pid_ > 0) {
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_fd_ >= 0)
            ::close(out_fd_);
        if (err_fd_ >= 0)
            ::close(err_fd_);
    }
    client_process(const client_process&) = delete;
    client_process& operator=(const client_process&) = delete;

    pid_t pid() const { return pid_; }
    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }

    // Collects output until standard output holds `text` or the time is up (or
    // both streams have ended). True when it was seen.
    bool wait_for_output(std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (out_.find(text) == std::string::npos) {
            if (!collect(deadline))
                return out_.find(text) != std::string::npos;
        }
        return true;
    }

    // True while the process has not exited (it is not reaped here).
    bool running() const
    {
        siginfo_t info{};
        return ::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    }

    void send(int signal_number) const { ::kill(pid_, signal_number); }

    // Waits for the end, collecting the rest of both streams; past the timeout the
    // process is killed and the status is -1. Afterwards `left_running` tells
    // whether anything of its process group outlived it.
    result finish(std::chrono::seconds timeout = std::chrono::seconds(60))
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (collect(deadline)) {}
        int status = 0;
        if (std::chrono::steady_clock::now() >= deadline && running())
            ::kill(-pid_, SIGKILL);
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        left_running_ = ::kill(-pid_, 0) == 0;
        ::kill(-pid_, SIGKILL);
        pid_ = -1;
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out_, err_};
    }
    bool left_running() const { return left_running_; }

private:
    // One poll of both streams; false when both have ended or the deadline passed.
    bool collect(std::chrono::steady_clock::time_point deadline)
    {
        pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
        const int open_streams = (out_fd_ >= 0) + (err_fd_ >= 0);
        if (open_streams == 0)
            return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        if (::poll(fds, 2, int(std::min<long long>(left.count(), 1000))) < 0 && errno != EINTR)
            return false;
        read_ready(fds[0], out_fd_, out_);
        read_ready(fds[1], err_fd_, err_);
        return true;
    }

    static void read_ready(const pollfd& ready, int& fd, std::string& text)
    {
        if (fd < 0 || !(ready.revents & (POLLIN | POLLHUP | POLLERR)))
            return;
        char chunk[4096];
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got > 0) {
            text.append(chunk, std::size_t(got));
        } else if (got == 0 || errno != EINTR) {
            ::close(fd);
            fd = -1;
        }
    }

    pid_t pid_ = -1;
    int out_fd_ = -1, err_fd_ = -1;
    std::string out_, err_;
    bool left_running_ = false;
};

} // namespace vessarine::test
