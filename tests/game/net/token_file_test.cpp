/*
 * Checks how a token is kept on disk and what can be read out of one. The storage tests point
 * XDG_CONFIG_HOME at a temporary folder, go through save, load and forget, and then look at the
 * raw file, its mode and its neighbours directly, so a fault in saving cannot be hidden by a
 * matching one in loading. The claim tests need no disk: they build tokens by hand and expect
 * malformed ones to give empty or zero results.
 */
#include "game/net/token_file.h"

#include "tests/game/net/scoped_env.h"
#include "tests/support/cuts.h"
#include "tests/support/paths.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using vessarine::test::scoped_env;

// Collects bits in a small buffer and emits a character for every six. The single byte "{"
// (01111011) gives 011110 = 30, "e", then the left-over 11 widened to 110000 = 48, "w", so the
// result is "ew".
std::string base64url(std::string_view raw)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::uint32_t bits = 0;
    int held = 0;
    for (const unsigned char c : raw) {
        // On long input old bits fall off the top of the 32-bit value. At most 12 bits at the
        // bottom are still unread, so nothing needed is lost.
        bits = (bits << 8) | c;
        held += 8;
        while (held >= 6) {
            held -= 6;
            out.push_back(alphabet[(bits >> held) & 63]);
        }
    }
    // Two or four bits may be left; they are moved to the top of a last group of six. No "=" is
    // added, which matters because the reader refuses padding.
    if (held > 0)
        out.push_back(alphabet[(bits << (6 - held)) & 63]);
    return out;
}

// Only the middle part changes with the claims. The outer parts are fixed text, so nothing here
// depends on a signature that matches.
std::string make_token(std::string_view claims) { return "eyJhbGciOiJIUzI1NiJ9." + base64url(claims) + ".c2ln"; }

// Uses lstat so that a symlink is judged itself, not its target. The mask drops the file type but
// keeps the set-id and sticky bits, so an exact comparison with 0600 also rules those out.
unsigned mode_of(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Gives the raw bytes without load_token's rules; a file that cannot be opened reads as empty.
std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A configuration base of its own for each test.
struct token_folder {
    // Must stay the first member: xdg is initialised from its path, and is destroyed before the
    // folder is.
    zorl::test::temp_dir dir;
    scoped_env xdg{"XDG_CONFIG_HOME", dir.path().string()};
    fs::path folder() const { return dir.path() / "vessarine"; }
    fs::path file() const { return folder() / "token"; }
};

TEST(token_file, path_follows_the_environment_and_never_the_working_folder)
{
    struct row {
        std::optional<std::string> xdg, home;
        std::string expected;
    };
    // An empty or relative XDG_CONFIG_HOME counts as unset and HOME takes over; with neither
    // usable the path is empty.
    const row rows[] = {
        {"/x/conf", "/home/p", "/x/conf/vessarine/token"},
        {"", "/home/p", "/home/p/.config/vessarine/token"},
        {std::nullopt, "/home/p", "/home/p/.config/vessarine/token"},
        // A relative base would put the token beside the game itself.
        {"conf", "/home/p", "/home/p/.config/vessarine/token"},
        {"conf", "", ""},
        {std::nullopt, "", ""},
        {std::nullopt, std::nullopt, ""},
    };
    for (const auto& r : rows) {
        scoped_env xdg("XDG_CONFIG_HOME", r.xdg);
        scoped_env home("HOME", r.home);
        EXPECT_EQ(vessarine::net::token_path().string(), r.expected)
            << r.xdg.value_or("<unset>") << " " << r.home.value_or("<unset>");
    }
}

TEST(token_file, without_a_configuration_folder_nothing_is_stored)
{
    zorl::test::temp_dir dir;
    const auto old = fs::current_path();
    // An empty working folder makes a stray relative write visible in the last check.
    fs::current_path(dir.path());
    {
        scoped_env xdg("XDG_CONFIG_HOME", std::nullopt);
        scoped_env home("HOME", std::nullopt);
        vessarine::net::save_token("secret");
        EXPECT_EQ(vessarine::net::load_token(), "");
    }
    // Leaves the folder before dir is destroyed. The checks above are EXPECTs, so a failed one
    // still gets here.
    fs::current_path(old);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(token_file, saves_only_the_last_token_privately_and_loads_its_first_line)
{
    token_folder config;
    // Not even the folder exists yet: loading gives an empty string, not an error.
    EXPECT_EQ(vessarine::net::load_token(), "");

    vessarine::net::save_token("first.token.one");
    vessarine::net::save_token("second.token.two");
    EXPECT_EQ(read_file(config.file()), "second.token.two");
    EXPECT_EQ(vessarine::net::load_token(), "second.token.two");
    EXPECT_EQ(mode_of(config.folder()), 0700u);
    EXPECT_EQ(mode_of(config.file()), 0600u);
    // Only the token itself is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(config.folder()), fs::directory_iterator()), 1);

    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load.
    std::ofstream(config.file(), std::ios::binary) << "by.hand.token\nsecond line\n";
    EXPECT_EQ(vessarine::net::load_token(), "by.hand.token");

    vessarine::net::forget_token();
    EXPECT_FALSE(fs::exists(config.file()));
    EXPECT_EQ(vessarine::net::load_token(), "");
    vessarine::net::forget_token(); // already gone: nothing happens
}

TEST(token_file, tightens_what_was_there_before)
{
    token_folder config;
    // The modes are set with chmod because the umask would otherwise have a say in them.
    fs::create_directories(config.folder());
    ::chmod(config.folder().c_str(), 0755);
    std::ofstream(config.file()) << "old";
    ::chmod(config.file().c_str(), 0644);

    vessarine::net::save_token("new.token.here");
    EXPECT_EQ(mode_of(config.folder()), 0700u);
    EXPECT_EQ(mode_of(config.file()), 0600u);
    EXPECT_EQ(vessarine::net::load_token(), "new.token.here");
}

TEST(token_file, never_writes_or_reads_through_a_symlink)
{
    token_folder config;
    fs::create_directories(config.folder());
    const auto elsewhere = config.dir.write("elsewhere", "untouched");
    // The target has readable content, so a load that followed the link would return "untouched"
    // instead of nothing.
    fs::create_symlink(elsewhere, config.file());

    EXPECT_EQ(vessarine::net::load_token(), "");
    vessarine::net::save_token("fresh.token.value");
    EXPECT_EQ(read_file(elsewhere), "untouched");
    // Saving put a regular file in the link's place.
    EXPECT_FALSE(fs::is_symlink(config.file()));
    EXPECT_EQ(vessarine::net::load_token(), "fresh.token.value");
}

// A writer killed at any moment leaves one whole token, old or new.
TEST(token_file, a_kill_during_a_save_never_leaves_a_torn_token)
{
    token_folder config;
    // Length and letter both differ, so a mixture shows: b written over a in place would leave
    // 150000 "b" followed by 50000 "a".
    const std::string a(200000, 'a');
    const std::string b(150000, 'b');
    // Without this, a child killed before its first save ended would leave no token at all, and
    // the check would fail.
    vessarine::net::save_token(a);
    std::mt19937 random(26);
    for (int round = 0; round < 40; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves this loop, so it cannot run on into the rest of the test;
            // only the signal ends it.
            for (;;) {
                vessarine::net::save_token(b);
                vessarine::net::save_token(a);
            }
        }
        ::usleep(std::uniform_int_distribution<unsigned>(0, 3000)(random));
        ::kill(child, SIGKILL);
        // Waiting for the child to be gone means nothing is still writing when the token is
        // loaded.
        int status = 0;
        ::waitpid(child, &status, 0);
        const auto token = vessarine::net::load_token();
        ASSERT_TRUE(token == a || token == b) << "round " << round << ": " << token.size() << " bytes";
        ASSERT_EQ(mode_of(config.file()), 0600u);
    }
}

TEST(token_file, reads_the_subject_and_expiry_claims)
{
    struct row {
        std::string token;
        std::string subject;
        std::int64_t expiry;
    };
    // Each claim stands alone: a numeric "sub" reads as empty while the "exp" beside it still
    // counts. A fractional expiry gives 0, the same as a missing one, and one beyond the signed
    // range is held at INT64_MAX.
    const row rows[] = {
        {make_token(R"({"sub":"acct-17","exp":1900000000})"), "acct-17", 1900000000},
        {make_token(R"({"exp":-5,"sub":7})"), "", -5},
        {make_token(R"({"exp":1900000000.5})"), "", 0},
        {make_token(R"({"exp":0})"), "", 0},
        {make_token(R"({"sub":"x"})"), "x", 0},
        {make_token(R"({"exp":18446744073709551615})"), "", INT64_MAX},
        {make_token(R"([1,2])"), "", 0},
        {make_token("not json"), "", 0},
        // Padding and the other alphabet are foreign: refused even though the rest decodes.
        {"eyJ." + base64url(R"({"sub":"ab"})") + "=.sig", "", 0},
        {"eyJ." + base64url(R"({"sub":"ab"})") + "+.sig", "", 0},
        {"no-dots-at-all", "", 0},
        {"one.dot", "", 0},
        {"dot.", "", 0},
        {"..", "", 0},
        {"", "", 0},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(vessarine::net::token_subject(r.token), r.subject) << r.token;
        EXPECT_EQ(vessarine::net::token_expiry(r.token), r.expiry) << r.token;
    }
    EXPECT_TRUE(vessarine::net::token_claims("a..c").is_null());
}

TEST(token_file, a_remembered_token_is_used_only_with_more_than_a_minute_left)
{
    // The time is passed in, so the limit can be tested to the second: 60 seconds left is too few,
    // 61 is enough. A missing expiry reads as 0 and is long past.
    const std::int64_t now = 1800000000;
    EXPECT_FALSE(vessarine::net::token_usable(make_token(R"({"exp":1800000060})"), now));
    EXPECT_TRUE(vessarine::net::token_usable(make_token(R"({"exp":1800000061})"), now));
    EXPECT_FALSE(vessarine::net::token_usable(make_token(R"({"sub":"no expiry"})"), now));
    EXPECT_FALSE(vessarine::net::token_usable("", now));
}

TEST(token_file, every_cut_of_a_token_is_read_without_harm)
{
    // The results are thrown away; the test is that no shortened token causes a crash or an
    // escaping exception.
    const auto token = make_token(R"({"sub":"acct-17","exp":1900000000,"roles":["a","b"]})");
    zorl::test::for_each_cut(std::string_view(token), [](std::string_view cut) {
        (void)vessarine::net::token_subject(cut);
        (void)vessarine::net::token_expiry(cut);
    });
}

} // namespace
