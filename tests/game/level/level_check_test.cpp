// level-check run as a real process on the level fixtures.
#include "tests/game/level/level_test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

// POSIX leaves this declaration to the program; level_check hands it to posix_spawn so the child
// gets the test's own environment.
extern char** environ;

namespace {

struct run_result {
    // Stays -1 when the pipe or the spawn fails or a signal ends the child, a value no exit code
    // from 0 to 255 can match.
    int status = -1;
    std::string out;
};

// Runs level-check with the arguments (an argv, no shell); standard error is dropped.
run_result level_check(std::vector<std::string> args)
{
    args.insert(args.begin(), LEVEL_CHECK_PATH);
    std::vector<char*> argv;
    // The pointers refer into args, so the program path has to be inserted before this loop and
    // args left unchanged until the spawn.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2];
    // Close-on-exec keeps the pipe's own descriptors out of the child program; the copy that
    // adddup2 places on 1 stays open.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    run_result result;
    char buffer[4096];
    // Reading ends once no write end is open, hence the parent closing its own first. Draining
    // before waitpid keeps a child with more output than the pipe holds from blocking forever.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        result.out.append(buffer, std::size_t(n));
    ::close(out[0]);
    if (spawned != 0)
        return result;
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    return result;
}

std::string fixture(const char* name) { return (vessarine::test::level_fixtures() / name).string(); }

TEST(level_check, prints_the_load_error_or_every_problem_and_says_so_in_its_status)
{
    const run_result clean = level_check({fixture("sculpted_r1.json")});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out, "");

    const run_result ground = level_check({fixture("painted_mismatch.json")});
    EXPECT_EQ(ground.status, 1);
    EXPECT_EQ(ground.out,
              "the painted ground was made against a different grid or set of layers, so it has been discarded\n"
              "the sculpted ground was made at 97 samples and the terrain is now 5, so it has been discarded\n");

    const run_result newer = level_check({fixture("format2.json")});
    EXPECT_EQ(newer.status, 2);
    EXPECT_EQ(newer.out,
              "could not parse level " + fixture("format2.json") +
                  ": level was written by a newer editor (format 2, this reads up to 1)\n");

    // With two files each path becomes a heading. Only the start is compared, since the rest is
    // the parser's wording.
    const run_result both = level_check({fixture("minimal.json"), fixture("not_json.json")});
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(
        both.out.rfind(fixture("minimal.json") + ":\n" + fixture("not_json.json") + ":\ncould not parse level ", 0), 0u)
        << both.out;

    EXPECT_EQ(level_check({}).status, 2) << "no file: usage";
    EXPECT_EQ(level_check({"--data"}).status, 2);
}

} // namespace
