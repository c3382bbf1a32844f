#include "game/main/folders.h"

#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

namespace fs = std::filesystem;

// Sets or clears one environment variable for the life of the object.
class scoped_env {
public:
    scoped_env(const char* name, std::optional<std::string> value) : name_(name)
    {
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
    explicit scoped_cwd(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    ~scoped_cwd() { fs::current_path(old_); }

private:
    fs::path old_;
};

fs::path test_executable_dir() { return zorl::test::binary_dir() / "tests"; }

TEST(folders, executable_dir_is_the_running_programs_folder)
{
    EXPECT_EQ(fs::canonical(vessarine::executable_dir()), fs::canonical(test_executable_dir()));
}

TEST(folders, config_dir_follows_the_environment)
{
    zorl::test::temp_dir dir;
    scoped_cwd cwd(dir.path());
    const std::string xdg = (dir / "xdg").string();
    const std::string home = (dir / "home").string();

    struct row {
        const char* what;
        std::optional<std::string> xdg, home;
        fs::path expected;
    };
    const row rows[] = {
        {"xdg wins over home", xdg, home, dir / "xdg" / "vessarine"},
        {"xdg without home", xdg, std::nullopt, dir / "xdg" / "vessarine"},
        {"empty xdg counts as unset", std::string(), home, dir / "home" / ".config" / "vessarine"},
        {"home alone", std::nullopt, home, dir / "home" / ".config" / "vessarine"},
        {"empty home still counts, relative", std::nullopt, std::string(), fs::path(".config") / "vessarine"},
        {"relative xdg stays relative", std::string("rel"), home, fs::path("rel") / "vessarine"},
    };
    for (const auto& r : rows) {
        scoped_env set_xdg("XDG_CONFIG_HOME", r.xdg);
        scoped_env set_home("HOME", r.home);
        const auto got = vessarine::config_dir();
        EXPECT_EQ(got, r.expected) << r.what;
        EXPECT_TRUE(fs::is_directory(got)) << r.what << ": created on demand";
        EXPECT_EQ(vessarine::settings_path(), (r.expected / "settings.json").string()) << r.what;
        EXPECT_EQ(vessarine::config_dir(), got) << r.what << ": a second call gives the same folder";
    }
}

TEST(folders, config_dir_without_either_variable_lies_beside_the_executable)
{
    const auto expected = vessarine::executable_dir() / "vessarine";
    const bool existed = fs::exists(expected);
    {
        scoped_env set_xdg("XDG_CONFIG_HOME", std::nullopt);
        scoped_env set_home("HOME", std::nullopt);
        EXPECT_EQ(vessarine::config_dir(), expected);
        EXPECT_TRUE(fs::is_directory(expected));
    }
    if (!existed)
        fs::remove(expected);
}

TEST(folders, a_folder_that_cannot_be_made_is_still_returned)
{
    zorl::test::temp_dir dir;
    const auto blocker = dir.write("file", "not a folder");
    scoped_env set_xdg("XDG_CONFIG_HOME", blocker.string());
    EXPECT_EQ(vessarine::config_dir(), blocker / "vessarine");
    EXPECT_FALSE(fs::exists(blocker / "vessarine"));
}

TEST(folders, executable_folder_paths_ignore_the_environment)
{
    const auto expected = (vessarine::executable_dir() / "settings.default.json").string();
    scoped_env set_xdg("XDG_CONFIG_HOME", "/nowhere");
    scoped_env set_home("HOME", std::nullopt);
    EXPECT_EQ(vessarine::default_settings_path(), expected);

    zorl::test::temp_dir dir;
    scoped_cwd cwd(dir.path());
    vessarine::enter_executable_dir();
    EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(test_executable_dir()));
}

} // namespace
