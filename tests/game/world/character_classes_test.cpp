/*
 * Pins down the built-in class table, from id and name lookups to every figure of the four classes
 * and their spells. The expected values are written out by hand in local tables, and the loops
 * walk these beside the real definitions, so a changed number must be changed here too. The
 * lookups hand out references and pointers into one shared table, which is why several checks
 * compare addresses instead of contents. Code that wants to alter a class has to work on a copy,
 * as the second test does.
 */
#include "game/world/character_class.h"

#include <gtest/gtest.h>

namespace {

using vessarine::character_class;
using vessarine::character_class_id;
using vessarine::class_clip;
using vessarine::spell_effect;
using vessarine::spell_school;
using vessarine::spell_targeting;
using vessarine::status_kind;

TEST(classes, ids_and_texts)
{
    EXPECT_EQ(vessarine::all_character_classes.size(), 4u);
    // Both sides of the valid range 0 to 3 are tried: 4 is one past the end and -1 lies below it,
    // and each must give a readable name instead of an out-of-bounds read.
    const std::pair<int, const char*> names[] = {{0, "magician"}, {1, "rogue"},   {2, "warrior"},
                                                 {3, "priest"},   {4, "unknown"}, {-1, "unknown"}};
    for (const auto& [id, name] : names) {
        EXPECT_STREQ(vessarine::character_class_name(static_cast<character_class_id>(id)), name) << id;
    }

    // Starts at priest because neither the parsed answer nor the zero id equals it, so a missing
    // write or a stray reset would show.
    character_class_id out = character_class_id::priest;
    EXPECT_TRUE(vessarine::parse_character_class("warrior", out));
    EXPECT_EQ(out, character_class_id::warrior);
    out = character_class_id::priest;
    // Matching is exact: a capital, a trailing space and an empty text are all refused. "unknown"
    // is refused too, although the name lookup returns it, so that text does not round-trip. A
    // failed parse must leave the caller's value untouched.
    for (const char* wrong : {"Warrior", "warrior ", "", "unknown"}) {
        EXPECT_FALSE(vessarine::parse_character_class(wrong, out)) << wrong;
        EXPECT_EQ(out, character_class_id::priest) << wrong;
    }

    // A bad id gets the magician's definition here, while the name lookup answers "unknown" for
    // the same kind of input. Callers therefore always have a usable reference, but cannot tell
    // from it alone that the id was bad.
    EXPECT_EQ(vessarine::character_class_for(static_cast<character_class_id>(7)).display_name, "Magician");
    EXPECT_EQ(vessarine::character_class_for(static_cast<character_class_id>(-2)).display_name, "Magician");
    // Equal addresses prove that the lookup returns the table's own entry and not an equal copy.
    EXPECT_EQ(&vessarine::character_class_for(character_class_id::rogue),
              &vessarine::character_classes().at(character_class_id::rogue))
        << "one table for the whole run";
}

TEST(classes, a_default_definition)
{
    const character_class c;
    EXPECT_EQ(c.id, character_class_id::magician);
    EXPECT_EQ(c.display_name, "");
    EXPECT_EQ(c.weapon_bone, "Weapon.R");
    EXPECT_EQ(c.offhand_bone, "Fist.L");
    EXPECT_EQ(c.scale, 1);
    EXPECT_EQ(c.starting_health, 100);
    EXPECT_FLOAT_EQ(c.run_speed, 4.5f);
    EXPECT_EQ(c.colour, glm::vec3(1, 1, 1));
    // Clips are held by position, so the order matters as much as the names. The seventh place is
    // empty by default and stays empty in the four built-in classes.
    EXPECT_EQ(c.clips,
              (std::array<std::string, 8>{"Idle", "Walk", "Run", "Death", "RecieveHit", "Spell1", "", "Stunned2"}));
    EXPECT_EQ(c.spell_count(), 0);

    // Taken by value on purpose. Clearing slot 2 leaves a hole and drops the count from 8 to 7, so
    // spell_count counts filled slots, not the length of the array; the shared entry must still
    // report 8.
    character_class copy = vessarine::character_class_for(character_class_id::priest);
    copy.spells[2].reset();
    EXPECT_EQ(copy.spell_count(), 7);
    EXPECT_EQ(vessarine::character_class_for(character_class_id::priest).spell_count(), 8) << "copies are their own";
}

TEST(classes, built_in_definitions)
{
    // Holds just what differs from class to class. What the classes share, such as the bones and
    // the scale, is asserted as constants in the loop below.
    struct class_case {
        character_class_id id;
        const char* display_name;
        const char* model_path;
        const char* weapon_node;
        const char* casting_clip;
        float health;
        float run_speed;
        glm::vec3 colour;
    };
    const class_case cases[] = {
        {character_class_id::magician,
         "Magician",
         "characters/Wizard.gltf",
         "Wizard_Staff",
         "Spell1",
         90,
         4.2f,
         {0.45f, 0.55f, 1.0f}},
        {character_class_id::rogue,
         "Rogue",
         "characters/Rogue.gltf",
         "Rogue_Dagger",
         "Dagger_Attack",
         110,
         5.4f,
         {0.55f, 0.85f, 0.45f}},
        {character_class_id::warrior,
         "Warrior",
         "characters/Warrior.gltf",
         "Warrior_Sword",
         "Sword_Attack",
         180,
         4.0f,
         {0.9f, 0.55f, 0.3f}},
        {character_class_id::priest,
         "Priest",
         "characters/Cleric.gltf",
         "Cleric_Staff",
         "Spell1",
         100,
         4.2f,
         {1.0f, 0.9f, 0.6f}},
    };
    ASSERT_EQ(vessarine::character_classes().size(), 4u);
    for (const class_case& c : cases) {
        const character_class& d = vessarine::character_class_for(c.id);
        SCOPED_TRACE(c.display_name);
        // A bad id falls back to the magician, so this check tells a real match from that fallback
        // for the other three classes.
        EXPECT_EQ(d.id, c.id);
        EXPECT_EQ(d.display_name, c.display_name);
        EXPECT_EQ(d.model_path, c.model_path);
        EXPECT_EQ(d.weapon_node, c.weapon_node);
        EXPECT_EQ(d.weapon_bone, "Weapon.R");
        EXPECT_EQ(d.offhand_bone, "Fist.L");
        EXPECT_FLOAT_EQ(d.scale, 0.62f);
        // Exact comparison works because these health values are whole numbers that a float holds
        // without rounding; the run speeds are not, hence the tolerant check after it.
        EXPECT_EQ(d.starting_health, c.health);
        EXPECT_FLOAT_EQ(d.run_speed, c.run_speed);
        // Colours are compared exactly, so a definition that computed its colour instead of
        // stating the same float literals could fail by a rounding step.
        EXPECT_EQ(d.colour, c.colour);
        EXPECT_EQ(
            d.clips,
            (std::array<std::string, 8>{"Idle", "Walk", "Run", "Death", "RecieveHit", c.casting_clip, "", "Stunned2"}));
        // Ties the enum to the array position: the casting clip sits at index 5, and its name
        // occurs nowhere else in the list, so a shifted enum value would return a different text.
        EXPECT_EQ(d.clip(class_clip::casting), c.casting_clip);
        EXPECT_EQ(d.spell_count(), 8);
    }
}

TEST(classes, the_thirty_two_spells)
{
    // Rows are filled by position, so the field order is part of the table's meaning. The five
    // numbers run power, cast time, cooldown, range, radius: the fireball's 34, 1.2, 4, 30, 0 is
    // 34 power after a 1.2 second cast. This differs from make_class_spell, which takes the
    // cooldown before the cast time.
    struct spell_case {
        const char* id;
        const char* name;
        spell_school school;
        spell_targeting targeting;
        spell_effect effect;
        float power, cast_time, cooldown, range, radius;
        const char* animation;
        glm::vec3 colour;
        // Rows that leave out the last two values still assert them: a plain damage spell must
        // carry might and 10 seconds. Mana Shield overrides both with ward and 15.
        status_kind status = status_kind::might;
        float status_seconds = 10;
    };
    using S = spell_school;
    using T = spell_targeting;
    using E = spell_effect;
    // Named once because several rows share each colour. A spell's colour need not follow its
    // school: Evasion is physical but green, and Thunder Clap is nature but bronze.
    const glm::vec3 violet{0.65f, 0.45f, 1.0f}, fire{1.0f, 0.45f, 0.15f}, frost{0.45f, 0.8f, 1.0f};
    const glm::vec3 steel{0.75f, 0.8f, 0.85f}, green{0.5f, 0.9f, 0.35f}, bronze{0.85f, 0.75f, 0.55f};
    const glm::vec3 gold{1.0f, 0.85f, 0.4f}, cream{1.0f, 0.92f, 0.65f}, purple{0.55f, 0.35f, 0.75f};
    // The position of a row within its class is the slot it is checked against, so swapping two
    // spells in the definitions fails here even if their contents are unchanged.
    const std::pair<character_class_id, std::array<spell_case, 8>> classes[] = {
        {character_class_id::magician,
         {{{"arcane_bolt", "Arcane Bolt", S::arcane, T::single_target, E::damage, 18, 0, 1.2f, 28, 0, "Spell1", violet},
           {"fireball", "Fireball", S::fire, T::single_target, E::damage, 34, 1.2f, 4, 30, 0, "Spell2", fire},
           {"meteor_storm", "Meteor Storm", S::fire, T::ground_area, E::damage, 55, 1.8f, 8, 32, 6.5f, "Spell2", fire},
           {"frost_nova", "Frost Nova", S::frost, T::ground_area, E::damage, 26, 0, 6, 22, 5, "Staff_Attack", frost},
           {"arcane_surge", "Arcane Surge", S::arcane, T::ground_area, E::damage, 40, 2.4f, 12, 28, 8, "Spell2",
            violet},
           {"ice_lance", "Ice Lance", S::frost, T::single_target, E::damage, 24, 0.6f, 3, 30, 0, "Spell1", frost},
           {"mana_shield", "Mana Shield", S::arcane, T::self, E::status, 60, 0, 20, 0, 0, "Spell1", violet,
            status_kind::ward, 15},
           {"cinder_burst", "Cinder Burst", S::fire, T::ground_area, E::damage, 30, 1.0f, 10, 26, 4, "Staff_Attack",
            fire}}}},
        {character_class_id::rogue,
         {{{"quick_shot", "Quick Shot", S::physical, T::single_target, E::damage, 15, 0, 0.9f, 32, 0, "Dagger_Attack",
            steel},
           {"aimed_shot", "Aimed Shot", S::physical, T::single_target, E::damage, 38, 1.5f, 5, 36, 0, "Dagger_Attack2",
            steel},
           {"arrow_volley", "Arrow Volley", S::physical, T::ground_area, E::damage, 28, 1.4f, 9, 30, 5.5f,
            "Dagger_Attack2", steel},
           {"backstab", "Backstab", S::physical, T::single_target, E::damage, 45, 0, 6, 3, 0, "Dagger_Attack", steel},
           {"poison_cloud", "Poison Cloud", S::nature, T::ground_area, E::damage, 22, 0.8f, 11, 24, 6, "Dagger_Attack2",
            green},
           {"fan_of_knives", "Fan of Knives", S::physical, T::ground_area, E::damage, 20, 0, 7, 0, 5, "Dagger_Attack",
            steel},
           {"evasion", "Evasion", S::physical, T::self, E::healing, 20, 0, 25, 0, 0, "Roll", green},
           {"shadowstrike", "Shadowstrike", S::shadow, T::single_target, E::damage, 52, 0.5f, 14, 6, 0,
            "Dagger_Attack2", green}}}},
        {character_class_id::warrior,
         {{{"cleave", "Cleave", S::physical, T::single_target, E::damage, 20, 0, 1.5f, 4, 0, "Sword_Attack", bronze},
           {"whirlwind", "Whirlwind", S::physical, T::ground_area, E::damage, 26, 0, 8, 0, 4.5f, "Sword_Attack2",
            bronze},
           {"shield_slam", "Shield Slam", S::physical, T::single_target, E::damage, 30, 0, 6, 4, 0, "Punch", bronze},
           {"thunder_clap", "Thunder Clap", S::nature, T::ground_area, E::damage, 24, 0.7f, 10, 8, 6, "Sword_Attack2",
            bronze},
           {"second_wind", "Second Wind", S::holy, T::self, E::healing, 55, 0, 30, 0, 0, "PickUp", gold},
           {"charge", "Charge", S::physical, T::single_target, E::damage, 18, 0, 12, 24, 0, "Run", bronze},
           {"execute", "Execute", S::physical, T::single_target, E::damage, 70, 1.0f, 16, 4, 0, "Sword_Attack", bronze},
           {"rallying_cry", "Rallying Cry", S::physical, T::ground_area, E::status, 0.25f, 0, 45, 0, 10,
            "Sword_Attack2", gold, status_kind::might, 15}}}},
        {character_class_id::priest,
         {{{"smite", "Smite", S::holy, T::single_target, E::damage, 16, 0, 1.2f, 28, 0, "Spell1", cream},
           {"heal", "Heal", S::holy, T::single_target, E::healing, 45, 1.6f, 2, 28, 0, "Spell1", cream},
           {"renew", "Renew", S::holy, T::single_target, E::status, 6, 0, 8, 28, 0, "Spell1", cream,
            status_kind::renewal, 12},
           {"circle_of_healing", "Circle of Healing", S::holy, T::ground_area, E::healing, 35, 0, 10, 24, 7, "Spell1",
            cream},
           {"holy_nova", "Holy Nova", S::holy, T::ground_area, E::damage, 22, 0, 9, 0, 6, "Staff_Attack", cream},
           {"shadow_word_pain", "Shadow Word: Pain", S::shadow, T::single_target, E::status, 7, 0, 5, 28, 0,
            "Staff_Attack", purple, status_kind::affliction, 12},
           {"mind_blast", "Mind Blast", S::shadow, T::single_target, E::damage, 42, 1.4f, 7, 26, 0, "Spell1", purple},
           {"dispel_magic", "Dispel Magic", S::holy, T::single_target, E::dispel, 2, 0, 8, 28, 0, "Spell1", cream}}}},
    };
    for (const auto& [class_id, spells] : classes) {
        const character_class& d = vessarine::character_class_for(class_id);
        for (std::size_t slot = 0; slot < 8; ++slot) {
            const spell_case& c = spells[slot];
            SCOPED_TRACE(c.id);
            // Stops the test on an empty slot, since dereferencing an empty optional on the next
            // line would be undefined behaviour.
            ASSERT_TRUE(d.spells[slot].has_value());
            const vessarine::spell& s = *d.spells[slot];
            EXPECT_EQ(s.id, c.id);
            EXPECT_EQ(s.name, c.name);
            EXPECT_EQ(s.school, c.school);
            EXPECT_EQ(s.targeting, c.targeting);
            EXPECT_EQ(s.effect, c.effect);
            EXPECT_FLOAT_EQ(s.power, c.power);
            EXPECT_FLOAT_EQ(s.cast_time, c.cast_time);
            EXPECT_FLOAT_EQ(s.cooldown, c.cooldown);
            EXPECT_FLOAT_EQ(s.range, c.range);
            EXPECT_FLOAT_EQ(s.radius, c.radius);
            EXPECT_EQ(s.animation, c.animation);
            EXPECT_EQ(s.colour, c.colour);
            EXPECT_EQ(s.status, c.status);
            EXPECT_FLOAT_EQ(s.status_seconds, c.status_seconds);
            // Every other field keeps the record's default in all thirty-two.
            EXPECT_EQ(s.strikes, 1);
            EXPECT_EQ(s.status_chance, 1);
            EXPECT_EQ(s.mana_cost, 0);
            EXPECT_EQ(s.animation_speed, 1);
            EXPECT_TRUE(s.fit_animation);
            EXPECT_EQ(s.animation_from, 0);
            EXPECT_EQ(s.animation_release, 0);
            EXPECT_TRUE(s.roots);
            EXPECT_FALSE(s.whole_body);
            EXPECT_EQ(s.weapon, "");
            // Five flags share one check, so a failure says that one of them is set but not which.
            EXPECT_FALSE(s.scales || s.share_of_their_health || s.players_only || s.needs_arrow || s.two_blades);
            EXPECT_EQ(s.only_below, 0);
            EXPECT_EQ(s.keeps, 0);
            // The search by id spans the four classes and must return this very entry. It also
            // keeps ids unique: if two slots shared one, a single lookup could not return both
            // addresses.
            EXPECT_EQ(vessarine::find_class_spell(c.id), &s);
        }
    }
    EXPECT_EQ(vessarine::find_class_spell("fireball"),
              &*vessarine::character_class_for(character_class_id::magician).spells[1]);
    EXPECT_EQ(vessarine::find_class_spell("Fireball"), nullptr) << "a display name is no id";
    EXPECT_EQ(vessarine::find_class_spell(""), nullptr);
}

TEST(classes, make_class_spell_keeps_the_record_defaults)
{
    // The five numbers are all different, so two swapped parameters cannot go unnoticed: 3 is
    // power, 4 cooldown, 5 cast time, 6 range and 7 radius.
    const vessarine::spell s = vessarine::make_class_spell("x", "X", spell_school::holy, spell_effect::dispel, "Cast",
                                                           3, 4, 5, 6, 7, {0.1f, 0.2f, 0.3f});
    // Targeting and status are not parameters, so a spell that needs others has to set them after
    // the call.
    EXPECT_EQ(s.targeting, spell_targeting::single_target);
    EXPECT_EQ(s.status, status_kind::might);
    EXPECT_EQ(s.status_seconds, 10);
    EXPECT_FLOAT_EQ(s.power, 3);
    EXPECT_FLOAT_EQ(s.cooldown, 4);
    EXPECT_FLOAT_EQ(s.cast_time, 5);
    EXPECT_FLOAT_EQ(s.range, 6);
    EXPECT_FLOAT_EQ(s.radius, 7);
    EXPECT_EQ(s.animation, "Cast");
}

} // namespace
