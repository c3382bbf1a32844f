// skills/skills.json as a data file may hold it: reading it, then building every spell,
// its description and the lookups the visuals make, must not crash on any document.
#include "game/world/skill_bar.h"
#include "game/world/skills.h"
#include "game/world/spell.h"
#include "game/world/spell_description.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vessarine::read_skills(std::string(reinterpret_cast<const char*>(data), size));
    for (const vessarine::skill& entry : vessarine::skills()) {
        (void)vessarine::spell_of_skill(entry);
        (void)vessarine::describe_spell(entry);
        (void)vessarine::flight_stretch_of(entry.id);
        (void)vessarine::flight_time_of(entry.id, 30);
        (void)vessarine::school_of(entry);
    }
    vessarine::school_points points;
    for (const vessarine::school& entry : vessarine::schools())
        points[entry.id] = 40;
    for (const auto& [class_name, ids] : vessarine::basics()) {
        vessarine::skill_bar bar;
        const auto known = vessarine::skills_known_by(class_name, points);
        bar.upgrade_or_drop(known);
        bar.add_missing(known);
    }
    return 0;
}
