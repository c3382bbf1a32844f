/*
 * Holds the built-in classes as constant tables of plain rows and turns them into character_class
 * records on first use. Each class row refers to an array of eight spell rows; class_of_row copies
 * the row and passes its spells through spell_of_row, which builds each with make_class_spell and
 * then adds the targeting and any status matched by spell id. character_classes keeps the result
 * in a static map, and the lookups hand out references and pointers into it. Those stay usable
 * because nothing alters the map once it is built.
 */
#include "game/world/character_class.h"

#include <string_view>

namespace vessarine {

namespace {

using school = spell_school;
using effect = spell_effect;
using targeting = spell_targeting;

// One default spell of a class, as the class tables write it.
struct spell_row {
    // The tables fill these fields by position, so the order here must match the rows:
    // arcane_bolt's 18, 0, 1.2, 28, 0 read as power 18, cast time 0, cooldown 1.2, range 28 and
    // radius 0. Swapping two of the floats would still compile.
    const char* id;
    const char* name;
    spell_school school;
    spell_targeting targeting;
    spell_effect effect;
    float power;
    float cast_time;
    float cooldown;
    float range;
    float radius;
    const char* animation;
    glm::vec3 colour;
};

// A status the spell of that id gives, and for how long.
struct status_row {
    const char* id;
    status_kind status;
    float seconds;
};

constexpr glm::vec3 arcane_violet{0.65f, 0.45f, 1.0f};
constexpr glm::vec3 fire_orange{1.0f, 0.45f, 0.15f};
constexpr glm::vec3 frost_blue{0.45f, 0.8f, 1.0f};
constexpr glm::vec3 steel{0.75f, 0.8f, 0.85f};
constexpr glm::vec3 venom_green{0.5f, 0.9f, 0.35f};
constexpr glm::vec3 blade_bronze{0.85f, 0.75f, 0.55f};
constexpr glm::vec3 rally_gold{1.0f, 0.85f, 0.4f};
constexpr glm::vec3 holy_cream{1.0f, 0.92f, 0.65f};
constexpr glm::vec3 shadow_purple{0.55f, 0.35f, 0.75f};

// The position in the array is the action slot, so arcane_bolt lands in slot 0 and cinder_burst in
// slot 7. All eight rows must be written out: a shorter list still compiles, but its last rows
// would have null ids, which cannot be made into a std::string.
constexpr spell_row magician_spells[8] = {
    {"arcane_bolt", "Arcane Bolt", school::arcane, targeting::single_target, effect::damage, 18, 0, 1.2f, 28, 0,
     "Spell1", arcane_violet},
    {"fireball", "Fireball", school::fire, targeting::single_target, effect::damage, 34, 1.2f, 4, 30, 0, "Spell2",
     fire_orange},
    {"meteor_storm", "Meteor Storm", school::fire, targeting::ground_area, effect::damage, 55, 1.8f, 8, 32, 6.5f,
     "Spell2", fire_orange},
    {"frost_nova", "Frost Nova", school::frost, targeting::ground_area, effect::damage, 26, 0, 6, 22, 5, "Staff_Attack",
     frost_blue},
    {"arcane_surge", "Arcane Surge", school::arcane, targeting::ground_area, effect::damage, 40, 2.4f, 12, 28, 8,
     "Spell2", arcane_violet},
    {"ice_lance", "Ice Lance", school::frost, targeting::single_target, effect::damage, 24, 0.6f, 3, 30, 0, "Spell1",
     frost_blue},
    {"mana_shield", "Mana Shield", school::arcane, targeting::self, effect::status, 60, 0, 20, 0, 0, "Spell1",
     arcane_violet},
    {"cinder_burst", "Cinder Burst", school::fire, targeting::ground_area, effect::damage, 30, 1.0f, 10, 26, 4,
     "Staff_Attack", fire_orange},
};

// Ids share one index with the other classes in find_class_spell, where a repeated id would hide
// the later spell. The caster keys its cooldowns by id too.
constexpr spell_row rogue_spells[8] = {
    {"quick_shot", "Quick Shot", school::physical, targeting::single_target, effect::damage, 15, 0, 0.9f, 32, 0,
     "Dagger_Attack", steel},
    {"aimed_shot", "Aimed Shot", school::physical, targeting::single_target, effect::damage, 38, 1.5f, 5, 36, 0,
     "Dagger_Attack2", steel},
    {"arrow_volley", "Arrow Volley", school::physical, targeting::ground_area, effect::damage, 28, 1.4f, 9, 30, 5.5f,
     "Dagger_Attack2", steel},
    {"backstab", "Backstab", school::physical, targeting::single_target, effect::damage, 45, 0, 6, 3, 0,
     "Dagger_Attack", steel},
    {"poison_cloud", "Poison Cloud", school::nature, targeting::ground_area, effect::damage, 22, 0.8f, 11, 24, 6,
     "Dagger_Attack2", venom_green},
    {"fan_of_knives", "Fan of Knives", school::physical, targeting::ground_area, effect::damage, 20, 0, 7, 0, 5,
     "Dagger_Attack", steel},
    {"evasion", "Evasion", school::physical, targeting::self, effect::healing, 20, 0, 25, 0, 0, "Roll", venom_green},
    {"shadowstrike", "Shadowstrike", school::shadow, targeting::single_target, effect::damage, 52, 0.5f, 14, 6, 0,
     "Dagger_Attack2", venom_green},
};

constexpr spell_row warrior_spells[8] = {
    {"cleave", "Cleave", school::physical, targeting::single_target, effect::damage, 20, 0, 1.5f, 4, 0, "Sword_Attack",
     blade_bronze},
    {"whirlwind", "Whirlwind", school::physical, targeting::ground_area, effect::damage, 26, 0, 8, 0, 4.5f,
     "Sword_Attack2", blade_bronze},
    {"shield_slam", "Shield Slam", school::physical, targeting::single_target, effect::damage, 30, 0, 6, 4, 0, "Punch",
     blade_bronze},
    {"thunder_clap", "Thunder Clap", school::nature, targeting::ground_area, effect::damage, 24, 0.7f, 10, 8, 6,
     "Sword_Attack2", blade_bronze},
    {"second_wind", "Second Wind", school::holy, targeting::self, effect::healing, 55, 0, 30, 0, 0, "PickUp",
     rally_gold},
    {"charge", "Charge", school::physical, targeting::single_target, effect::damage, 18, 0, 12, 24, 0, "Run",
     blade_bronze},
    {"execute", "Execute", school::physical, targeting::single_target, effect::damage, 70, 1.0f, 16, 4, 0,
     "Sword_Attack", blade_bronze},
    {"rallying_cry", "Rallying Cry", school::physical, targeting::ground_area, effect::status, 0.25f, 0, 45, 0, 10,
     "Sword_Attack2", rally_gold},
};

constexpr spell_row priest_spells[8] = {
    {"smite", "Smite", school::holy, targeting::single_target, effect::damage, 16, 0, 1.2f, 28, 0, "Spell1",
     holy_cream},
    {"heal", "Heal", school::holy, targeting::single_target, effect::healing, 45, 1.6f, 2, 28, 0, "Spell1", holy_cream},
    {"renew", "Renew", school::holy, targeting::single_target, effect::status, 6, 0, 8, 28, 0, "Spell1", holy_cream},
    {"circle_of_healing", "Circle of Healing", school::holy, targeting::ground_area, effect::healing, 35, 0, 10, 24, 7,
     "Spell1", holy_cream},
    {"holy_nova", "Holy Nova", school::holy, targeting::ground_area, effect::damage, 22, 0, 9, 0, 6, "Staff_Attack",
     holy_cream},
    {"shadow_word_pain", "Shadow Word: Pain", school::shadow, targeting::single_target, effect::status, 7, 0, 5, 28, 0,
     "Staff_Attack", shadow_purple},
    {"mind_blast", "Mind Blast", school::shadow, targeting::single_target, effect::damage, 42, 1.4f, 7, 26, 0, "Spell1",
     shadow_purple},
    {"dispel_magic", "Dispel Magic", school::holy, targeting::single_target, effect::dispel, 2, 0, 8, 28, 0, "Spell1",
     holy_cream},
};

// The four spells above whose effect is status each have a row here; renew, for one, gives renewal
// for 12 seconds. A status spell added without a row would keep the status and seconds that the
// spell record starts with.
constexpr status_row class_statuses[] = {
    {"mana_shield", status_kind::ward, 15},
    {"rallying_cry", status_kind::might, 15},
    {"renew", status_kind::renewal, 12},
    {"shadow_word_pain", status_kind::affliction, 12},
};

struct class_row {
    character_class_id id;
    const char* display_name;
    const char* model_path;
    const char* weapon_node;
    const char* casting_clip;
    float starting_health;
    float run_speed;
    glm::vec3 colour;
    // A reference to an array of exactly eight, so a table of another length does not compile, and
    // class_of_row can index it with the slots of character_class::spells.
    const spell_row (&spells)[8];
};

// Built in this order: magician, rogue, warrior, priest.
const class_row class_rows[] = {
    {character_class_id::magician,
     "Magician",
     "characters/Wizard.gltf",
     "Wizard_Staff",
     "Spell1",
     90,
     4.2f,
     {0.45f, 0.55f, 1.0f},
     magician_spells},
    {character_class_id::rogue,
     "Rogue",
     "characters/Rogue.gltf",
     "Rogue_Dagger",
     "Dagger_Attack",
     110,
     5.4f,
     {0.55f, 0.85f, 0.45f},
     rogue_spells},
    {character_class_id::warrior,
     "Warrior",
     "characters/Warrior.gltf",
     "Warrior_Sword",
     "Sword_Attack",
     180,
     4.0f,
     {0.9f, 0.55f, 0.3f},
     warrior_spells},
    {character_class_id::priest,
     "Priest",
     "characters/Cleric.gltf",
     "Cleric_Staff",
     "Spell1",
     100,
     4.2f,
     {1.0f, 0.9f, 0.6f},
     priest_spells},
};

spell spell_of_row(const spell_row& row)
{
    // The arguments follow make_class_spell's order, cooldown before cast time, while the row
    // holds cast time first. Both are floats, so a swap would pass unnoticed: fireball would take
    // 4 seconds to cast and cool down in 1.2.
    spell s = make_class_spell(row.id, row.name, row.school, row.effect, row.animation, row.power, row.cooldown,
                               row.cast_time, row.range, row.radius, row.colour);
    // Not a parameter of make_class_spell; without this line meteor_storm would stay single_target
    // instead of ground_area.
    s.targeting = row.targeting;
    for (const status_row& status : class_statuses) {
        // The string_view makes this compare characters; two plain pointers would compare
        // addresses. The loop runs on after a match, so the last of several rows with one id would
        // win.
        if (std::string_view(status.id) != row.id)
            continue;
        s.status = status.status;
        s.status_seconds = status.seconds;
    }
    return s;
}

character_class class_of_row(const class_row& row)
{
    character_class c;
    c.id = row.id;
    c.display_name = row.display_name;
    c.model_path = row.model_path;
    c.weapon_node = row.weapon_node;
    c.scale = 0.62f;
    c.starting_health = row.starting_health;
    c.run_speed = row.run_speed;
    c.colour = row.colour;
    // Of the clips only the casting one differs by class; the other seven keep the names the
    // record starts with.
    c.clips[static_cast<std::size_t>(class_clip::casting)] = row.casting_clip;
    // Each assignment fills the optional, so a built-in class ends up with a spell_count of 8.
    for (std::size_t slot = 0; slot < c.spells.size(); ++slot)
        c.spells[slot] = spell_of_row(row.spells[slot]);
    return c;
}

} // namespace

int character_class::spell_count() const
{
    int count = 0;
    for (const auto& s : spells)
        count += s.has_value();
    return count;
}

const char* character_class_name(character_class_id id)
{
    switch (id) {
    case character_class_id::magician:
        return "magician";
    case character_class_id::rogue:
        return "rogue";
    case character_class_id::warrior:
        return "warrior";
    case character_class_id::priest:
        return "priest";
    }
    return "unknown";
}

bool parse_character_class(const std::string& text, character_class_id& out)
{
    // Tries the text form of each listed class, so the two directions cannot drift apart. A class
    // left out of all_character_classes would never parse, and the display name "Magician" does
    // not match "magician".
    for (const character_class_id id : all_character_classes) {
        if (text == character_class_name(id)) {
            out = id;
            return true;
        }
    }
    return false;
}

const std::unordered_map<character_class_id, character_class>& character_classes()
{
    static const std::unordered_map<character_class_id, character_class> table = [] {
        std::unordered_map<character_class_id, character_class> built;
        for (const class_row& row : class_rows)
            built.emplace(row.id, class_of_row(row));
        return built;
    }();
    return table;
}

const character_class& character_class_for(character_class_id id)
{
    const auto& table = character_classes();
    const auto found = table.find(id);
    // at throws std::out_of_range if the magician is missing, so its row has to stay in class_rows
    // for the fallback to work.
    return found == table.end() ? table.at(character_class_id::magician) : found->second;
}

const spell* find_class_spell(const std::string& id)
{
    // The index stores addresses of spells inside the character_classes table, not copies.
    // Building it calls that function first, so the table is complete before the index and is
    // destroyed after it.
    static const std::unordered_map<std::string, const spell*> index = [] {
        std::unordered_map<std::string, const spell*> built;
        // Walks the fixed array rather than the unordered map, whose order is unspecified, so
        // which twin comes first does not vary.
        for (const character_class_id class_id : all_character_classes) {
            // Bound by reference: the address of a copy would dangle after the loop step.
            for (const auto& s : character_class_for(class_id).spells) {
                if (s)
                    built.emplace(s->id, &*s); // a later twin keeps the first
            }
        }
        return built;
    }();
    const auto found = index.find(id);
    return found == index.end() ? nullptr : found->second;
}

// Targeting, status and status seconds are not set here and keep the record's values until the
// caller changes them, as spell_of_row does.
spell make_class_spell(const std::string& id, const std::string& name, spell_school school, spell_effect effect,
                       const std::string& animation, float power, float cooldown, float cast_time, float range,
                       float radius, glm::vec3 colour)
{
    spell s;
    s.id = id;
    s.name = name;
    s.school = school;
    s.effect = effect;
    s.animation = animation;
    s.power = power;
    s.cooldown = cooldown;
    s.cast_time = cast_time;
    s.range = range;
    s.radius = radius;
    s.colour = colour;
    return s;
}

} // namespace vessarine
