// sounds/sounds.json as the fight sounds read it. Whatever the file holds, reading must
// not crash, and every cue it keeps has a file inside the sounds folder, a volume in
// 0..1 and a gap of at least 0.
#include "game/data/asset_path.h"
#include "game/effects/fight_sounds.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const auto& [name, cue] : vessarine::read_sound_catalogue(text)) {
        if (cue.files.empty() || cue.volume < 0.0f || cue.volume > 1.0f || !(cue.gap >= 0.0f))
            std::abort();
        for (const std::string& file : cue.files)
            if (!vessarine::is_safe_asset_path(file))
                std::abort();
    }
    return 0;
}
