// The panel sandbox run as a program: it saves a picture of the chat with item links,
// and one of the item windows together.
#include "tests/support/gl_test.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

// Runs the sandbox as a child process and checks its exit code and the pictures it writes. A test
// deletes the old picture, has run start the program and wait for it, then loads the file and
// counts pixels of the link or edge colours where the panel should stand.
extern char** environ;

namespace {

int run(std::vector<std::string> args)
{
    // The pointers lead into the strings of args, which is taken by value so that they are
    // writable and live until the return. The list must end in a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns an error number on failure, and takes argv[0] as a path without
    // searching PATH.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    // A child ended by a signal has no exit code and gives -1, which no normal exit (0 to 255) can
    // equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class gl_ui_sandbox : public zorl::test::gl_test {};

TEST_F(gl_ui_sandbox, saves_the_chat_with_item_links)
{
    const std::string out = (zorl::test::output_dir() / "gl_ui_sandbox_chat.png").string();
    // A picture left by an earlier run could otherwise pass for this one.
    std::remove(out.c_str());
    ASSERT_EQ(run({UI_SANDBOX_PATH, "--panel", "chat", "--assets", (zorl::test::data_dir() / "assets").string(),
                   "--out", out}),
              0);
    int w = 0, h = 0, channels = 0;
    // The last argument forces four bytes per pixel whatever the file holds, and the index below
    // relies on that.
    stbi_uc* pixels = stbi_load(out.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    // The index below uses a fixed row length of 1280, so the width is settled first.
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 800);
    // The chat's corner of the picture holds legendary orange and rare blue link text.
    int orange = 0, blue = 0;
    for (int y = 800 - 16 - 240; y < 800 - 16; ++y)
        for (int x = 16; x < 456; ++x) {
            const stbi_uc* p = pixels + (static_cast<std::size_t>(y) * 1280 + x) * 4;
            if (p[0] > 200 && p[1] > 110 && p[1] < 180 && p[2] < 90)
                ++orange;
            if (p[2] > 200 && p[0] < 120 && p[1] > 120 && p[1] < 190)
                ++blue;
        }
    stbi_image_free(pixels);
    EXPECT_GT(orange, 100);
    EXPECT_GT(blue, 100);

    EXPECT_EQ(run({UI_SANDBOX_PATH, "--panel", "nothing"}), 2);
    // One unknown name is enough to refuse the whole list.
    EXPECT_EQ(run({UI_SANDBOX_PATH, "--panel", "bag,nothing"}), 2);
}

TEST_F(gl_ui_sandbox, saves_the_item_windows_together)
{
    const std::string out = (zorl::test::output_dir() / "gl_ui_sandbox_item_windows.png").string();
    std::remove(out.c_str());
    ASSERT_EQ(run({UI_SANDBOX_PATH, "--panel", "bag,counter,altar,market", "--assets",
                   (zorl::test::data_dir() / "assets").string(), "--out", out}),
              0);
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load(out.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(w, 1280);
    // The bag stands at the right (1280 - 424, 60): the legendary swords' orange edges.
    int orange = 0;
    for (int y = 60; y < 680; ++y)
        for (int x = 1280 - 424; x < 1280 - 24; ++x) {
            const stbi_uc* p = pixels + (static_cast<std::size_t>(y) * 1280 + x) * 4;
            if (p[0] > 200 && p[1] > 110 && p[1] < 180 && p[2] < 90)
                ++orange;
        }
    stbi_image_free(pixels);
    EXPECT_GT(orange, 100);
}

} // namespace
