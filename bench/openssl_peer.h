// The peer that the container benchmarks are read against: `openssl dgst -sha256` of
// the same bytes, run as a child process per iteration and timed by the wall clock
// (its start-up is part of the figure; for files of megabytes it is small).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vessarine::bench {

inline void openssl_sha256(benchmark::State& state, const std::string& path, size_t bytes)
{
    std::string program = "openssl", command = "dgst", digest = "-sha256", file = path;
    char* argv[] = {program.data(), command.data(), digest.data(), file.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pid_t child = 0;
        int status = 0;
        if (::posix_spawnp(&child, "openssl", &actions, nullptr, argv, environ) != 0 ||
            ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("openssl dgst did not run");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    posix_spawn_file_actions_destroy(&actions);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

} // namespace vessarine::bench
