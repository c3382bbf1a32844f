/*
 * Exercises the base rules of a unit through a plain test unit: ids, factions, limits on health
 * and mana, damage, death and revival, and then the avatar of a remote player. The damage path
 * matters most: health falls, the hook runs, health is read again, and only then is death decided.
 * Being alive is kept apart from the health number, so raising health does not wake the dead;
 * revive does. One test starts the test program again as a child process, because ids come from a
 * process-wide counter.
 */
#include "game/world/remote_avatar.h"
#include "test_unit.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

// POSIX leaves it to the program to declare this variable itself.
extern char** environ;

namespace {

using vessarine::faction;
using vessarine::status_effect;
using vessarine::status_kind;
using vessarine::test::make_unit;
using vessarine::test::test_unit;

// Gives a target one effect, so that a test can see whether dying or reviving empties the list.
void add_curse(vessarine::unit& target)
{
    status_effect curse;
    curse.kind = status_kind::frailty;
    curse.power = 0.5f;
    curse.seconds_left = 5;
    curse.id = "curse";
    target.effects().add(curse);
}

TEST(units, ids_count_from_one_in_each_process)
{
    // Only the child finds this variable set. It checks its first two ids and returns here, which
    // also keeps it from starting a further child.
    if (std::getenv("VESSARINE_UNIT_ID_PROBE")) {
        test_unit first(faction::humans, 10);
        test_unit second(faction::humans, 10);
        EXPECT_EQ(first.id(), 1u);
        EXPECT_EQ(second.id(), 2u);
        return;
    }
    // The counter is process-wide, so the first ids are looked at in a fresh process.
    std::string filter = "--gtest_filter=units.ids_count_from_one_in_each_process";
    // On Linux this path leads to the running program itself, and the filter limits the child to
    // this one test, so no other test uses up ids first.
    char* argv[] = {const_cast<char*>("/proc/self/exe"), filter.data(), nullptr};
    std::vector<char*> env;
    for (char** entry = environ; *entry; ++entry)
        env.push_back(*entry);
    // Kept in a named string because the environment array holds only a pointer to its characters,
    // which must stay valid until the spawn.
    std::string probe = "VESSARINE_UNIT_ID_PROBE=1";
    env.push_back(probe.data());
    // The spawn call finds the end of the array by this null entry.
    env.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, env.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code has a meaning only if the child ended normally and not by a signal. A failed
    // check in the child makes it non-zero.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // Back in the parent other tests may have created units already, so only the step between two
    // ids can be checked, not their values.
    test_unit a(faction::humans, 10);
    test_unit b(faction::humans, 10);
    EXPECT_NE(a.id(), 0u);
    EXPECT_EQ(b.id(), a.id() + 1);
}

TEST(units, factions)
{
    faction side = faction::smorcs;
    EXPECT_FALSE(vessarine::parse_faction("Humans", side));
    EXPECT_FALSE(vessarine::parse_faction("", side));
    EXPECT_EQ(side, faction::smorcs) << "a failed parse leaves the output alone";
    const struct {
        const char* text;
        faction side;
        bool people;
    } cases[] = {
        {"humans", faction::humans, true}, {"smorcs", faction::smorcs, true}, {"monsters", faction::monsters, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(vessarine::parse_faction(c.text, side)) << c.text;
        EXPECT_EQ(side, c.side);
        EXPECT_STREQ(vessarine::faction_name(c.side), c.text);
        EXPECT_EQ(vessarine::is_people(c.side), c.people);
    }
    // A value without a name falls back to the answers for monsters.
    EXPECT_STREQ(vessarine::faction_name(static_cast<faction>(7)), "monsters");
    EXPECT_FALSE(vessarine::is_people(static_cast<faction>(7)));
}

TEST(units, construction_and_setters_clamp)
{
    // A maximum below 1 is raised to 1, and health starts at that raised value.
    test_unit tiny(faction::monsters, 0.25f);
    EXPECT_FLOAT_EQ(tiny.max_health(), 1);
    EXPECT_FLOAT_EQ(tiny.health(), 1);
    EXPECT_FLOAT_EQ(tiny.mana(), 100);
    EXPECT_FLOAT_EQ(tiny.attack(), 1);
    EXPECT_FLOAT_EQ(tiny.defence(), 0);

    test_unit u(faction::humans, 100);
    u.set_attack(0.5f);
    u.set_defence(-3);
    EXPECT_FLOAT_EQ(u.attack(), 1);
    EXPECT_FLOAT_EQ(u.defence(), 0);
    u.set_max_health(40);
    EXPECT_FLOAT_EQ(u.health(), 40) << "health follows the maximum down";
    // The maximum stops at 1 and health follows it to 1, not to zero or below.
    u.set_max_health(-2);
    EXPECT_FLOAT_EQ(u.max_health(), 1);
    EXPECT_TRUE(u.is_alive()) << "lowering the maximum never kills";

    EXPECT_TRUE(u.spend_mana(0));
    EXPECT_FLOAT_EQ(u.mana(), 100);
    // A cost above the store is refused as a whole: the next spend of 30 still starts from 100 and
    // leaves 70. Restoring 50 then returns 30, the part that fitted.
    EXPECT_FALSE(u.spend_mana(100.5f));
    EXPECT_TRUE(u.spend_mana(30));
    EXPECT_FLOAT_EQ(u.mana(), 70);
    EXPECT_TRUE(u.has_mana(70));
    EXPECT_FALSE(u.has_mana(71));
    EXPECT_FLOAT_EQ(u.restore_mana(50), 30);
    EXPECT_FLOAT_EQ(u.restore_mana(-1), 0);
    u.set_mana(-4);
    EXPECT_FLOAT_EQ(u.mana(), 0);
    // The maximum is lowered first, so the 80 that follows is cut to 50.
    u.set_max_mana(50);
    u.set_mana(80);
    EXPECT_FLOAT_EQ(u.mana(), 50);
    EXPECT_FLOAT_EQ(u.mana_fraction(), 1);
}

TEST(units, damage_kills_once_and_the_dead_take_nothing)
{
    test_unit u(faction::humans, 20);
    add_curse(u);
    EXPECT_FLOAT_EQ(u.take_damage(0), 0);
    EXPECT_FLOAT_EQ(u.take_damage(-5), 0);
    EXPECT_TRUE(u.damaged.empty()) << "no hook for nothing";

    // The result and the hook both get the health really lost, 20, and not the 30 asked for.
    EXPECT_FLOAT_EQ(u.take_damage(30), 20);
    ASSERT_EQ(u.damaged.size(), 1u);
    EXPECT_FLOAT_EQ(u.damaged[0], 20);
    EXPECT_EQ(u.deaths, 1);
    EXPECT_FALSE(u.is_alive());
    EXPECT_TRUE(u.effects().empty()) << "dying clears the effects";

    EXPECT_FLOAT_EQ(u.take_damage(5), 0);
    EXPECT_FLOAT_EQ(u.heal(5), 0);
    EXPECT_EQ(u.damaged.size(), 1u);
    EXPECT_TRUE(u.healed.empty());
    EXPECT_EQ(u.deaths, 1);

    // The number is stored, cut to the maximum of 20, but the unit stays dead and no second death
    // is counted.
    u.set_health(50);
    EXPECT_FALSE(u.is_alive()) << "only revive brings a unit back";
    EXPECT_FLOAT_EQ(u.health(), 20) << "kept within the maximum";
    EXPECT_EQ(u.deaths, 1);
}

TEST(units, the_damage_hook_has_the_last_word_on_death)
{
    test_unit saved(faction::humans, 20);
    // The hook runs when health has reached 0 but before death is settled, so setting 5 here saves
    // the unit. The result is still the 20 that were lost.
    saved.on_damaged_do = [&saved] { saved.set_health(5); };
    EXPECT_FLOAT_EQ(saved.take_damage(50), 20);
    EXPECT_TRUE(saved.is_alive()) << "health is read again after the hook";
    EXPECT_FLOAT_EQ(saved.health(), 5);

    test_unit felled(faction::humans, 20);
    // The hit leaves 15, then the hook kills through set_health. Back in take_damage health reads
    // 0 again, and that must not count as a second death.
    felled.on_damaged_do = [&felled] { felled.set_health(0); };
    felled.take_damage(5);
    EXPECT_FALSE(felled.is_alive());
    EXPECT_EQ(felled.deaths, 1) << "a unit dies once, even when the hook killed it";
}

TEST(units, healing_and_set_health)
{
    test_unit u(faction::humans, 100);
    EXPECT_FLOAT_EQ(u.heal(10), 0);
    ASSERT_EQ(u.healed.size(), 1u);
    EXPECT_FLOAT_EQ(u.healed[0], 0) << "the hook hears a heal of a full unit";
    u.take_damage(30);
    EXPECT_FLOAT_EQ(u.heal(50), 30);
    EXPECT_FLOAT_EQ(u.health_fraction(), 1);

    u.set_health(0);
    EXPECT_FALSE(u.is_alive());
    test_unit v(faction::humans, 100);
    v.set_health(-1);
    EXPECT_FALSE(v.is_alive());
    EXPECT_FLOAT_EQ(v.health(), 0);
    EXPECT_EQ(v.deaths, 1);
    v.set_health(-1);
    EXPECT_EQ(v.deaths, 1);
    v.set_health(50);
    EXPECT_FALSE(v.is_alive());
    EXPECT_FLOAT_EQ(v.health(), 50);
}

TEST(units, revive)
{
    // With a maximum of 80, half gives 40, 1.5 is held to the full 80, and both 0 and 0.001 (0.08
    // health) are raised to 1.
    const struct {
        float fraction;
        float health;
    } cases[] = {{0, 1}, {1.5f, 80}, {0.5f, 40}, {0.001f, 1}};
    for (const auto& c : cases) {
        test_unit u(faction::smorcs, 80);
        u.set_health(0);
        // Added after the death, since dying would have cleared it. The empty list below is
        // therefore the work of revive.
        add_curse(u);
        u.revive(c.fraction);
        EXPECT_TRUE(u.is_alive()) << c.fraction;
        EXPECT_FLOAT_EQ(u.health(), c.health) << c.fraction;
        EXPECT_TRUE(u.effects().empty()) << c.fraction;
    }
}

TEST(units, remote_avatars)
{
    auto avatar = std::make_shared<vessarine::remote_avatar>(42, "Ysolde", faction::smorcs, 200);
    EXPECT_EQ(avatar->player_id(), 42u);
    EXPECT_EQ(avatar->name(), "Ysolde");
    EXPECT_EQ(avatar->level(), 1);
    EXPECT_EQ(avatar->position(), glm::vec3(0.0f));
    for (int level : {0, -3}) {
        avatar->set_level(level);
        EXPECT_EQ(avatar->level(), 1) << level;
    }
    avatar->set_level(17);
    EXPECT_EQ(avatar->level(), 17);

    // Called through the base type, so the avatar's own overrides must answer. walk_to puts it at
    // the target at once, with no steps in between.
    vessarine::unit& as_unit = *avatar;
    as_unit.place({1, 2, 3});
    EXPECT_EQ(avatar->position(), glm::vec3(1, 2, 3));
    as_unit.walk_to({-4, 0, 9.5f});
    EXPECT_EQ(avatar->position(), glm::vec3(-4, 0, 9.5f));
    EXPECT_EQ(as_unit.aim_point(), glm::vec3(-4, 0.6f, 9.5f));
    EXPECT_EQ(as_unit.overhead_point(), glm::vec3(-4, 2, 9.5f));
    EXPECT_FLOAT_EQ(as_unit.radius(), 0.6f);
    EXPECT_FALSE(as_unit.is_gone());

    std::shared_ptr<vessarine::unit> held = avatar;
    const auto viewed = vessarine::as_remote_avatar(held);
    EXPECT_EQ(viewed.get(), avatar.get());
    // The three owners are avatar, held and viewed.
    EXPECT_EQ(held.use_count(), 3) << "the view shares ownership";
    // A unit of another type and a null pointer both give an empty result.
    EXPECT_FALSE(vessarine::as_remote_avatar(make_unit(faction::monsters)));
    EXPECT_FALSE(vessarine::as_remote_avatar(nullptr));
}

} // namespace
