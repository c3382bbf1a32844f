#include "game/main/play.h"

#include "engine/console.h"
#include "game/data/asset_bundles.h"
#include "game/data/data_pack.h"
#include "game/data/game_data.h"
#include "game/main/folders.h"
#include "game/main/settings.h"
#include "game/main/single_instance_lock.h"

#include <csignal>
#include <cstdint>
#include <sstream>
#include <string>

namespace vessarine {

namespace {

// SIGTERM and SIGINT only ask for the window to close: the handler sets this flag,
// and the per-frame update, on the main thread, sees it and closes the window. The
// loop then ends as if the player had closed it, and shutdown runs in full.
volatile std::sig_atomic_t close_requested = 0;

extern "C" void request_close(int) { close_requested = 1; }

void close_on_signals()
{
    struct sigaction action {};
    action.sa_handler = request_close;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// A distance as the stream writes a float by default: at most six significant
// digits, no trailing zeros.
std::string decimal(float value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

} // namespace

int play(int, char**)
{
    // 1. Every relative path below resolves against the executable's folder.
    enter_executable_dir();

    // 2. One copy per computer and user; a refused copy has made nothing yet.
    if (!take_single_instance_lock()) {
        report_already_running();
        return 0;
    }

    // From here a request to close is kept until the first frame honours it, so a
    // signal during start-up still ends the run through the normal shutdown.
    close_on_signals();

    // 3. The folders, relative to the working directory.
    const std::string assets_folder = "assets";
    const std::string levels_folder = "levels";
    const std::string shader_folder = "shader";

    // 4. Data sources: bundles before the pack, the pack before any data document is read.
    if (open_asset_bundles(assets_folder)) zorl::console_green({"vessarine-vevoze: assets from their bundles"});
    if (load_data_pak("data.pak")) zorl::console_green({"vessarine-vevoze: game data from data.pak"});
    load_game_data(assets_folder);
    // The character looks table (vessarine::looks::load with the assets folder) goes here.

    // 5. Settings: the user's file, then the distribution's four fixed values over it.
    settings record = load_settings(settings_path());
    overlay_default_settings(record, default_settings_path());
    const std::string server_host = record.server_host;
    const std::uint16_t server_port = record.server_port;

    // 6. The Steam wrapper is made and started here.

    return 0;
}

} // namespace vessarine
