/*
 * Checks where the client looks for its own folder and for its configuration folder, and that the
 * settings and token paths follow the latter. Environment variables and the current directory
 * belong to the whole process, so each test changes them through scoped objects that put the old
 * values back, even when an assertion leaves the test early. Working inside an empty temporary
 * directory makes a path wrongly taken as relative visible as a stray entry there.
 */
#include "game/main/folders.h"
#include "game/main/settings.h"
#include "game/net/token_file.h"

#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

namespace fs = std::filesystem;

// Sets or clears one environment variable for the life of the object.
class scoped_env {
public:
    // Only the pointer to the name is kept, so it must outlive the object; the callers pass string
    // literals.
    scoped_env(const char* name, std::optional<std::string> value) : name_(name)
    {
        // The old value is copied before the change, since setenv and unsetenv may invalidate what
        // getenv returned.
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~scoped_env()
    {
        // A variable that was unset is unset again and not left empty, because the two are
        // different states to getenv.
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Runs the test body in a temporary current directory.
class scoped_cwd {
public:
    // The old directory is recorded before the switch. Declare this after the temp_dir it enters,
    // so that the reverse order of destruction leaves the directory before the temp_dir goes.
    explicit scoped_cwd(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    ~scoped_cwd() { fs::current_path(old_); }

private:
    fs::path old_;
};

fs::path test_executable_dir() { return zorl::test::binary_dir() / "tests"; }

TEST(folders, executable_dir_is_the_running_programs_folder)
{
    // Both sides are made canonical so that a symbolic link in either path does not count as a
    // difference.
    EXPECT_EQ(fs::canonical(vessarine::executable_dir()), fs::canonical(test_executable_dir()));
}

TEST(folders, config_dir_follows_the_environment)
{
    // One rule for the settings, the lock and the token: an absolute XDG_CONFIG_HOME,
    // else an absolute HOME's .config; a relative or empty value counts for nothing.
    zorl::test::temp_dir dir;
    scoped_cwd cwd(dir.path());
    const std::string xdg = (dir / "xdg").string();
    const std::string home = (dir / "home").string();

    struct row {
        const char* what;
        std::optional<std::string> xdg, home;
        fs::path expected; // empty: no configuration folder
    };
    // In the xdg and home columns nullopt unsets the variable, while an empty string sets it to
    // nothing; both cases are tried for each variable.
    const row rows[] = {
        {"xdg wins over home", xdg, home, dir / "xdg" / "vessarine"},
        {"xdg without home", xdg, std::nullopt, dir / "xdg" / "vessarine"},
        {"empty xdg counts as unset", std::string(), home, dir / "home" / ".config" / "vessarine"},
        {"home alone", std::nullopt, home, dir / "home" / ".config" / "vessarine"},
        {"relative xdg is ignored", std::string("rel"), home, dir / "home" / ".config" / "vessarine"},
        {"relative xdg and no home", std::string("rel"), std::nullopt, {}},
        {"empty home", std::nullopt, std::string(), {}},
        {"relative home", std::nullopt, std::string("rel"), {}},
        {"neither", std::nullopt, std::nullopt, {}},
    };
    for (const auto& r : rows) {
        // Both variables are set for every row and restored at the end of each pass, so no row
        // sees the values of the one before or those of the developer's session.
        scoped_env set_xdg("XDG_CONFIG_HOME", r.xdg);
        scoped_env set_home("HOME", r.home);
        const auto got = vessarine::config_dir();
        EXPECT_EQ(got, r.expected) << r.what;
        // Without a folder the token path must stay empty too. Joining "token" to an empty path
        // would give the relative path "token", and so a file in the working directory.
        EXPECT_EQ(vessarine::net::token_path(), r.expected.empty() ? fs::path() : r.expected / "token") << r.what;
        if (r.expected.empty()) {
            EXPECT_EQ(vessarine::settings_path(), "") << r.what;
            continue;
        }
        EXPECT_TRUE(fs::is_directory(got)) << r.what << ": created on demand";
        EXPECT_EQ(vessarine::settings_path(), (r.expected / "settings.json").string()) << r.what;
        // By now the folder exists, so this also covers the call that finds it already made.
        EXPECT_EQ(vessarine::config_dir(), got) << r.what << ": a second call gives the same folder";
    }
    // Nothing landed relative to the working directory.
    EXPECT_FALSE(fs::exists(dir / "rel"));
    // These would appear if an empty HOME or an empty XDG_CONFIG_HOME were joined as it stands.
    EXPECT_FALSE(fs::exists(dir / ".config"));
    EXPECT_FALSE(fs::exists(dir / "vessarine"));
}

TEST(folders, without_a_configuration_folder_the_settings_are_not_saved)
{
    zorl::test::temp_dir dir;
    scoped_cwd cwd(dir.path());
    scoped_env set_xdg("XDG_CONFIG_HOME", std::string("relative"));
    scoped_env set_home("HOME", std::nullopt);
    // The settings path is empty here: loading from it gives the default port without failing,
    // whereas saving to it throws, so the caller learns that nothing was kept.
    EXPECT_EQ(vessarine::load_settings(vessarine::settings_path()).server_port, vessarine::settings{}.server_port);
    EXPECT_THROW(vessarine::save_settings(vessarine::settings{}, vessarine::settings_path()), std::runtime_error);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(folders, a_folder_that_cannot_be_made_is_still_returned)
{
    zorl::test::temp_dir dir;
    // A regular file stands where the parent folder should be, so creating a folder beneath it
    // must fail. The path is absolute, so it still counts, and config_dir returns it without
    // throwing or turning to HOME.
    const auto blocker = dir.write("file", "not a folder");
    scoped_env set_xdg("XDG_CONFIG_HOME", blocker.string());
    EXPECT_EQ(vessarine::config_dir(), blocker / "vessarine");
    EXPECT_FALSE(fs::exists(blocker / "vessarine"));
}

TEST(folders, executable_folder_paths_ignore_the_environment)
{
    // Taken before the environment changes, so a default path that depended on either variable
    // would differ afterwards.
    const auto expected = (vessarine::executable_dir() / "settings.default.json").string();
    scoped_env set_xdg("XDG_CONFIG_HOME", "/nowhere");
    scoped_env set_home("HOME", std::nullopt);
    EXPECT_EQ(vessarine::default_settings_path(), expected);

    zorl::test::temp_dir dir;
    scoped_cwd cwd(dir.path());
    // Moves the whole process to another directory; the scoped_cwd above brings it back when the
    // test ends.
    vessarine::enter_executable_dir();
    EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(test_executable_dir()));
}

} // namespace
