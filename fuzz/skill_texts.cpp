// The two texts the game server sends about a hero's skills: the action bar and the
// points spent per school. Whatever arrives, reading must not crash, the bar always has
// 32 slots, and the school points hold only counts above 0 that read back the same.
#include "game/world/skill_bar.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    const vessarine::skill_bar bar = vessarine::parse_skill_bar(text);
    if (bar.slots.size() != vessarine::skill_bar::slot_count)
        std::abort();
    if (vessarine::parse_skill_bar(bar.to_text()).slots != bar.slots)
        std::abort();

    const vessarine::school_points points = vessarine::parse_school_points(text);
    for (const auto& [id, count] : points) {
        if (count <= 0 || id.empty())
            std::abort();
    }
    if (vessarine::school_points_total(points) < 0)
        std::abort();
    return 0;
}
