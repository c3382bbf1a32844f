/*
 * Checks the GL test fixture from both sides: with a context, drawing and reading back must work,
 * and without one the test must fail unless skipping is asked for. The second check starts this
 * same program again with the display variables removed and a filter naming only the drawing test,
 * so the rerun cannot start reruns of its own. Its exit status and standard output are the
 * evidence.
 */
#include "tests/support/gl_test.h"

#include <GL/glew.h>

#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

class gl_fixture : public zorl::test::gl_test {};

TEST_F(gl_fixture, core_context_draws_and_reads_back)
{
    zorl::test::expect_core_context_33();

    zorl::test::framebuffer target(32, 16);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 8, 16, 8); // the top-left quarter, in GL's bottom-up rows
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    // glClear keeps to the scissor box. Row 2 from the top is GL row 16 - 1 - 2 = 13, inside rows
    // 8 to 15, so it is blue; row 14 is GL row 1 and stays red.
    EXPECT_EQ(zorl::test::read_pixel(2, 2, 16), (zorl::test::rgba8{0, 0, 255, 255}));
    EXPECT_EQ(zorl::test::read_pixel(30, 14, 16), (zorl::test::rgba8{255, 0, 0, 255}));
    zorl::test::save_framebuffer_png("gl_fixture_clear", 32, 16);
}

// This test program run again with no display and only the GL test above: it fails
// unless ZORL_ALLOW_NO_GL=1 asks for skipping.
struct rerun {
    // Stays -1 when the program could not be started or was ended by a signal.
    int status = -1;
    std::string out;
};
rerun run_gl_test_without_display(const std::vector<std::string>& extra_env)
{
    std::vector<std::string> env_text;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        const std::string_view name = text.substr(0, text.find('='));
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "ZORL_ALLOW_NO_GL")
            env_text.emplace_back(text);
    }
    env_text.insert(env_text.end(), extra_env.begin(), extra_env.end());
    // These pointers lead into the strings of env_text, which must not grow or change from here
    // on.
    std::vector<char*> env;
    for (auto& text : env_text)
        env.push_back(text.data());
    env.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filter = "--gtest_filter=gl_fixture.core_context_draws_and_reads_back";
    char* argv[] = {program.data(), filter.data(), nullptr};

    int out[2];
    // Close-on-exec leaves the child only its copy on descriptor 1, so the pipe ends when the
    // child does.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t pid = 0;
    const int failed = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    rerun result;
    char chunk[4096];
    ssize_t got = 0;
    while (failed == 0 && (got = ::read(out[0], chunk, sizeof chunk)) > 0)
        result.out.append(chunk, size_t(got));
    ::close(out[0]);
    int status = 0;
    if (failed == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    return result;
}

TEST(missing_gl_context, fails_the_gl_tests_unless_skipping_is_asked_for)
{
    const rerun plain = run_gl_test_without_display({});
    EXPECT_NE(plain.status, 0) << plain.out;
    EXPECT_NE(plain.out.find("ZORL_ALLOW_NO_GL=1 skips instead"), std::string::npos) << plain.out;

    const rerun skipping = run_gl_test_without_display({"ZORL_ALLOW_NO_GL=1"});
    EXPECT_EQ(skipping.status, 0) << skipping.out;
    // A test that passed would exit with 0 as well; the marker proves that it was skipped.
    EXPECT_NE(skipping.out.find("[  SKIPPED ]"), std::string::npos) << skipping.out;
}

} // namespace
