/*
 * Runs a small probe program as a child process and judges the game's single-instance lock by what
 * that child prints. A typical test starts one probe, waits for its first line so that the lock is
 * settled, then starts another on the same configuration folder and compares its output. Each
 * started probe owns its child and the read ends of two pipes, and kill_hard, finish or the
 * destructor reaps the child. The last test calls the lock function in the test process itself.
 */
#include "game/main/single_instance_lock.h"

#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// One run of the lock probe (a separate program that takes the lock as start-up
// does) with its configuration folder under `config_home`.
class probe {
public:
    probe(const std::string& mode, const fs::path& config_home, const std::vector<std::string>& extra_env = {})
    {
        // Both pipes are close-on-exec, so the child keeps just the copies that dup2 puts on 1 and
        // 2. A stray write end left open anywhere would keep the reader from seeing the end of the
        // stream.
        int out[2], err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);

        // The extra variables take the place of the inherited ones of their names.
        const auto named_anew = [&extra_env](const char* entry) {
            const std::string_view text(entry);
            // The name keeps its '=', so an extra "HOME=also-relative" replaces "HOME=/root" but
            // leaves "HOMEPAGE=x" alone.
            const std::string_view name = text.substr(0, text.find('=') + 1);
            if (name == "XDG_CONFIG_HOME=")
                return true;
            for (const std::string& extra : extra_env)
                if (extra.starts_with(name))
                    return true;
            return false;
        };
        std::vector<std::string> env_text;
        for (char** entry = environ; *entry; ++entry) {
            if (!named_anew(*entry))
                env_text.emplace_back(*entry);
        }
        env_text.push_back("XDG_CONFIG_HOME=" + config_home.string());
        env_text.insert(env_text.end(), extra_env.begin(), extra_env.end());
        // Pointers are taken once env_text is complete, since a later push_back could move the
        // strings and leave the pointers dangling.
        std::vector<char*> env;
        for (auto& text : env_text)
            env.push_back(text.data());
        env.push_back(nullptr);
        std::string program = LOCK_PROBE_PATH;
        std::string mode_text = mode;
        char* argv[] = {program.data(), mode_text.data(), nullptr};

        // posix_spawn returns the error number instead of setting errno; 0 means that pid_ now
        // names the child.
        const int failed = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, env.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
        if (failed != 0)
            throw std::runtime_error("could not start the lock probe");
    }
    ~probe()
    {
        // A reaped child leaves pid_ at -1. Without this check, kill(-1) would signal every
        // process the user may signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
        ::close(err_);
    }

    // The first line on standard output, waiting at most five seconds; "" on timeout or end.
    std::string first_line()
    {
        std::string line;
        char c = 0;
        for (;;) {
            // Reading byte by byte leaves whatever follows the newline in the pipe, for the next
            // first_line() or for finish(). The timeout starts anew with each byte.
            pollfd ready{out_, POLLIN, 0};
            if (::poll(&ready, 1, 5000) <= 0)
                return line;
            if (::read(out_, &c, 1) != 1 || c == '\n')
                return line;
            line += c;
        }
    }

    // SIGKILL cannot be caught, and the wait makes sure the child is gone, its files closed,
    // before the next probe starts. Do not call finish() afterwards: it would wait on pid -1,
    // which means any child.
    void kill_hard()
    {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    struct result {
        int status; // exit status, or -1 when it did not exit normally
        std::string out, err;
    };
    // Waits for the end and collects what is left of both streams.
    result finish()
    {
        // Both streams are read to their end before the wait, because a child blocked on a full
        // pipe would never exit. Standard output goes first, so the error text has to fit in its
        // pipe meanwhile.
        result r{-1, drain(out_), drain(err_)};
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        if (WIFEXITED(status))
            r.status = WEXITSTATUS(status);
        return r;
    }

private:
    static std::string drain(int fd)
    {
        std::string text;
        char chunk[256];
        ssize_t got = 0;
        // Zero is the end of the stream and -1 an error; both stop the loop and keep what was read
        // so far.
        while ((got = ::read(fd, chunk, sizeof chunk)) > 0)
            text.append(chunk, std::size_t(got));
        return text;
    }

    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
};

// Compared with the whole of standard error, newline included, so one extra character there fails
// the test.
const char* const refusal = "vessarine-vevoze: already running on this computer\n";

TEST(single_instance_lock, a_second_copy_is_refused_until_the_first_is_killed)
{
    zorl::test::temp_dir home;
    probe first("hold", home.path());
    // Waiting for this line makes sure the first copy holds the lock before the second one tries.
    ASSERT_EQ(first.first_line(), "locked");

    const auto lock_file = home / "vessarine" / "game.lock";
    struct stat info {};
    ASSERT_EQ(::stat(lock_file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    auto second = probe("exit", home.path()).finish();
    // A refused copy exits with 0 just like one that ran, so the two streams have to tell them
    // apart.
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.err, refusal);
    EXPECT_EQ(second.out, "");

    first.kill_hard(); // no clean-up runs; the leftover game.lock must not matter
    ASSERT_TRUE(fs::exists(lock_file));
    auto third = probe("exit", home.path()).finish();
    EXPECT_EQ(third.status, 0);
    EXPECT_EQ(third.out, "locked\n");
    EXPECT_EQ(third.err, "");
}

TEST(single_instance_lock, a_child_of_the_game_does_not_keep_the_lock)
{
    zorl::test::temp_dir home;
    probe first("spawn", home.path());
    const std::string line = first.first_line();
    // The spawn mode adds its child's pid: for "locked 4711", rfind at position 0 checks the
    // prefix and substr(7) leaves "4711".
    ASSERT_EQ(line.rfind("locked ", 0), 0u) << line;
    const pid_t child = pid_t(std::stoi(line.substr(7)));
    first.kill_hard();

    // A flock lock belongs to the open file, which a child process can inherit. The child is still
    // alive while this probe runs, so the lock is free only if the child holds no copy of the
    // descriptor.
    auto next = probe("exit", home.path()).finish();
    ::kill(child, SIGKILL); // the sleep that outlived its parent
    EXPECT_EQ(next.out, "locked\n") << "the orphaned child held the lock: " << next.err;
}

TEST(single_instance_lock, an_unusable_config_folder_runs_unguarded)
{
    zorl::test::temp_dir dir;
    // A regular file stands where the configuration folder should be, so no folder can be made
    // below it.
    const auto blocker = dir.write("not_a_folder", "x");
    probe first("hold", blocker);
    ASSERT_EQ(first.first_line(), "locked");
    auto second = probe("exit", blocker).finish();
    // The exact match also shows that this case prints no notice on standard output, unlike a
    // failing flock.
    EXPECT_EQ(second.out, "locked\n") << "no lock could be taken, so none refuses";
    EXPECT_EQ(second.err, "");
}

// Only a lock held elsewhere (EWOULDBLOCK) means another copy. Any other refusal,
// such as ENOLCK from a file system without lock support, lets the game run
// unguarded with one line.
TEST(single_instance_lock, only_a_lock_held_elsewhere_refuses_the_start)
{
    const struct {
        const char* name;
        int error;
        bool runs;
    } cases[] = {
        {"no locks on this file system", ENOLCK, true},
        {"lock not supported", EINVAL, true},
        {"held by another copy", EWOULDBLOCK, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zorl::test::temp_dir home;
        // The preloaded library comes before the sanitizer runtimes of a sanitizer build.
        std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
        // The probe drops the inherited ASAN_OPTIONS in favour of this one, so the caller's
        // settings are appended: "detect_leaks=0" gives "verify_asan_link_order=0:detect_leaks=0".
        if (const char* given = std::getenv("ASAN_OPTIONS"))
            asan += std::string(":") + given;
        auto run = probe("exit", home.path(),
                         {std::string("LD_PRELOAD=") + FLOCK_FAILURE_PATH,
                          "FLOCK_FAILS_WITH=" + std::to_string(c.error), asan})
                       .finish();
        EXPECT_EQ(run.status, 0);
        if (c.runs) {
            // Searched for rather than compared whole, so the log may put other text around the
            // notice.
            const std::string notice = "vessarine-vevoze: running without the single-instance lock:," +
                (home / "vessarine" / "game.lock").string() + "," + std::strerror(c.error);
            EXPECT_NE(run.out.find(notice), std::string::npos) << run.out;
            EXPECT_TRUE(run.out.ends_with("locked\n")) << run.out;
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, refusal);
        }
    }
}

TEST(single_instance_lock, an_existing_file_keeps_its_permissions)
{
    zorl::test::temp_dir home;
    const auto lock_file = home.write("vessarine/game.lock", "left from before");
    fs::permissions(lock_file, fs::perms(0644));
    // Mode 0600 is for a file the lock creates; one that already exists keeps its 0644 and its 16
    // bytes.
    EXPECT_EQ(probe("exit", home.path()).finish().out, "locked\n");
    EXPECT_EQ(fs::status(lock_file).permissions(), fs::perms(0644));
    EXPECT_EQ(fs::file_size(lock_file), 16u) << "the content is never touched";
}

TEST(single_instance_lock, without_a_configuration_folder_the_game_runs_unguarded)
{
    // A relative XDG_CONFIG_HOME and HOME name no folder: no lock lands in the working
    // folder (the game's own), and every copy runs, saying so.
    zorl::test::temp_dir dir;
    const fs::path before = fs::current_path();
    // A child takes its working folder from this process at the spawn, so the change has to
    // surround both constructors. It also means LOCK_PROBE_PATH must be absolute.
    fs::current_path(dir.path());
    probe first("hold", "relative", {"HOME=also-relative"});
    probe second("exit", "relative", {"HOME=also-relative"});
    fs::current_path(before);
    std::string held = first.first_line(); // the notice, then "locked"
    held += "\n" + first.first_line();
    EXPECT_NE(held.find("running without the single-instance lock"), std::string::npos) << held;
    EXPECT_NE(held.find("\nlocked"), std::string::npos) << held;
    const auto result = second.finish();
    EXPECT_NE(result.out.find("running without the single-instance lock"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("locked\n"), std::string::npos) << result.out;
    // A folder made from either relative name would show up here.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(single_instance_lock, taken_once_per_process)
{
    zorl::test::temp_dir home;
    ::setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    const auto lock_file = home / "vessarine" / "game.lock";
    EXPECT_TRUE(vessarine::take_single_instance_lock());
    ASSERT_TRUE(fs::exists(lock_file));
    // With the file gone, a second open that creates it would bring it back, which is what the
    // last check looks for.
    fs::remove(lock_file);
    EXPECT_TRUE(vessarine::take_single_instance_lock());
    EXPECT_FALSE(fs::exists(lock_file)) << "the second call does not open the file again";
    ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
