// The player's casting listeners and the cast-from visuals in a real GL context (the
// casting circle, beams and flights build meshes), with the fight sounds on a
// recording audio player and the server's side recorded through the casting link.
#include "game/main/casting_callbacks.h"

#include "engine/gpu/mesh_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/scene_3d.h"
#include "game/effects/area_strikes.h"
#include "game/effects/effect_manager.h"
#include "game/effects/fight_sounds.h"
#include "game/effects/flights.h"
#include "game/effects/particle_look.h"
#include "game/effects/spell_particles.h"
#include "game/ui/log_panel.h"
#include "game/world/player.h"
#include "game/world/skills.h"
#include "game/world/world_units.h"
#include "tests/game/world/test_unit.h"
#include "tests/support/gl_test.h"
#include "tests/support/paths.h"
#include "tests/support/recording_audio.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using glm::vec3;
using vessarine::faction;

// Each skill is here for one path: fire_bolt for a cast with a glow, aimed_shot for a bow,
// synapse_surge for a ground area whose radius is 0, and void_eruption for a radius that fixes its
// number of thorns.
constexpr const char* casting_skills = R"({
  "skills": [
    {"id": "fire_bolt", "spell": {"school": "fire", "cast_time": 1.5, "range": 30}},
    {"id": "aimed_shot", "spell": {"school": "physical", "needs_arrow": true, "cast_time": 1.5, "range": 30}},
    {"id": "lightning_strike", "spell": {"school": "arcane", "range": 30}},
    {"id": "vampiric_touch", "spell": {"school": "shadow", "range": 30}},
    {"id": "synapse_surge", "spell": {"school": "arcane", "targeting": "ground_area", "radius": 0, "range": 30}},
    {"id": "thunderstorm", "spell": {"school": "arcane", "targeting": "ground_area", "radius": 5}},
    {"id": "void_eruption", "spell": {"school": "shadow", "targeting": "ground_area", "radius": 9}}
  ],
  "schools": []
})";

// Holds the real effect objects over one scene, with the audio and the server link replaced by
// recorders. The objects are built on one another: flights takes the particles, and area_strikes
// takes the units, effects, particles and flights. Whoever replaces one must also replace those
// built on it, and must fetch show() or from_parts() again, since both hand out the current
// objects.
class gl_casting_callbacks : public zorl::test::gl_test {
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        vessarine::read_skills(casting_skills);
        dir.write("sounds/sounds.json", R"({"sounds": {
            "fire.cast": {"files": ["hum.wav"], "loop": true},
            "bow.cast": {"files": ["draw.wav"]}
        }})");
        // The sound list is written before this line, because the sounds are given its folder when
        // they are built.
        sounds = std::make_unique<vessarine::fight_sounds>(audio, dir.path().string());
        scene = std::make_shared<zorl::scene_3d>();
        effects = std::make_unique<vessarine::effect_manager>(scene);
        particles = std::make_unique<vessarine::spell_particles>(scene);
        flying = std::make_unique<vessarine::flights>(scene, particles.get());
        strikes = std::make_unique<vessarine::area_strikes>(units, *effects, *particles, *flying);
        // The id is read at each call, so a test can change own_id after the link has been handed
        // out.
        link.own_unit_id = [this] { return own_id; };
        link.send_casting = [this](const std::string& spell, float seconds) {
            // Sent last: what the listener shows is already there.
            sent.push_back({spell, seconds});
            // Notes at the moment of sending whether a sound or glow is up. A start should record
            // true and an end false, which tests the order of showing and sending, not just the
            // final state.
            shown_when_sent.push_back(!sounds->casting().empty() || !particles->entries().empty());
        };
        link.send_rest = [this](bool resting) { rests.push_back(resting); };
        user = std::make_shared<vessarine::player>(vessarine::character_class_id::magician, nullptr, faction::humans,
                                                   nullptr);
        user->place(vec3(3.0f, 0.0f, 4.0f));
    }
    void TearDown() override
    {
        // Taken down in the reverse of the order in SetUp, so nothing outlives what it was built
        // on. The base class comes last because meshes need the GL context to free their buffers.
        user.reset();
        strikes.reset();
        flying.reset();
        particles.reset();
        effects.reset();
        scene.reset();
        vessarine::read_skills("");
        gl_test::TearDown();
    }

    // The listeners see later changes of vevoze through what this returns: a test installs them
    // first and only then goes online.
    vessarine::casting_show show() { return {*sounds, *particles, *effects, link, vevoze, &log}; }
    vessarine::cast_from_parts from_parts() { return {units, *strikes, *effects, *particles, *flying, {}}; }

    static vessarine::spell spell_named(const std::string& id)
    {
        vessarine::spell s;
        s.id = id;
        return s;
    }
    // Effects of a cast carry the caster's unit id as their key, which is how one cast's circle is
    // told from other effects. Each match adds 1, as a true comparison counts as 1.
    std::size_t keyed_effects(int key) const
    {
        std::size_t n = 0;
        for (const auto& e : effects->effects)
            n += e.key == key;
        return n;
    }
    // The same count for particles, which keep the caster's id in cast_key.
    std::size_t glows(int key) const
    {
        std::size_t n = 0;
        for (const auto& e : particles->entries())
            n += e.cast_key == key;
        return n;
    }
    // The highest vertex of the effect at index i: where a beam comes from.
    vec3 top_of(std::size_t i) const
    {
        // The index must be that of an effect drawn as a mesh instance, as the beams are. Their
        // vertices are compared with world positions directly, so no transform is applied here.
        const auto instance = std::dynamic_pointer_cast<zorl::mesh_instance_3d>(effects->effects.at(i).object);
        vec3 top{0.0f, -1e9f, 0.0f};
        for (const auto& v : instance->mesh()->vertices())
            if (v.position.y > top.y)
                top = v.position;
        return top;
    }

    zorl::test::temp_dir dir;
    zorl::test::recording_audio audio;
    std::unique_ptr<vessarine::fight_sounds> sounds;
    vessarine::world_units units;
    std::shared_ptr<zorl::scene_3d> scene;
    std::unique_ptr<vessarine::effect_manager> effects;
    std::unique_ptr<vessarine::spell_particles> particles;
    std::unique_ptr<vessarine::flights> flying;
    std::unique_ptr<vessarine::area_strikes> strikes;
    vessarine::casting_link link;
    std::uint32_t own_id = 42;
    bool vevoze = false;
    vessarine::log_panel log;
    std::shared_ptr<vessarine::player> user;
    std::vector<std::pair<std::string, float>> sent;
    std::vector<bool> shown_when_sent;
    std::vector<bool> rests;
};

TEST_F(gl_casting_callbacks, a_cast_shows_its_sound_glow_and_circle_until_it_ends)
{
    const auto s = show();
    // A positive number of seconds starts a cast. Everything shown for it is filed under the
    // player's server id, 42, and the circle lives exactly as long as the cast.
    vessarine::on_player_casting(s, *user, spell_named("fire_bolt"), 1.5f);
    ASSERT_EQ(audio.played.size(), 1u);
    EXPECT_TRUE(audio.played[0].loop);
    EXPECT_EQ(sounds->casting().count(42), 1u);
    EXPECT_GT(glows(42), 0u);
    ASSERT_EQ(keyed_effects(42), 1u) << "the casting circle";
    EXPECT_EQ(effects->effects[0].kind, vessarine::effect_kind::charge);
    EXPECT_FLOAT_EQ(effects->effects[0].lifetime, 1.5f);

    // Zero seconds ends the cast. The looping sound would never end by itself, so it has to be
    // stopped, and the glow and circle must go although their time is not up.
    vessarine::on_player_casting(s, *user, spell_named("fire_bolt"), 0.0f);
    EXPECT_TRUE(sounds->casting().empty());
    ASSERT_EQ(audio.stopped.size(), 1u);
    EXPECT_EQ(glows(42), 0u);
    EXPECT_EQ(keyed_effects(42), 0u);

    using sent_list = std::vector<std::pair<std::string, float>>;
    // The server is told of both the start and the end, with the same skill id and the seconds as
    // given.
    EXPECT_EQ(sent, (sent_list{{"fire_bolt", 1.5f}, {"fire_bolt", 0.0f}}));
    EXPECT_TRUE(shown_when_sent[0]);
    EXPECT_FALSE(shown_when_sent[1]) << "taken down before the server is told";

    // A bow skill has no glow look, so neither glow nor circle; without a server id
    // the player's key is 1.
    own_id = 0;
    // With id 0 the sound is filed under key 1 instead. The glow and circle are looked for under
    // that key as well, so their absence is a real result and not a wrong lookup.
    vessarine::on_player_casting(show(), *user, spell_named("aimed_shot"), 1.5f);
    EXPECT_EQ(sounds->casting().count(1), 1u);
    EXPECT_EQ(glows(1), 0u);
    EXPECT_EQ(keyed_effects(1), 0u);
    EXPECT_EQ(sent.back(), (std::pair<std::string, float>{"aimed_shot", 1.5f}));
}

TEST_F(gl_casting_callbacks, the_installed_listeners_hear_the_player_and_do_not_keep_it)
{
    vessarine::install_casting_listeners(user, show(), {});
    // The lambda is called on the spot to fill the slot with a ready spell. It targets the caster,
    // so no other unit is needed, and its cast time of 1.5 makes try_cast report a start.
    user->caster().set_slot(0, [] {
        vessarine::spell s;
        s.id = "fire_bolt";
        s.cast_time = 1.5f;
        s.targeting = vessarine::spell_targeting::self;
        return s;
    }());
    ASSERT_EQ(user->try_cast(0, vec3(0.0f)), vessarine::cast_result::started);
    // No time passes in this test, so only the start is sent and no end follows.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (std::pair<std::string, float>{"fire_bolt", 1.5f}));

    // Resting: offline the server hears nothing; online it does. The log tells both.
    ASSERT_TRUE(user->resting_listener);
    // vevoze is still false here, so this rest reaches the log but not the link. Only the later
    // getting up is sent, which is why rests holds a single false.
    user->resting_listener(true);
    vevoze = true;
    user->resting_listener(false);
    EXPECT_EQ(rests, std::vector<bool>{false});
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].text, "you sit down to rest");
    EXPECT_EQ(log.lines()[1].text, "you get up");
    EXPECT_FLOAT_EQ(log.lines()[0].colour.x, 0.85f);

    // A listener stored in the player that held a shared pointer to it would form a cycle, and the
    // player would never be freed. Letting go of the only outside pointer shows there is none.
    std::weak_ptr<vessarine::player> weak = user;
    user.reset();
    EXPECT_TRUE(weak.expired()) << "the listeners hold the player weakly";
}

TEST_F(gl_casting_callbacks, cast_from_visuals_fly_or_play_at_once)
{
    // The same skill is shown twice and only the distance differs: 2 along z plays at once, 20
    // sends off one flight.
    vessarine::show_cast_from(from_parts(), "fire_bolt", vec3(0.0f, 1.0f, 0.0f), vec3(0.0f, 0.0f, 2.0f));
    EXPECT_EQ(flying->count(), 0u) << "2 m: the skill visual plays at once";
    vessarine::show_cast_from(from_parts(), "fire_bolt", vec3(0.0f, 1.0f, 0.0f), vec3(0.0f, 0.0f, 20.0f));
    EXPECT_EQ(flying->count(), 1u);
    EXPECT_TRUE(audio.played.empty()) << "no sounds of its own";

    // A ground-area skill without a radius takes the single-target path: its bolt
    // strikes from the sky instead of a ground light.
    effects = std::make_unique<vessarine::effect_manager>(scene);
    // The fresh manager makes index 0 the first effect of the next skill. The strikes were built
    // on the old manager and have to be remade before from_parts() is used again.
    strikes = std::make_unique<vessarine::area_strikes>(units, *effects, *particles, *flying);
    vessarine::show_cast_from(from_parts(), "synapse_surge", vec3(0.0f, 1.0f, 0.0f), vec3(0.0f, 0.0f, 20.0f));
    ASSERT_FALSE(effects->effects.empty());
    EXPECT_EQ(effects->effects[0].kind, vessarine::effect_kind::curve);
    // The top is 24 above the target. The slack allows for the beam's own width, since its
    // vertices lie around its line.
    EXPECT_NEAR(top_of(0).y, 24.0f, 0.6f);
}

TEST_F(gl_casting_callbacks, cast_from_bolts_and_thorns_come_the_same_way_every_time)
{
    vessarine::show_cast_from(from_parts(), "lightning_strike", vec3(0.0f, 1.0f, 0.0f), vec3(10.0f, 0.0f, 10.0f));
    ASSERT_FALSE(effects->effects.empty());
    const vec3 top = top_of(0);
    // The bolt starts 2 along x and -1 along z from its target at (10, 0, 10), and 24 up. A start
    // picked at random would not meet these figures on every run.
    EXPECT_NEAR(top.x, 12.0f, 0.6f);
    EXPECT_NEAR(top.y, 24.0f, 0.6f);
    EXPECT_NEAR(top.z, 9.0f, 0.6f);
    // The layers of one bolt share a delay, so equal neighbours are folded into one entry and the
    // second entry belongs to the second bolt.
    std::vector<float> delays; // of the beams' layers, one entry per run of equal delays
    for (const auto& e : effects->effects)
        if (e.kind == vessarine::effect_kind::curve && (delays.empty() || delays.back() != e.delay))
            delays.push_back(e.delay);
    // Stops the test before delays[1] is read if there was only one bolt.
    ASSERT_GE(delays.size(), 2u);
    EXPECT_EQ(delays[0], 0.0f);
    EXPECT_FLOAT_EQ(delays[1], 0.12f) << "the second bolt";

    // void_eruption: max(8, 14 x 81 / 81) = 14 thorns on a spiral, 0.035 s apart.
    effects = std::make_unique<vessarine::effect_manager>(scene);
    strikes = std::make_unique<vessarine::area_strikes>(units, *effects, *particles, *flying);
    vessarine::show_cast_from(from_parts(), "void_eruption", vec3(0.0f), vec3(0.0f));
    // These pointers lead into the manager's own list, so no further effect may be shown while
    // they are in use.
    std::vector<const vessarine::effect*> thorns;
    for (const auto& e : effects->effects)
        if (e.kind == vessarine::effect_kind::linger)
            thorns.push_back(&e);
    ASSERT_EQ(thorns.size(), 14u);
    // The first thorn has no delay, so the fourteenth waits 13 steps: 13 x 0.035 = 0.455 s.
    EXPECT_NEAR(thorns[13]->delay, 0.035f * 13, 1e-5f);
    const vec3 last(thorns[13]->object->position());
    // The spiral ends at 0.85 of the radius: 0.85 x 9 = 7.65 from the centre.
    EXPECT_NEAR(std::hypot(last.x, last.z), 0.85f * 9.0f, 0.05f) << "the last thorn at the rim";
}

TEST_F(gl_casting_callbacks, a_storm_with_no_caster_near_its_start_strikes_the_centre)
{
    // The only unit stands 30 from the centre, far outside the storm's radius of 5 and away from
    // the start point, so it can serve neither as caster nor as target.
    units.add(vessarine::test::make_unit(faction::monsters, vec3(30.0f, 0.0f, 0.0f)));
    vessarine::show_cast_from(from_parts(), "thunderstorm", vec3(0.0f, 10.0f, 0.0f), vec3(0.0f));
    std::size_t beams = 0;
    for (const auto& e : effects->effects)
        beams += e.kind == vessarine::effect_kind::curve;
    EXPECT_GT(beams, 0u) << "the centre alone is struck";

    // vampiric_touch sends its look unchanged from the target back to the caster.
    const std::size_t before = particles->entries().size();
    vessarine::show_cast_from(from_parts(), "vampiric_touch", vec3(0.0f, 1.0f, 0.0f), vec3(5.0f, 0.0f, 0.0f));
    bool sent_back = false;
    // The storm's particles may still be in the list, so only entries added after it are looked
    // at.
    for (std::size_t i = before; i < particles->entries().size(); ++i) {
        const auto& entry = particles->entries()[i];
        if (entry.travels) {
            sent_back = true;
            EXPECT_EQ(entry.look, vessarine::particle_look_for("vampiric_touch", 0.0f));
            // The journey ends at the point the cast came from, the reverse of a bolt's way.
            EXPECT_EQ(entry.to, vec3(0.0f, 1.0f, 0.0f));
        }
    }
    // Without this flag the loop would also pass if no entry travelled at all.
    EXPECT_TRUE(sent_back);
}

} // namespace
