/*
 * Works out the client's folders from /proc/self/exe and the environment. The per-user paths build
 * on one another: config_base picks the base, config_dir adds and creates the game's folder,
 * settings_path adds the file name. An empty result means there is no base, and callers must check
 * for it.
 */
#include "game/main/folders.h"

#include <cstdlib>
#include <system_error>

namespace vessarine {

std::filesystem::path executable_dir()
{
    std::error_code error;
    const auto target = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::filesystem::current_path();
    return target.parent_path();
}

std::filesystem::path config_base()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return std::filesystem::path(home) / ".config";
    return {};
}

std::filesystem::path config_dir()
{
    const auto base = config_base();
    if (base.empty())
        return {};
    auto dir = base / "vessarine";
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    return dir;
}

void enter_executable_dir()
{
    std::error_code ignored;
    std::filesystem::current_path(executable_dir(), ignored);
}

std::string settings_path()
{
    const auto dir = config_dir();
    // Without this check an empty folder would give the relative path "settings.json", in the
    // working directory.
    return dir.empty() ? std::string() : (dir / "settings.json").string();
}

std::string default_settings_path() { return (executable_dir() / "settings.default.json").string(); }

} // namespace vessarine
