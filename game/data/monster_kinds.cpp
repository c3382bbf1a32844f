/*
 * Keeps one row of numbers per monster kind and derives two lookup tables from the rows, so a
 * kind's combat numbers and model scale are edited in one place. Each table is a local static
 * filled by a lambda on the first call; later calls return a reference to the same map.
 */
#include "game/data/monster_kinds.h"

namespace vessarine {

namespace {

struct kind_row {
    const char* name;
    float max_health;
    float size;
    std::int32_t level;
    float model_scale; // 0: the kind is drawn at its size
};

// Row order carries no meaning, as both tables are hashed by name. A name must appear only once:
// emplace keeps the first row and silently drops a later one with the same name.
constexpr kind_row kind_rows[] = {
    {"plagueratling", 70, 0.9f, 1, 1.8f},
    {"goblinscavenger", 75, 1, 2, 1.75f},
    {"snapperbloom", 95, 1.5f, 4, 3.2f},
    {"highwaybrigand", 100, 2, 5, 2.2f},
    {"carrionfly", 110, 1, 6, 2.4f},
    {"wasp", 120, 1, 7, 2.2f},
    {"stinger", 130, 1.4f, 8, 3},
    {"spikes", 135, 1, 9, 2.6f},
    {"gnollpoacher", 145, 2.3f, 10, 3.2f},
    {"bellwretch", 160, 2.2f, 12, 3.2f},
    {"skeleton", 170, 2, 13, 2.3f},
    {"treant", 170, 7, 13, 0},
    {"scarecrow", 180, 2.2f, 14, 3},
    {"embercultist", 190, 2, 15, 2.3f},
    {"zombie", 195, 2, 16, 2.4f},
    {"mossbacktroll", 215, 3.6f, 18, 5.2f},
    {"vael", 220, 2.6f, 19, 3.6f},
    {"vaelkor", 220, 3.6f, 19, 4.8f},
    {"lakeshellcrawler", 245, 1.3f, 22, 2.8f},
    {"scalefangspearman", 255, 2.3f, 23, 3},
    {"bogcrone", 300, 2, 28, 2.8f},
    {"cinderhornfiend", 325, 2.8f, 31, 4},
    {"magmasalamander", 330, 1.2f, 32, 3},
    {"dreadrevenant", 350, 2.4f, 34, 3.2f},
    {"frostbornreaver", 360, 2.4f, 35, 3.2f},
    {"rimehideyeti", 360, 3.2f, 35, 4.8f},
    {"abyssalwarlord", 400, 3.8f, 40, 5},
    {"arizegos", 400, 4, 40, 0},
    {"kamuryen", 300, 4, 38, 0},
    {"anzuvar", 300, 4, 38, 0},
    {"kezarun", 200, 4, 20, 0},
    {"briarhornsatyr", 155, 1.8f, 11, 3},
    {"hobgoblinmarauder", 205, 2.3f, 17, 3.2f},
    {"drownedcorsair", 265, 2, 24, 2.6f},
    {"minotaurgladiator", 270, 3.2f, 25, 4.4f},
    {"moonfangwerewolf", 270, 2.6f, 25, 3.8f},
    {"duneraider", 280, 2, 26, 2.5f},
    {"myconidshambler", 300, 2.2f, 28, 3.4f},
    {"ashforgedwarf", 315, 1.2f, 30, 1},
    {"hollowwendigo", 340, 2.9f, 33, 4.2f},
    {"thecinderpontiff", 360, 3.6f, 35, 4.6f},
    {"glacierbornjotun", 390, 4, 39, 6},
};

} // namespace

// C++ runs the initialiser of a local static once even when several threads make the first call
// together, so no lock is needed here.
const std::unordered_map<std::string, monster_kind>& monster_kinds()
{
    static const std::unordered_map<std::string, monster_kind> kinds = [] {
        std::unordered_map<std::string, monster_kind> built;
        // The braces fill monster_kind by position, so their order must follow its fields: "wasp"
        // becomes health 120, size 1, level 7.
        for (const kind_row& row : kind_rows)
            built.emplace(row.name, monster_kind{row.max_health, row.size, row.level});
        return built;
    }();
    return kinds;
}

const std::unordered_map<std::string, float>& monster_model_scales()
{
    static const std::unordered_map<std::string, float> scales = [] {
        std::unordered_map<std::string, float> built;
        for (const kind_row& row : kind_rows) {
            // A row with scale 0 gets no entry, so a lookup misses instead of returning 0 as if it
            // were a real scale. "treant" is absent here, although monster_kinds() has it with
            // size 7.
            if (row.model_scale > 0)
                built.emplace(row.name, row.model_scale);
        }
        return built;
    }();
    return scales;
}

} // namespace vessarine
