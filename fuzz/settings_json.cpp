// settings.json as the player's folder may hold it: loaded, laid under itself as the
// distribution's settings.default.json, then the key bindings computed from its keys,
// each action's key named and found again, and one rebinding.
#include "fuzz/support/input_file.h"
#include "game/main/key_bindings.h"
#include "game/main/settings.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::write_input("settings.json", data, size).string();
    vessarine::settings record = vessarine::load_settings(path);
    vessarine::overlay_default_settings(record, path);
    if (record.server_port == 0 || record.max_fps < 0 || record.max_fps > 1000 || !(record.music_volume >= 0) ||
        !(record.music_volume <= 1) || record.bloom_passes < 1 || record.bloom_passes > 16)
        __builtin_trap();

    const vessarine::effective_bindings bound = vessarine::bound_keys(record.keys);
    for (const vessarine::key_binding& row : vessarine::key_bindings()) {
        const int key = vessarine::key_for(bound, row.action);
        if (vessarine::is_reserved_key(key))
            __builtin_trap();
        (void)vessarine::key_name(key);
        if (!vessarine::action_of_key(bound, key))
            __builtin_trap();
    }
    for (const auto& [id, key] : record.keys)
        (void)vessarine::key_name(key);
    if (!record.keys.empty())
        vessarine::rebind_key(record.keys, 0, record.keys.begin()->second);
    return 0;
}
