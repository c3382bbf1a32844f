// Other players in the world, fed through the client's player list as the decoding pass
// leaves it: avatars made, moved, healed, re-dressed, hidden and taken away, with the
// scene, the unit list's events, the clips the animator plays and the materials checked;
// and a drawn picture of two avatars, one of them enraged.
#include "game/net/remote_players.h"

#include "engine/model/animation_clip.h"
#include "engine/model/animator.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/camera.h"
#include "engine/scene/scene_3d.h"
#include "game/world/player.h"
#include "game/world/skills.h"
#include "tests/support/avatar_world.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_context.h"
#include "tests/support/lit_scene.h"
#include "tests/support/renderer_test.h"

#include <gtest/gtest.h>

namespace {

using vessarine::status_effect;
using vessarine::status_kind;
using vessarine::net::player_entry;
using zorl::test::avatar_entry;
using strings = std::vector<std::string>;

status_effect status(status_kind kind, const std::string& id = {})
{
    status_effect e;
    e.kind = kind;
    e.id = id;
    e.seconds_left = 30;
    return e;
}

std::string avatar_clip_of(const vessarine::remote_players::avatar& a)
{
    const auto clip = a.instance->animator()->current_clip();
    return clip ? clip->name : std::string();
}

bool has_line(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

class gl_remote_players : public zorl::test::renderer_test {
protected:
    void SetUp() override
    {
        renderer_test::SetUp();
        if (!window)
            return;
        zorl::test::write_avatar_assets(assets);
        world = std::make_unique<zorl::test::avatar_world>(assets, scene);
    }
    void TearDown() override
    {
        world.reset();
        zorl::test::unload_avatar_tables();
        renderer_test::TearDown();
    }

    player_entry& entry(std::uint32_t id)
    {
        for (player_entry& e : world->client.players())
            if (e.id == id)
                return e;
        throw std::runtime_error("no such player");
    }
    // One frame with the console captured; returns what it printed.
    std::string step(float dt = 1.0f / 60.0f)
    {
        zorl::test::console_capture out;
        world->step(dt);
        return out.text();
    }

    zorl::test::temp_dir assets;
    std::unique_ptr<zorl::test::avatar_world> world;
};

TEST_F(gl_remote_players, players_arrive_follow_the_list_change_gear_and_leave)
{
    if (!window)
        return;
    auto& list = world->client.players();
    list.push_back(avatar_entry(7, "Gorm", 3, 4));
    list.push_back(avatar_entry(8, "Gorm", -2, 1)); // same name, another player
    std::string lines = step();
    EXPECT_TRUE(has_line(lines, "vessarine-vevoze:,Gorm,(,humans,Warrior,) is here")) << lines;
    EXPECT_EQ(world->take_events(), (strings{"spawned Gorm", "spawned Gorm"}));
    ASSERT_EQ(world->others.avatars.size(), 2u);

    auto* gorm = world->find(7);
    ASSERT_TRUE(gorm && gorm->instance && gorm->unit);
    EXPECT_TRUE(world->in_scene(gorm->instance));
    EXPECT_EQ(gorm->instance->render_layer(), 3);
    EXPECT_EQ(gorm->identity, "Gorm/warrior/humans");
    EXPECT_EQ(avatar_clip_of(*gorm), "Idle");
    EXPECT_TRUE(gorm->instance->animator()->looping());
    EXPECT_EQ(gorm->unit->player_id(), 7u);
    EXPECT_EQ(gorm->unit->level(), 12);
    EXPECT_EQ(world->units.find(gorm->unit->id()), gorm->unit);
    // The held items are shown in the frame the avatar is made, on its instance.
    EXPECT_EQ(gorm->weapon.shown_item().id, "blade");
    EXPECT_EQ(gorm->weapon.rig(), gorm->instance);
    EXPECT_TRUE(gorm->weapon.item_model() != nullptr);
    EXPECT_FALSE(entry(7).look_changed);

    // Moving and turning follow the shown position and facing.
    entry(7).shown_x = 5;
    entry(7).shown_facing = 90;
    step();
    EXPECT_EQ(gorm->instance->position(), glm::vec3(5, 0, 4));
    EXPECT_FLOAT_EQ(gorm->instance->rotation().y, 90.0f);
    EXPECT_EQ(gorm->unit->position(), glm::vec3(5, 0, 4));

    // Health: a maximum of 0 leaves it alone, 0 kills, above 0 revives with the fraction.
    entry(7).health = 30;
    entry(7).max_health = 0;
    step();
    EXPECT_FLOAT_EQ(gorm->unit->health(), 100.0f);
    entry(7).max_health = 120;
    entry(7).health = 0;
    step();
    EXPECT_FALSE(gorm->unit->is_alive());
    entry(7).health = 60;
    step();
    EXPECT_TRUE(gorm->unit->is_alive());
    EXPECT_FLOAT_EQ(gorm->unit->health(), 60.0f);
    EXPECT_FLOAT_EQ(gorm->unit->max_health(), 120.0f);

    // A new weapon with the same armour tier keeps the body and shows the new item.
    const auto first_body = gorm->instance;
    entry(7).weapon = "staff";
    entry(7).armour = "vest";
    entry(7).look_changed = true;
    step();
    EXPECT_EQ(gorm->instance, first_body);
    EXPECT_EQ(gorm->weapon.shown_item().id, "staff");

    // A rare armour dresses a new body: the old one leaves the scene, the items move over.
    entry(7).armour = "mail";
    entry(7).look_changed = true;
    step();
    EXPECT_NE(gorm->instance, first_body);
    EXPECT_FALSE(world->in_scene(first_body));
    EXPECT_TRUE(world->in_scene(gorm->instance));
    EXPECT_EQ(gorm->instance->render_layer(), 3);
    EXPECT_EQ(gorm->armour_tier, 1); // rare
    EXPECT_EQ(gorm->weapon.rig(), gorm->instance);
    EXPECT_EQ(gorm->instance->position(), glm::vec3(5, 0, 4));
    EXPECT_EQ(world->take_events(), strings{}); // the unit stays

    // An epic armour whose body cannot be loaded keeps the old body.
    const auto rare_body = gorm->instance;
    entry(7).armour = "plate";
    entry(7).look_changed = true;
    step();
    EXPECT_EQ(gorm->instance, rare_body);
    EXPECT_EQ(gorm->armour_tier, 1); // rare

    // The skin's own body, with its light on the weapon, its sheen and its effects.
    entry(7).armour = "mail";
    entry(7).skin = "shadow_garb";
    entry(7).look_changed = true;
    step();
    EXPECT_EQ(gorm->body_model, "bodies/shadow.glb");
    EXPECT_NE(gorm->instance, rare_body);
    EXPECT_TRUE(gorm->weapon.effects_shown());
    ASSERT_TRUE(gorm->skin_effects.skin() != nullptr);
    EXPECT_EQ(gorm->skin_effects.skin()->id, "shadow_garb");
    EXPECT_EQ(gorm->skin_effects.instances().size(), 1u);

    // Back as another class under the same id: made anew, without the "left" line.
    entry(7).class_name = "rogue";
    const auto old_unit = gorm->unit;
    lines = step();
    EXPECT_FALSE(has_line(lines, "somebody left")) << lines;
    EXPECT_TRUE(has_line(lines, "Gorm,(,humans,Rogue,) is here")) << lines;
    EXPECT_EQ(world->take_events(), (strings{"despawned Gorm", "spawned Gorm"}));
    gorm = world->find(7);
    EXPECT_NE(gorm->unit, old_unit);
    EXPECT_EQ(gorm->identity, "Gorm/rogue/humans");

    // Leaving and coming back within one report, unchanged, keeps the avatar.
    const player_entry again = entry(8);
    list.pop_back();
    list.push_back(again);
    const auto kept = world->find(8)->instance;
    step();
    EXPECT_EQ(world->find(8)->instance, kept);

    // Leavers: one line each, out of the scene and the unit list.
    const auto leaving = world->find(8)->instance;
    list.pop_back();
    lines = step();
    EXPECT_TRUE(has_line(lines, "vessarine-vevoze: somebody left")) << lines;
    EXPECT_FALSE(world->in_scene(leaving));
    EXPECT_EQ(world->take_events(), strings{"despawned Gorm"});
    list.clear();
    lines = step();
    EXPECT_EQ(world->others.avatars.size(), 0u);
    EXPECT_EQ(world->units.all().size(), 0u);
    EXPECT_EQ(world->scene->children().size(), 0u) << "held items and effects left behind";
}

TEST_F(gl_remote_players, an_undressable_look_is_tried_again_only_once_it_changes)
{
    if (!window)
        return;
    // A side nobody knows, and an armour whose body file is missing.
    player_entry stranger = avatar_entry(9, "Orla");
    stranger.side = "elves";
    stranger.armour = "plate";
    world->client.players().push_back(stranger);
    std::string lines;
    for (int frame = 0; frame < 5; ++frame)
        lines += step();
    const std::string side_line = "Orla,is on a side this build has never heard of:,elves";
    std::size_t count = 0;
    for (std::size_t at = lines.find(side_line); at != std::string::npos; at = lines.find(side_line, at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << lines;
    EXPECT_EQ(world->find(9), nullptr);

    // A look that can be dressed is made at once, as a human.
    entry(9).armour = "mail";
    lines = step();
    ASSERT_NE(world->find(9), nullptr);
    EXPECT_EQ(world->find(9)->unit->faction(), vessarine::faction::humans);
    EXPECT_TRUE(has_line(lines, side_line)) << lines;
}

TEST_F(gl_remote_players, hidden_players_with_and_without_seeing)
{
    if (!world)
        return;
    world->user = std::make_shared<vessarine::player>(vessarine::character_class_id::warrior,
                                                      world->dresser.model("bodies/hero.glb"),
                                                      vessarine::faction::humans, nullptr);
    auto& list = world->client.players();
    list.push_back(avatar_entry(7, "Gorm"));
    list.push_back(avatar_entry(8, "Hild"));
    world->client.apply_body(zorl::test::party_roster_body({8}));
    step();
    world->take_events();
    auto* gorm = world->find(7);
    auto* hild = world->find(8);
    world->user->set_target(gorm->unit);

    entry(7).statuses.add(status(status_kind::hidden));
    entry(8).statuses.add(status(status_kind::hidden));
    step();
    // The stranger goes from sight, the list and the target; the party member is seen through.
    EXPECT_TRUE(gorm->hidden);
    EXPECT_FALSE(world->in_scene(gorm->instance));
    EXPECT_EQ(world->take_events(), strings{"despawned Gorm"});
    EXPECT_EQ(world->user->target(), nullptr);
    EXPECT_EQ(gorm->weapon.shown_item().id, "");
    EXPECT_FALSE(gorm->skin_effects.enabled());
    EXPECT_FALSE(hild->hidden);
    EXPECT_TRUE(world->in_scene(hild->instance));
    EXPECT_EQ(hild->instance->material(), world->looks[0]);
    EXPECT_EQ(hild->weapon.item_model()->material(), world->looks[0]);
    EXPECT_NE(world->units.find(hild->unit->id()), nullptr);

    // A look change while hidden dresses the body but neither shows it nor the items.
    entry(7).armour = "mail";
    entry(7).look_changed = true;
    step();
    EXPECT_EQ(gorm->armour_tier, 1); // rare
    EXPECT_FALSE(world->in_scene(gorm->instance));
    EXPECT_EQ(gorm->weapon.shown_item().id, "");

    // Seeing brings the stranger back, seen through.
    world->user->effects().add(status(status_kind::seeing));
    step();
    EXPECT_FALSE(gorm->hidden);
    EXPECT_TRUE(world->in_scene(gorm->instance));
    EXPECT_EQ(gorm->instance->render_layer(), 3);
    EXPECT_EQ(gorm->instance->material(), world->looks[0]);
    EXPECT_EQ(gorm->weapon.shown_item().id, "blade");
    EXPECT_EQ(world->take_events(), strings{"spawned Gorm"});

    // Without a local player a hidden stranger is hidden.
    world->user.reset();
    step();
    EXPECT_TRUE(gorm->hidden);
    // Out of hiding, the model's own materials come back.
    entry(7).statuses = {};
    step();
    EXPECT_FALSE(gorm->hidden);
    EXPECT_EQ(gorm->instance->material(), nullptr);
    EXPECT_TRUE(gorm->skin_effects.enabled());
}

TEST_F(gl_remote_players, status_looks_in_their_order)
{
    if (!world)
        return;
    world->client.players().push_back(avatar_entry(7, "Gorm"));
    step();
    auto* gorm = world->find(7);
    const struct {
        strings ids;
        int look; // index into the status looks, -1 none
    } cases[] = {
        {{}, -1},
        {{"bloodlust"}, 4},
        {{"enrage"}, 3},
        {{"bloodlust", "enrage"}, 3},
        {{"enrage", "bloodlust"}, 3},
        {{"bloodlust", "shadowform"}, 2},
        {{"enrage", "shadowform", "bloodlust"}, 2},
        {{"Enrage", "blood lust"}, -1},
    };
    for (const auto& c : cases) {
        vessarine::status_effects list;
        for (const std::string& id : c.ids)
            list.add(status(status_kind::might, id));
        entry(7).statuses = list;
        step();
        const auto want = c.look < 0 ? nullptr : world->looks[std::size_t(c.look)];
        EXPECT_EQ(gorm->instance->material(), want) << ::testing::PrintToString(c.ids);
        EXPECT_EQ(gorm->weapon.item_model()->material(), want) << ::testing::PrintToString(c.ids);
    }
}

TEST_F(gl_remote_players, clips_by_mode_and_stun)
{
    if (!world)
        return;
    world->client.players().push_back(avatar_entry(7, "Gorm"));
    player_entry rogue = avatar_entry(8, "Hild");
    rogue.class_name = "rogue"; // a body without a stunned clip
    world->client.players().push_back(rogue);
    step();
    auto* gorm = world->find(7);
    auto* hild = world->find(8);
    const struct {
        std::uint8_t mode;
        bool stunned;
        const char* warrior;
        const char* rogue;
        bool loops;
    } cases[] = {
        {1, false, "Walk", "Walk", true},
        {2, false, "Run", "Run", true},
        {3, false, "RecieveHit", "RecieveHit", false},
        {5, false, "Idle", "Idle", true}, // no rest clip
        {9, false, "Idle", "Idle", true},
        {0, true, "Stunned2", "Idle", true},
        {2, true, "Stunned2", "Run", true},
        {4, true, "Death", "Death", false},
        {0, false, "Idle", "Idle", true},
    };
    for (const auto& c : cases) {
        for (const std::uint32_t id : {7u, 8u}) {
            entry(id).movement_mode = c.mode;
            entry(id).statuses = {};
            if (c.stunned)
                entry(id).statuses.add(status(status_kind::stunned));
        }
        step();
        step(); // the statuses reach the units in the frame after
        const std::string what = "mode " + std::to_string(c.mode) + (c.stunned ? " stunned" : "");
        EXPECT_EQ(avatar_clip_of(*gorm), c.warrior) << what;
        EXPECT_EQ(avatar_clip_of(*hild), c.rogue) << what;
        EXPECT_EQ(gorm->instance->animator()->looping(), c.loops) << what;
        EXPECT_EQ(hild->instance->animator()->looping(), c.loops) << what;
    }
}

// The casts below, as the server names them. Every clip of the test bodies lasts 1 s
// and none says when it lets go, so each cast's pose lasts its cast time (at least
// 0.55 s).
constexpr const char* upkeep_skills = R"({"skills": [
  {"id": "quick_cut", "spell": {"cast_time": 0.5, "animation": "Slash", "animation_speed": 1.5, "fit_animation": false,
                                "while_moving": true}},
  {"id": "whirl", "spell": {"cast_time": 2.0, "animation": "Slash", "whole_body": true}},
  {"id": "chant", "spell": {"cast_time": 0.5, "animation": "Slash"}},
  {"id": "long_whirl", "spell": {"cast_time": 5.0, "animation": "Slash", "whole_body": true}}
]})";

struct skills_table {
    explicit skills_table(const char* text) { vessarine::read_skills(text); }
    ~skills_table() { vessarine::read_skills(""); }
};

TEST_F(gl_remote_players, casts_on_the_whole_body_and_over_the_legs)
{
    if (!world)
        return;
    const skills_table skills(upkeep_skills);
    world->client.players().push_back(avatar_entry(7, "Gorm"));
    player_entry rogue = avatar_entry(8, "Hild");
    rogue.class_name = "rogue"; // a body without a spine joint
    world->client.players().push_back(rogue);
    step();
    auto* gorm = world->find(7);
    auto* hild = world->find(8);
    const auto animator = gorm->instance->animator();

    // A cast that may move: standing it is the main clip; walking off, it goes on from
    // the spine up over the walk, and the overlay stops when its time runs out.
    gorm->start_cast_motion("quick_cut");
    hild->start_cast_motion("quick_cut");
    EXPECT_EQ(avatar_clip_of(*gorm), "Slash");
    EXPECT_FLOAT_EQ(animator->speed(), 1.5f);
    EXPECT_FLOAT_EQ(gorm->cast_time_left, 0.55f);
    step(0.1f);
    EXPECT_EQ(avatar_clip_of(*gorm), "Slash");
    entry(7).movement_mode = 1;
    entry(8).movement_mode = 1;
    step(0.1f);
    EXPECT_EQ(avatar_clip_of(*gorm), "Walk");
    EXPECT_TRUE(animator->has_overlay());
    EXPECT_TRUE(gorm->cast_on_upper_body);
    EXPECT_EQ(avatar_clip_of(*hild), "Walk"); // no spine: the walk takes the whole body
    EXPECT_FALSE(hild->instance->animator()->has_overlay());
    step(0.1f);
    EXPECT_TRUE(animator->has_overlay());
    step(0.3f);
    EXPECT_FALSE(animator->has_overlay());
    EXPECT_FALSE(gorm->cast_on_upper_body);
    EXPECT_EQ(avatar_clip_of(*gorm), "Walk");
    EXPECT_FLOAT_EQ(gorm->cast_time_left, 0.0f);

    // A whole-body cast ignores walking until death.
    entry(7).movement_mode = 0;
    step();
    gorm->start_cast_motion("whirl");
    entry(7).movement_mode = 2;
    step(0.1f);
    EXPECT_EQ(avatar_clip_of(*gorm), "Slash");
    entry(7).movement_mode = 4;
    step(0.1f);
    EXPECT_EQ(avatar_clip_of(*gorm), "Death");
    EXPECT_FALSE(animator->looping());
    EXPECT_FLOAT_EQ(gorm->cast_time_left, 0.0f);

    // A cast that holds the caster still gives way to a new mode; begun while running
    // it plays over the legs, which follow each new mode, and its overlay ends with it.
    entry(7).movement_mode = 0;
    step();
    gorm->start_cast_motion("chant");
    EXPECT_EQ(avatar_clip_of(*gorm), "Slash");
    entry(7).movement_mode = 2;
    step(0.1f);
    EXPECT_EQ(avatar_clip_of(*gorm), "Run");
    gorm->start_cast_motion("chant");
    EXPECT_EQ(avatar_clip_of(*gorm), "Run");
    EXPECT_TRUE(animator->has_overlay());
    entry(7).movement_mode = 1;
    step(0.1f);
    EXPECT_EQ(avatar_clip_of(*gorm), "Walk");
    EXPECT_TRUE(animator->has_overlay());
    entry(7).movement_mode = 2;
    step(0.5f);
    EXPECT_EQ(avatar_clip_of(*gorm), "Run");
    EXPECT_FALSE(animator->has_overlay());

    // A new body ends the cast display.
    gorm->start_cast_motion("long_whirl");
    EXPECT_FLOAT_EQ(gorm->cast_time_left, 5.0f);
    entry(7).armour = "mail";
    entry(7).look_changed = true;
    step();
    EXPECT_FLOAT_EQ(gorm->cast_time_left, 0.0f);
    EXPECT_EQ(avatar_clip_of(*gorm), "Run");
}

TEST_F(gl_remote_players, picture_of_an_enraged_player_beside_a_plain_one)
{
    if (!world)
        return;
    world->client.players().push_back(avatar_entry(7, "Gorm", -0.8f, 0));
    world->client.players().push_back(avatar_entry(8, "Hild", 0.8f, 0));
    entry(7).statuses.add(status(status_kind::might, "enrage"));
    step();
    step();
    const auto plain = zorl::test::plain_material(1.0f, true);
    for (const std::uint32_t id : {7u, 8u}) {
        auto* a = world->find(id);
        a->instance->set_shader(lit);
        a->instance->set_animating(false);
        if (const auto item = a->weapon.item_model())
            item->set_shader(lit);
    }
    world->find(8)->instance->set_material(plain);
    scene->camera()->set_fov(45.0f);
    scene->camera()->set_position({0.0f, 1.2f, 4.0f});
    renderer->draw_frame();
    zorl::test::save_framebuffer_png("gl_remote_players_enraged_and_plain", width, height);

    const zorl::test::rgba8 enraged = pixel_at({-0.8f, 1.2f, 0});
    const zorl::test::rgba8 other = pixel_at({0.8f, 1.2f, 0});
    EXPECT_GT(enraged.r, 150) << enraged;
    EXPECT_LT(enraged.b, 90) << enraged;
    EXPECT_GT(enraged.r, enraged.g + 40) << enraged;
    EXPECT_LT(std::abs(int(other.r) - int(other.g)), 30) << other; // grey, not orange
}

} // namespace
