// The world-event handler in a real GL context (its beams, meshes and flights are
// uploaded), with the fight sounds on a recording audio player: the console lines of
// hits, deaths and loot; the chests that drops in the world lie in; the flashes and
// the camera kick of heavy blows; projectiles and the skill visual; area spells that
// fall from the sky; the lasting looks that follow their casters; and the hit
// flashes' own timing.
#include "engine/gpu/mesh_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/scene_3d.h"
#include "engine/console.h"
#include "game/effects/area_strikes.h"
#include "game/effects/effect_manager.h"
#include "game/effects/fight_sounds.h"
#include "game/effects/flights.h"
#include "game/effects/spell_particles.h"
#include "game/effects/world_event_handlers.h"
#include "game/items/bag.h"
#include "game/items/chest_field.h"
#include "game/world/player.h"
#include "game/world/remote_avatar.h"
#include "game/world/skills.h"
#include "game/world/world_event.h"
#include "game/world/world_units.h"
#include "tests/game/world/test_unit.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test.h"
#include "tests/support/humanoid_gltf.h"
#include "tests/support/paths.h"
#include "tests/support/recording_audio.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace {

using glm::vec3;
using vessarine::faction;
using vessarine::world_event;
using vessarine::world_event_kind;
using vessarine::test::make_unit;

// The three melee skills have the same spell fields, yet the heavy-blow test expects flashes of
// 1.0, 0.3 and 0.1 from them, so their ids matter as much as their fields. Two numbers come back
// in the tests: meteor's lands_after is the delay of its queued sound, and status_seconds is how
// long the look of undying_rage lasts.
constexpr const char* event_skills = R"({
  "skills": [
    {"id": "execute", "spell": {"school": "physical", "range": 3}},
    {"id": "shield_bash", "spell": {"school": "physical", "range": 3}},
    {"id": "stab", "spell": {"school": "physical", "range": 3}},
    {"id": "firebolt", "spell": {"school": "fire", "range": 30}},
    {"id": "shot", "spell": {"school": "physical", "needs_arrow": true, "range": 30}},
    {"id": "critical_strike", "spell": {"school": "physical", "needs_arrow": true, "range": 30}},
    {"id": "flash_heal", "spell": {"school": "holy", "effect": "healing", "range": 30}},
    {"id": "meteor", "spell": {"school": "fire", "targeting": "ground_area", "radius": 4, "lands_after": 1.2}},
    {"id": "whirlwind", "spell": {"school": "physical", "targeting": "ground_area", "radius": 3}},
    {"id": "undying_rage", "spell": {"school": "physical", "targeting": "self", "effect": "status",
                                     "status": "might", "status_seconds": 6}}
  ],
  "schools": []
})";

// Holds one of each part the handler works on, wired as in play but with a recording audio player
// and a temporary asset folder. Several parts are built from others: strikes from units, effects,
// particles and flying, and the handler from nearly all of them. A test that swaps one part must
// rebuild the parts built from it, as the self-heal test does.
class gl_world_event_handlers : public zorl::test::gl_test {
protected:
    // The order matters. The base class sets up the GL context before anything that uploads is
    // made, the asset files are written before the objects that are given their folder, and the
    // handler comes last because it is built from the rest.
    void SetUp() override
    {
        gl_test::SetUp();
        vessarine::read_skills(event_skills);
        // The two keys are what the tests listen for: fire.release is the one sound a firebolt
        // plays at once, and meteor.land is the one left waiting. The wave files named here are
        // never written, as the recording player needs no real audio.
        dir.write("sounds/sounds.json", R"({"sounds": {
            "meteor.land": {"files": ["boom.wav"]},
            "fire.release": {"files": ["whoosh.wav"]}
        }})");
        sounds = std::make_unique<vessarine::fight_sounds>(audio, dir.path().string());
        scene = std::make_shared<zorl::scene_3d>();
        // The crate is stored under the name chest_field looks for, so a drop can place a real
        // model without the game's own assets.
        dir.write(vessarine::chest_field::model_name, zorl::test::crate_gltf().glb());
        chests.emplace(scene, dir.path().string());
        effects = std::make_unique<vessarine::effect_manager>(scene);
        particles = std::make_unique<vessarine::spell_particles>(scene);
        flying = std::make_unique<vessarine::flights>(scene, particles.get());
        strikes = std::make_unique<vessarine::area_strikes>(units, *effects, *particles, *flying);
        // The lookup reads the map at the moment of the call, so monsters added after this line
        // are found too. It uses find, since operator[] would add an empty entry for every unit
        // asked about. A unit that has no entry, such as the goblin made straight from make_unit,
        // gives null and so gets no flash.
        flashes = std::make_unique<vessarine::hit_flashes>(
            [this](const std::shared_ptr<vessarine::unit>& u) -> std::shared_ptr<zorl::render_object_3d> {
                const auto it = models.find(u.get());
                return it == models.end() ? nullptr : it->second;
            });
        user = std::make_shared<vessarine::player>(vessarine::character_class_id::warrior, nullptr, faction::humans,
                                                   nullptr);
        // The player stands at the origin, so a target's coordinates are also its distance and
        // direction from him: the tests' 2 m and 12 m are read off that way.
        user->place(vec3(0.0f));
        units.add(user);
        // The callback answers 0, which stands for a player the server has given no unit id; that
        // is why his lasting look is later found under key 1. Chests go in as a plain pointer,
        // taken out of the optional, because tests without drops pass null there.
        handler = std::make_unique<vessarine::world_event_handler>(vessarine::world_event_parts{units,
                                                                                                *sounds,
                                                                                                user,
                                                                                                [] { return 0u; },
                                                                                                *particles,
                                                                                                {},
                                                                                                *strikes,
                                                                                                *effects,
                                                                                                *flashes,
                                                                                                *flying,
                                                                                                &*chests,
                                                                                                &pack});
    }
    // Everything that may own GL objects has to go while the context still lives; left to the
    // member destructors it would go after the base TearDown. The handler is dropped first, then
    // the parts built from others, then those others: flying, for one, holds a raw pointer to
    // particles. The skill table is shared by the whole process, so it is read anew for whichever
    // test runs next.
    void TearDown() override
    {
        handler.reset();
        flashes.reset();
        strikes.reset();
        flying.reset();
        particles.reset();
        effects.reset();
        chests.reset();
        models.clear();
        scene.reset();
        vessarine::read_skills("");
        gl_test::TearDown();
    }

    // A monster-side unit with a model of its own that the flashes can warm.
    std::shared_ptr<vessarine::test::test_unit> monster_at(vec3 at)
    {
        auto u = make_unit(faction::monsters, at);
        units.add(u);
        auto model = std::make_shared<zorl::mesh_instance_3d>(nullptr);
        // Three different colour components, and a strength and tint unlike each other, let the
        // flash test tell whether each value was given back or mixed up with another.
        model->set_sheen(vec3(0.1f, 0.2f, 0.3f), 0.05f, 0.1f);
        // The key is the bare address, so it keeps no unit alive; the world's unit list is handed
        // the shared pointer just above.
        models[u.get()] = model;
        return u;
    }

    // Area spells are cast with subject 0, meaning no target, and give a point and a radius
    // instead. Casts at a unit leave both at zero, and the handler finds the places through the
    // source and subject ids.
    world_event cast(const std::string& spell, std::uint32_t source, std::uint32_t subject, vec3 at = vec3(0.0f),
                     float radius = 0.0f) const
    {
        world_event e;
        e.kind = world_event_kind::cast_finished;
        e.spell = spell;
        e.source = source;
        e.subject = subject;
        e.position = at;
        e.radius = radius;
        return e;
    }

    // Counts what is live now, so the meteor test can call it before and after the landing and
    // compare. The comparison adds 1 for a match and 0 otherwise.
    std::size_t count_kind(vessarine::effect_kind kind) const
    {
        std::size_t n = 0;
        for (const auto& e : effects->effects)
            n += e.kind == kind;
        return n;
    }

    zorl::test::temp_dir dir;
    zorl::test::recording_audio audio;
    std::unique_ptr<vessarine::fight_sounds> sounds;
    vessarine::world_units units;
    vessarine::bag pack;
    std::shared_ptr<vessarine::player> user;
    // This map is meant to hold the last owning reference to each model. The flashes keep a weak
    // one, so clearing the map is how a test makes a model vanish in the middle of its flash.
    std::map<const vessarine::unit*, std::shared_ptr<zorl::mesh_instance_3d>> models;
    std::shared_ptr<zorl::scene_3d> scene;
    // An optional, because the field needs the scene and the model file, and neither exists before
    // SetUp has run.
    std::optional<vessarine::chest_field> chests;
    std::unique_ptr<vessarine::effect_manager> effects;
    std::unique_ptr<vessarine::spell_particles> particles;
    std::unique_ptr<vessarine::flights> flying;
    std::unique_ptr<vessarine::area_strikes> strikes;
    std::unique_ptr<vessarine::hit_flashes> flashes;
    std::unique_ptr<vessarine::world_event_handler> handler;
};

TEST_F(gl_world_event_handlers, hits_on_the_player_and_deaths_write_plain_console_lines)
{
    auto rat = monster_at(vec3(3.0f, 0.0f, 0.0f));
    // An empty line means the event must print nothing at all.
    struct row {
        world_event_kind kind;
        std::uint32_t subject;
        float amount;
        std::string line;
    };
    // The amount is cut, not rounded: 17.9 prints as 17. Damage to anyone but the player stays
    // silent, as does healing, and a death with an id no unit has (9999) is passed over without a
    // line.
    const row rows[] = {
        {world_event_kind::damaged, user->id(), 17.9f,
         zorl::console_format(zorl::console_colour::yellow, {"hit for", "17"})},
        {world_event_kind::damaged, rat->id(), 30.0f, ""},
        {world_event_kind::died, rat->id(), 0.0f, zorl::console_format(zorl::console_colour::green, {"test", "died"})},
        {world_event_kind::died, 9999, 0.0f, ""},
        {world_event_kind::healed, user->id(), 5.0f, ""},
    };
    for (const row& r : rows) {
        world_event e;
        e.kind = r.kind;
        e.subject = r.subject;
        e.amount = r.amount;
        // A fresh capture for each row, so a stray line from one event cannot be taken for the
        // output of the next.
        zorl::test::console_capture capture;
        (*handler)(e);
        EXPECT_EQ(capture.text(), r.line) << vessarine::world_event_kind_name(r.kind);
    }
}

TEST_F(gl_world_event_handlers, loot_goes_into_the_bag_and_what_does_not_fit_is_left_behind)
{
    // Leaves exactly three free slots, and the rest of the test depends on it, hence the assert.
    // Each potion takes a slot of its own here, so of five, three go in and two stay behind, which
    // is what both console lines and the bag's count must say.
    ASSERT_EQ(pack.add("stone", vessarine::bag::slot_count - 3), std::int32_t(vessarine::bag::slot_count - 3));
    world_event taken;
    taken.kind = world_event_kind::item_taken;
    taken.source = user->id();
    taken.item = "potion";
    taken.count = 5;
    {
        zorl::test::console_capture capture;
        (*handler)(taken);
        EXPECT_EQ(capture.text(),
                  zorl::console_format(zorl::console_colour::green, {"picked up", "3", "x", "potion"}) +
                      zorl::console_format(zorl::console_colour::red, {"bag is full --", "2", "left behind"}));
    }
    EXPECT_EQ(pack.count_any_level("potion"), 3);
    // The flag is set even though part of the stack was left. The test clears it by hand before
    // each further event, so that every check speaks of the latest pickup alone.
    EXPECT_TRUE(handler->loot_taken);

    // Coins alone still set the flag; another unit's pickup changes nothing here.
    handler->loot_taken = false;
    // With no item named, the handler must print the coin line by itself, without a "picked up"
    // line for an empty stack.
    world_event coins;
    coins.kind = world_event_kind::item_taken;
    coins.source = user->id();
    coins.coins = 12;
    {
        zorl::test::console_capture capture;
        (*handler)(coins);
        EXPECT_EQ(capture.text(), zorl::console_format(zorl::console_colour::green, {"found", "12", "coins"}));
    }
    EXPECT_TRUE(handler->loot_taken);
    EXPECT_EQ(pack.coins(), 12);
    handler->loot_taken = false;
    coins.source = user->id() + 1000;
    (*handler)(coins);
    EXPECT_FALSE(handler->loot_taken);
}

TEST_F(gl_world_event_handlers, a_drop_in_the_world_lies_in_a_chest_with_its_stack_and_its_coins)
{
    struct row {
        const char* what;
        const char* item;
        std::int32_t count;
        std::int64_t coins;
        std::size_t stacks; // in the chest; none placed when it would hold nothing
        bool placed;
    };
    // Coins or a stack are each enough for a chest. The third row names an item but counts none of
    // it, so the chest must hold 7 coins and no stack, rather than a stack of zero potions.
    const row rows[] = {
        {"a stack and coins", "potion", 2, 15, 1, true},
        {"coins alone", "", 0, 40, 0, true},
        {"an empty stack with coins", "potion", 0, 7, 0, true},
        {"nothing at all", "", 0, 0, 0, false},
    };
    for (const row& r : rows) {
        chests->clear();
        world_event drop;
        drop.kind = world_event_kind::item_dropped;
        drop.position = vec3(4.0f, 0.0f, -2.0f);
        drop.item = r.item;
        drop.count = r.count;
        drop.coins = r.coins;
        (*handler)(drop);
        // Fatal on a mismatch, because the next lines take the front of the list, which is
        // undefined when the list is empty.
        ASSERT_EQ(chests->count(), r.placed ? 1u : 0u) << r.what;
        if (!r.placed)
            continue;
        const vessarine::chest& placed = *chests->chests().front();
        EXPECT_EQ(placed.position(), drop.position) << r.what;
        EXPECT_EQ(placed.contents().coins, r.coins) << r.what;
        ASSERT_EQ(placed.contents().items.size(), r.stacks) << r.what;
        if (r.stacks > 0) {
            EXPECT_EQ(placed.contents().items[0].id, r.item) << r.what;
            EXPECT_EQ(placed.contents().items[0].count, r.count) << r.what;
        }
    }
}

TEST_F(gl_world_event_handlers, heavy_blows_flash_the_target_and_the_players_kick_the_camera)
{
    auto goblin = make_unit(faction::smorcs, vec3(0.0f, 0.0f, -2.0f));
    units.add(goblin);
    struct row {
        const char* spell;
        bool by_player;
        float flash; // 0: none
        float kick;  // 0: none
    };
    // Read together, the rows separate two rules. The flash depends on the blow and is the same
    // whoever strikes: 1.0 for execute from either caster. The kick needs the player as the caster
    // and a blow heavy enough: shield_bash gives 0.08, while stab flashes at 0.1 but leaves the
    // camera still. Firebolt is no such blow and does neither.
    const row rows[] = {
        {"execute", true, 1.0f, 0.15f}, {"shield_bash", true, 0.3f, 0.08f}, {"stab", true, 0.1f, 0.0f},
        {"execute", false, 1.0f, 0.0f}, {"shield_bash", false, 0.3f, 0.0f}, {"firebolt", true, 0.0f, 0.0f},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.spell) + (r.by_player ? " by the player" : " by another"));
        // Flashes and kick would carry over from the row before, so both objects are made again.
        // The handler has to follow the flashes, since the old one was built on the object just
        // replaced.
        flashes = std::make_unique<vessarine::hit_flashes>(
            [this](const std::shared_ptr<vessarine::unit>& u) -> std::shared_ptr<zorl::render_object_3d> {
                const auto it = models.find(u.get());
                return it == models.end() ? nullptr : it->second;
            });
        handler = std::make_unique<vessarine::world_event_handler>(vessarine::world_event_parts{
            units, *sounds, user, {}, *particles, {}, *strikes, *effects, *flashes, *flying, nullptr, &pack});
        auto target = monster_at(vec3(2.0f, 0.0f, 0.0f)); // 2 m east of both casters
        (*handler)(cast(r.spell, r.by_player ? user->id() : goblin->id(), target->id()));
        if (r.flash > 0.0f) {
            ASSERT_EQ(flashes->flashing().size(), 1u);
            EXPECT_FLOAT_EQ(flashes->flashing()[0].strength, r.flash);
        } else {
            EXPECT_TRUE(flashes->flashing().empty());
        }
        if (r.kick > 0.0f) {
            ASSERT_TRUE(handler->kick.has_value());
            EXPECT_NEAR(handler->kick->strength, r.kick, 1e-6f);
            EXPECT_FLOAT_EQ(handler->kick->seconds, 0.18f);
            // From the player at the origin to a target at x = 2 the unit direction is (1, 0, 0),
            // so the kick points from the striker to the struck.
            EXPECT_NEAR(handler->kick->direction.x, 1.0f, 1e-6f);
        } else {
            EXPECT_FALSE(handler->kick.has_value());
        }
    }
}

TEST_F(gl_world_event_handlers, bolts_fly_from_afar_and_arrows_flash_on_arrival)
{
    auto near = monster_at(vec3(0.0f, 0.0f, 2.0f));
    auto far = monster_at(vec3(0.0f, 0.0f, 12.0f));
    (*handler)(cast("firebolt", user->id(), near->id()));
    EXPECT_EQ(flying->count(), 0u) << "from 2 m the visual plays at once";
    // Either a beam or an emitter will do; the point is that something showed at once although
    // nothing flew.
    EXPECT_FALSE(effects->effects.empty() && particles->entries().empty());
    ASSERT_EQ(audio.played.size(), 1u) << "the release sound";

    (*handler)(cast("firebolt", user->id(), far->id()));
    EXPECT_EQ(flying->count(), 1u);

    (*handler)(cast("critical_strike", user->id(), far->id()));
    (*handler)(cast("shot", user->id(), near->id())); // 2 m: no flight, and so no arrival flash
    // Two in the air: the firebolt and the critical strike, both at the far target. The shot at
    // the near one added none.
    EXPECT_EQ(flying->count(), 2u);
    // At most 100 steps of 0.05 s, which is 5 s of flight. The bound keeps a projectile that never
    // arrives from hanging the test; the count after the loop then fails instead.
    for (int i = 0; i < 100 && flying->count() > 0; ++i)
        flying->update(0.05f);
    EXPECT_EQ(flying->count(), 0u);
    // Both flights have landed by now, yet there is one flash: the arrow's, on the far target. The
    // firebolt's arrival leaves none.
    ASSERT_EQ(flashes->flashing().size(), 1u);
    EXPECT_FLOAT_EQ(flashes->flashing()[0].strength, 0.7f);
    EXPECT_EQ(flashes->flashing()[0].model.lock(), models[far.get()]);
}

TEST_F(gl_world_event_handlers, a_self_heal_strikes_from_above_and_a_self_bolt_falls_back)
{
    user->place(vec3(4.0f, 0.0f, 4.0f));
    (*handler)(cast("flash_heal", user->id(), user->id()));
    ASSERT_FALSE(effects->effects.empty());
    const auto beam = std::dynamic_pointer_cast<zorl::mesh_instance_3d>(effects->effects[0].object);
    ASSERT_TRUE(beam && beam->mesh());
    // Starts below any real vertex, so the first one replaces it. The caster stands at height 0,
    // so the highest vertex is directly the height above him.
    float top = -1e9f;
    for (const auto& v : beam->mesh()->vertices())
        top = std::max(top, v.position.y);
    EXPECT_NEAR(top, 26.0f, 0.6f) << "the beam comes from 26 m above the caster";
    EXPECT_EQ(effects->effects[0].kind, vessarine::effect_kind::curve);

    // A clean effect list is needed to show that the bolt adds nothing to it. Strikes were built
    // on the old manager and the handler on both, so they are replaced in that order. Particles
    // stay as they are, which is why the emitters are counted before the cast and compared after
    // it.
    effects = std::make_unique<vessarine::effect_manager>(scene);
    strikes = std::make_unique<vessarine::area_strikes>(units, *effects, *particles, *flying);
    handler = std::make_unique<vessarine::world_event_handler>(vessarine::world_event_parts{
        units, *sounds, user, {}, *particles, {}, *strikes, *effects, *flashes, *flying, nullptr, &pack});
    const std::size_t emitters = particles->entries().size();
    (*handler)(cast("firebolt", user->id(), user->id()));
    EXPECT_TRUE(effects->effects.empty()) << "no targeted visual";
    EXPECT_EQ(flying->count(), 0u);
    EXPECT_GT(particles->entries().size(), emitters) << "the spell's look spawned at the caster";
}

TEST_F(gl_world_event_handlers, an_area_spell_that_lands_later_falls_and_queues_its_sound)
{
    (*handler)(cast("meteor", user->id(), 0, vec3(6.0f, 0.0f, 0.0f), 4.0f));
    ASSERT_EQ(sounds->waiting().size(), 1u);
    EXPECT_EQ(sounds->waiting()[0].key, "meteor.land");
    EXPECT_FLOAT_EQ(sounds->waiting()[0].delay, 1.2f);
    EXPECT_EQ(flying->count(), 1u) << "a projectile falls";
    EXPECT_EQ(count_kind(vessarine::effect_kind::widen) + count_kind(vessarine::effect_kind::glow), 0u)
        << "no ground light before it lands";
    // Up to 3 s, well beyond the 1.2 s fall, so a slow landing is not mistaken for a missing one.
    for (int i = 0; i < 60 && flying->count() > 0; ++i)
        flying->update(0.05f);
    EXPECT_EQ(flying->count(), 0u);
    EXPECT_GT(count_kind(vessarine::effect_kind::widen) + count_kind(vessarine::effect_kind::glow), 0u)
        << "the explosion lights the ground";
}

TEST_F(gl_world_event_handlers, a_whirlwind_spins_about_its_caster_with_a_half_bright_flash)
{
    // The caster stands 10 m from the position the event carries. Arcs placed about the event's
    // point instead of the caster would fail the distance check below.
    auto warrior = make_unit(faction::smorcs, vec3(10.0f, 0.0f, 0.0f));
    units.add(warrior);
    (*handler)(cast("whirlwind", warrior->id(), 0, vec3(0.0f), 3.0f));
    EXPECT_EQ(count_kind(vessarine::effect_kind::widen), 1u) << "the flash";
    EXPECT_EQ(count_kind(vessarine::effect_kind::glow), 0u) << "no disc";
    std::size_t arcs = 0;
    for (const auto& e : effects->effects) {
        if (e.kind != vessarine::effect_kind::sweep)
            continue;
        ++arcs;
        // The fourth column of the matrix is its translation. Using the arc's own height in the
        // point it is measured from leaves just the distance over the ground.
        const vec3 at(e.base_matrix[3]);
        EXPECT_LT(glm::length(at - vec3(10.0f, at.y, 0.0f)), 4.0f) << "about the caster";
    }
    EXPECT_GT(arcs, 0u);
}

TEST_F(gl_world_event_handlers, lasting_looks_follow_their_casters)
{
    // 77 is the friend's id on the server, while id() is his unit id in this world. Events name
    // him by the second, his look is keyed by the first, and the test fails if the two are
    // confused.
    auto avatar = std::make_shared<vessarine::remote_avatar>(77, "friend", faction::humans, 100.0f);
    avatar->set_position(vec3(5.0f, 0.0f, 0.0f));
    units.add(avatar);
    (*handler)(cast("undying_rage", avatar->id(), avatar->id()));
    (*handler)(cast("undying_rage", user->id(), user->id()));
    // Gives a pointer into the live list, or null if no such look exists. It is called again after
    // each move so that the check reads the present entry.
    const auto look_of = [&](int key) -> const vessarine::spell_particles::entry* {
        for (const auto& entry : particles->entries())
            if (entry.name == "undying_rage" && entry.place_key == key)
                return &entry;
        return nullptr;
    };
    // The keys play follows each frame: the player's own (1 while the server has given
    // no unit id), and every other player's id on the server.
    const auto* friends = look_of(77);
    const auto* own = look_of(1);
    ASSERT_TRUE(friends && own);
    EXPECT_FLOAT_EQ(friends->duration, 6.0f) << "a status lasts its status time";
    // The look floats this far above the ground point of its caster, and the height must survive
    // every move: following to (8, 0, 2) gives (8, rise, 2).
    const float rise = friends->look.height;
    EXPECT_EQ(friends->from, vec3(5.0f, rise, 0.0f)) << "placed on the caster";

    particles->follow(77, vec3(8.0f, 0.0f, 2.0f), vec3(8.0f, 1.0f, 2.0f));
    particles->follow(1, vec3(-3.0f, 0.0f, 0.0f), vec3(-3.0f, 1.0f, 0.0f));
    EXPECT_EQ(look_of(77)->from, vec3(8.0f, rise, 2.0f)) << "the friend walked, the look with him";
    EXPECT_EQ(look_of(1)->from, vec3(-3.0f, rise, 0.0f));
    particles->follow(int(avatar->id()), vec3(50.0f, 0.0f, 0.0f), vec3(50.0f, 1.0f, 0.0f));
    // Unit ids are handed out elsewhere and could happen to equal one of the two keys; the move
    // would then be a proper one, so the check is skipped.
    if (int(avatar->id()) != 77 && int(avatar->id()) != 1) {
        EXPECT_EQ(look_of(77)->from, vec3(8.0f, rise, 2.0f)) << "another key moves nothing of his";
    }
}

TEST_F(gl_world_event_handlers, a_flash_warms_the_model_and_gives_its_sheen_back)
{
    auto rat = monster_at(vec3(0.0f));
    // A reference into the map, good until models.clear() further down; it must not be used after
    // that.
    const auto& model = models[rat.get()];
    flashes->flash(rat, 0.3f);
    flashes->update(0.1f);
    flashes->flash(rat, 1.0f); // within 0.22 s: the same entry, restarted, stronger
    // A weaker flash does not lower a stronger one that is still running: the strength stays at
    // 1.0.
    flashes->flash(rat, 0.5f);
    ASSERT_EQ(flashes->flashing().size(), 1u);
    EXPECT_FLOAT_EQ(flashes->flashing()[0].strength, 1.0f);
    EXPECT_FLOAT_EQ(flashes->flashing()[0].age, 0.0f);
    // By the second flash the model was already warmed. Had its sheen been saved again then, the
    // warm look would have become the one given back at the end.
    EXPECT_FLOAT_EQ(flashes->flashing()[0].saved_strength, 0.05f) << "saved once, before the first flash";

    flashes->update(0.11f); // half way: u = 0.5, f = 1.8 x 0.25 = 0.45
    EXPECT_NEAR(model->sheen_strength(), 0.45f, 1e-5f);
    EXPECT_NEAR(model->sheen_tint(), 0.3f, 1e-5f);
    // The colour moves from the saved one towards full brightness by f: red is 0.1 x 0.55 + 0.45 =
    // 0.505.
    EXPECT_NEAR(model->sheen_colour().x, 0.1f * 0.55f + 1.0f * 0.45f, 1e-5f);
    // The age reaches 0.22 s, so the entry is dropped and the three saved values are put back
    // exactly.
    flashes->update(0.11f);
    EXPECT_TRUE(flashes->flashing().empty());
    EXPECT_FLOAT_EQ(model->sheen_strength(), 0.05f);
    EXPECT_FLOAT_EQ(model->sheen_tint(), 0.1f);
    EXPECT_EQ(model->sheen_colour(), vec3(0.1f, 0.2f, 0.3f));

    // A model that is gone ends its flash; a unit without a model never flashes.
    flashes->flash(rat, 0.5f);
    models.clear();
    flashes->update(0.01f);
    EXPECT_TRUE(flashes->flashing().empty());
    flashes->flash(rat, 0.5f);
    flashes->flash(nullptr, 0.5f);
    EXPECT_TRUE(flashes->flashing().empty());
}

} // namespace
