// The world around the player each frame, with play's real objects in a real GL context
// and the real network client on the loopback game server: the ward and guard motes of
// the player and the other players, grass growing around the hero on every level, the
// pointer over a serving townsperson, the panels that close once their townsperson is
// out of reach, and spell glows that start and stay at the casting hand.

// Engine headers before play's state (see the fixture).
#include "engine/scene/mesh_instance_3d.h"

#include "tests/game/main/play_world_fixture.h"

#include "game/effects/cast_glow.h"
#include "game/items/traders.h"
#include "game/level/level_scene.h"
#include "game/world/skills.h"

#include <algorithm>

namespace {

using namespace vessarine;
using zorl::test::other_player;
using zorl::test::own_unit;
using zorl::test::rgba8;

// A cursor that the input handler reads: window pixels from the top-left corner.
struct fake_pointer {
    static inline double x = 0, y = 0;
    static zorl::glfw_input_calls calls()
    {
        zorl::glfw_input_calls c{};
        c.get_key = [](GLFWwindow*, int) { return 0; };
        c.get_mouse_button = [](GLFWwindow*, int) { return 0; };
        c.get_cursor_pos = [](GLFWwindow*, double* px, double* py) {
            *px = x;
            *py = y;
        };
        c.joystick_is_gamepad = [](int) { return 0; };
        c.get_gamepad_state = [](int, GLFWgamepadstate*) { return 0; };
        return c;
    }
};

struct level::npc townsperson(const std::string& id, const std::string& role, glm::vec3 at, float reach = 3)
{
    struct level::npc n;
    n.id = id;
    n.name = id;
    n.model = "townsfolk/" + id + ".gltf";
    n.role = role;
    n.position = at;
    n.reach = reach;
    return n;
}

status_effect status(status_kind kind, const std::string& id)
{
    status_effect e;
    e.kind = kind;
    e.id = id;
    e.power = 50; // a ward with nothing left to soak would go
    e.seconds_left = 60;
    return e;
}

class gl_play_surroundings : public play_world_support::play_world_fixture {
protected:
    void SetUp() override
    {
        play_world_fixture::SetUp();
        if (!window)
            return;
        state->window = window;
        state->input = std::make_shared<zorl::input_handler_glfw>(window->glfw_window(), fake_pointer::calls());
    }

    void point_at(glm::ivec2 pixel)
    {
        fake_pointer::x = pixel.x;
        fake_pointer::y = pixel.y;
        state->input->poll_mouse();
    }

    // The camera over the hero, looking down on the ground ahead.
    void look_at(const glm::vec3& at, float distance = 10, float pitch = 45)
    {
        state->camera->set_target(at);
        state->camera->set_distance(distance);
        state->camera->set_pitch(pitch);
        state->camera->snap();
    }

    // The brightest pixel within r of a point, by the sum of its channels.
    rgba8 brightest_near(glm::ivec2 at, int r)
    {
        rgba8 best{};
        for (int y = std::max(0, at.y - r); y <= std::min(height - 1, at.y + r); ++y)
            for (int x = std::max(0, at.x - r); x <= std::min(width - 1, at.x + r); ++x) {
                const rgba8 p = pixel(x, y);
                if (p.r + p.g + p.b > best.r + best.g + best.b)
                    best = p;
            }
        return best;
    }

    // The emblem of the motes that faces the camera most nearly.
    std::shared_ptr<zorl::mesh_instance_3d> front_emblem(const status_visuals& motes)
    {
        const glm::vec3 eye = state->camera->position();
        std::shared_ptr<zorl::mesh_instance_3d> nearest;
        for (const auto& e : motes.emblems())
            if (!nearest || glm::distance(e->position(), eye) < glm::distance(nearest->position(), eye))
                nearest = e;
        return nearest;
    }
};

TEST_F(gl_play_surroundings, ward_and_guard_motes_follow_their_units_and_go_with_their_statuses)
{
    if (!window)
        GTEST_SKIP();
    ASSERT_TRUE(enter_world());
    ASSERT_TRUE(frames_until([&] { return state->others.avatars.count(other_player) == 1; }));
    play_state& s = *state;
    read_skills(R"({"skills": [{"id": "fire_ward", "spell": {"colour": [1.0, 0.15, 0.1]}}]})");
    // Gorm's statuses come with the players' list: a guard first, then a ward.
    net::player_entry& gorm_entry = *std::find_if(s.client.players().begin(), s.client.players().end(),
                                                  [](const net::player_entry& p) { return p.id == other_player; });
    gorm_entry.statuses.add(status(status_kind::guarded, "stand_fast"));
    gorm_entry.statuses.add(status(status_kind::ward, "fire_ward"));
    const remote_players::avatar& gorm = *s.others.avatars.at(other_player);
    ASSERT_TRUE(frames_until([&] { return gorm.unit && gorm.unit->effects().list().size() == 2; }));
    const std::shared_ptr<player> hero = s.hero.user;
    hero->effects().add(status(status_kind::ward, "fire_ward"));
    hero->effects().add(status(status_kind::guarded, "stand_fast"));
    // Motes kept for a unit that is neither the player nor another player go.
    s.status_looks[999] = std::make_unique<status_visuals>(scene);

    update_looks(s, 1.0f / 60.0f);
    ASSERT_EQ(s.status_looks.size(), 2u);
    ASSERT_TRUE(s.status_looks.count(own_unit) && s.status_looks.count(other_player));
    const status_visuals& mine = *s.status_looks.at(own_unit);
    const status_visuals& gorms = *s.status_looks.at(other_player);
    ASSERT_FALSE(mine.emblems().empty());
    ASSERT_FALSE(gorms.emblems().empty());
    for (const auto& e : mine.emblems()) {
        EXPECT_TRUE(in_scene(e));
        EXPECT_LT(glm::distance(glm::vec2(e->position().x, e->position().z),
                                glm::vec2(hero->position().x, hero->position().z)),
                  3.0f)
            << "about the hero";
    }

    // The first ward or guard decides the colour: the skill's red on the hero, grey-blue
    // on Gorm.
    scene->set_shader(lit);
    look_at((hero->position() + gorm.instance->position()) * 0.5f + glm::vec3(0, 1, 0),
            4 + glm::distance(hero->position(), gorm.instance->position()), 20);
    renderer->draw_frame();
    zorl::test::save_framebuffer_png("gl_play_surroundings_status_motes", width, height);
    const rgba8 red = brightest_near(screen(front_emblem(mine)->position()), 4);
    EXPECT_GT(red.r, red.b + 60) << "the fire ward's motes: " << red;
    const rgba8 grey = brightest_near(screen(front_emblem(gorms)->position()), 4);
    EXPECT_GE(grey.b + 10, grey.r) << "the guard's grey-blue: " << grey;
    EXPECT_GT(grey.b, 120) << grey;

    // Statuses that end take their motes out of the scene in the same frame.
    const std::vector<std::shared_ptr<zorl::mesh_instance_3d>> emblems = mine.emblems();
    hero->effects().clear();
    update_looks(s, 1.0f / 60.0f);
    EXPECT_EQ(s.status_looks.count(own_unit), 0u);
    EXPECT_EQ(s.status_looks.count(other_player), 1u);
    for (const auto& e : emblems)
        EXPECT_FALSE(in_scene(e));
    read_skills("");
}

TEST_F(gl_play_surroundings, grass_grows_around_the_hero_on_each_level_entered)
{
    if (!window)
        GTEST_SKIP();
    state->grass_field.emplace(scene);
    ASSERT_TRUE(enter_world());
    play_state& s = *state;
    for (int i = 0; i < 10; ++i)
        control_player(s, 1.0f / 60.0f);
    const auto grown = [&] {
        std::size_t n = 0;
        for (const auto& [cell, blades] : s.grass_field->cells())
            n += blades && in_scene(blades);
        return n;
    };
    ASSERT_GT(grown(), 0u) << "the entered level's ground grows grass around the hero";
    for (const auto& [cell, blades] : s.grass_field->cells()) {
        const glm::vec2 centre((float(cell.first) + 0.5f) * 6, (float(cell.second) + 0.5f) * 6);
        EXPECT_LT(glm::distance(centre, glm::vec2(s.hero.user->position().x, s.hero.user->position().z)), 28.0f);
    }

    // Drawn: the ground about the hero looks different without its grass.
    scene->set_shader(lit);
    look_at(s.hero.user->position(), 6, 35);
    renderer->draw_frame();
    zorl::test::save_framebuffer_png("gl_play_surroundings_grass", width, height);
    std::vector<rgba8> with;
    for (int y = height / 2; y < height; y += 4)
        for (int x = 0; x < width; x += 4)
            with.push_back(pixel(x, y));
    s.grass_field->clear();
    renderer->draw_frame();
    std::size_t differing = 0, i = 0;
    for (int y = height / 2; y < height; y += 4)
        for (int x = 0; x < width; x += 4, ++i) {
            const rgba8 p = pixel(x, y);
            differing += std::abs(p.r - with[i].r) + std::abs(p.g - with[i].g) + std::abs(p.b - with[i].b) > 30;
        }
    EXPECT_GT(differing, with.size() / 20) << "blades were drawn over the ground";

    // Another level: the old cells go with its ground, new ones grow around the hero.
    for (int f = 0; f < 10; ++f)
        control_player(s, 1.0f / 60.0f);
    ASSERT_GT(grown(), 0u);
    log->send(zorl::test::entered_world_body(own_unit, "Ardo", "rogue", "woods/edge"));
    ASSERT_TRUE(frames_until([&] { return s.current_level.name == "woods/edge"; }));
    EXPECT_EQ(grown(), 0u) << "nothing of the town's grass is left";
    for (int f = 0; f < 10; ++f)
        control_player(s, 1.0f / 60.0f);
    EXPECT_GT(grown(), 0u) << "and grass grows on the new level's ground";
    for (const auto& [cell, blades] : s.grass_field->cells())
        EXPECT_LT(std::abs((float(cell.first) + 0.5f) * 6 - s.hero.user->position().x), 28.0f) << "about the hero";
}

TEST_F(gl_play_surroundings, a_serving_townsperson_under_the_pointer_asks_and_is_outlined)
{
    if (!window)
        GTEST_SKIP();
    assets.write("townsfolk/crier.gltf", zorl::test::box_gltf({0.2f, 0.6f, 0.9f}, 0.6f, 0.6f, 1.8f));
    assets.write("townsfolk/idler.gltf", zorl::test::box_gltf({0.9f, 0.6f, 0.2f}, 0.6f, 0.6f, 1.8f));
    // The hero arrives at (4, 0, 9); the crier serves (the bulletin), the idler does not.
    write_level("town/square", 5, {townsperson("idler", "", {0, 0, 9}), townsperson("crier", "bulletin", {4, 0, 0})});
    ASSERT_TRUE(enter_world());
    play_state& s = *state;
    look_at(glm::vec3(4, 0, 4), 14, 40);
    const auto crier = s.level_view->npc_render_object(1);
    ASSERT_TRUE(crier);

    point_at(screen(glm::vec3(4, 1, 0)));
    update_surroundings(s, 1.0f / 60.0f);
    EXPECT_EQ(s.world.around.cursor, int(cursor_kind::question));
    EXPECT_EQ(s.world.around.hovered_townsperson, 1);
    EXPECT_FLOAT_EQ(crier->outline_width(), 0.006f);
    EXPECT_EQ(crier->outline_colour(), glm::vec3(1.0f));

    // The townsperson who serves nothing is no question; off both, the outline goes.
    point_at(screen(glm::vec3(0, 1, 9)));
    update_surroundings(s, 1.0f / 60.0f);
    EXPECT_EQ(s.world.around.cursor, int(cursor_kind::normal));
    EXPECT_EQ(s.world.around.hovered_townsperson, -1);
    EXPECT_FLOAT_EQ(crier->outline_width(), 0.0f);

    // A monster standing at the crier's side: the question still wins, and no unit is
    // hovered, so the crier keeps the outline.
    log->send(zorl::test::monster_spawned_body(play_world_support::rat_id, "rat", 4, 0, "", 30, 30));
    ASSERT_TRUE(frames_until([&] { return monster_of(play_world_support::rat_id) != nullptr; }));
    point_at(screen(glm::vec3(4, 1, 0)));
    update_surroundings(s, 1.0f / 60.0f);
    EXPECT_EQ(s.world.around.cursor, int(cursor_kind::question));
    EXPECT_EQ(s.world.around.hovered, nullptr);
    EXPECT_FLOAT_EQ(crier->outline_width(), 0.006f);
}

TEST_F(gl_play_surroundings, walking_out_of_reach_closes_the_altar_the_counter_and_the_marketplace)
{
    if (!window)
        GTEST_SKIP();
    // Around the hero's arrival at (4, 0, 9): the smith, a herbalist and the market,
    // each with a reach of 3.
    write_level("town/square", 5,
                {townsperson("smith", "upgrade", {6, 0, 9}), townsperson("herbs", "herbalist", {4, 0, 11}),
                 townsperson("broker", "market", {2, 0, 9})});
    ASSERT_TRUE(enter_world());
    play_state& s = *state;
    trader herbalist;
    herbalist.id = "herbalist";
    trader smith_trader;
    smith_trader.id = "weaponsmith"; // nobody here offers it
    const auto open_all = [&](const trader* at_counter) {
        s.interface.altar.toggle();
        if (!s.interface.altar.is_open())
            s.interface.altar.toggle();
        s.interface.counter.open(at_counter);
        s.marketplace.set_open(true);
    };

    open_all(&herbalist);
    s.bag_window.allow_combining(true);
    update_surroundings(s, 1.0f / 60.0f);
    EXPECT_TRUE(s.interface.altar.is_open());
    EXPECT_TRUE(s.interface.counter.is_open());
    EXPECT_TRUE(s.marketplace.is_open());

    // A counter whose trader has no townsperson here closes; the others stay.
    s.interface.counter.open(&smith_trader);
    update_surroundings(s, 1.0f / 60.0f);
    EXPECT_FALSE(s.interface.counter.is_open());
    EXPECT_TRUE(s.interface.altar.is_open());

    // Four steps away every townsperson is out of reach: all close in that frame.
    open_all(&herbalist);
    s.hero.user->place(glm::vec3(4, 0, 2));
    update_surroundings(s, 1.0f / 60.0f);
    EXPECT_FALSE(s.interface.altar.is_open());
    EXPECT_FALSE(s.interface.counter.is_open());
    EXPECT_FALSE(s.marketplace.is_open());
}

TEST_F(gl_play_surroundings, cast_glows_start_and_stay_at_the_casting_hand)
{
    if (!window)
        GTEST_SKIP();
    ASSERT_TRUE(enter_world());
    ASSERT_TRUE(frames_until([&] { return state->others.avatars.count(other_player) == 1; }));
    play_state& s = *state;
    // The cast point as start-up installs it: the weapon hand's tip within 3 m of the aim point.
    install_unit_lookups(s);
    net::player_entry& gorm_entry = *std::find_if(s.client.players().begin(), s.client.players().end(),
                                                  [](const net::player_entry& p) { return p.id == other_player; });
    gorm_entry.weapon = "staff";
    gorm_entry.look_changed = true;
    s.others.update(1.0f / 60.0f);
    s.others.update(1.0f / 60.0f); // a posed staff knows its tip
    remote_players::avatar& gorm = *s.others.avatars.at(other_player);
    const std::optional<glm::vec3> tip = gorm.weapon.tip_position();
    ASSERT_TRUE(tip);
    ASSERT_GT(glm::distance(*tip, gorm.unit->aim_point()), 0.05f) << "the tip must tell itself from the aim point";

    read_skills(R"({"skills": [{"id": "fire_bolt", "spell": {"cast_time": 20, "range": 20}}]})");
    const std::optional<cast_particles_look> look = cast_particles_look_for("fire_bolt");
    ASSERT_TRUE(look);
    s.particles.emplace(scene);
    const auto glow_of = [&](std::uint32_t key, bool hand) -> const spell_particles::entry* {
        for (const spell_particles::entry& e : s.particles->entries())
            if (e.cast_key == int(key) && e.at_hand == hand)
                return &e;
        return nullptr;
    };
    // Gorm's cast, as the server tells of it, starts at his staff's tip.
    log->send(zorl::test::world_event_body(3, other_player, 0, 20, "fire_bolt", 0, 0, 0, 0));
    ASSERT_TRUE(frames_until([&] { return glow_of(other_player, true) != nullptr; }));
    {
        const spell_particles::entry& e = *glow_of(other_player, true);
        const glm::vec3 raised = e.from - glm::vec3(0, e.look.height, 0);
        EXPECT_LT(glm::distance(raised, *tip), glm::distance(raised, gorm.unit->aim_point()))
            << "nearer the tip than the aim point";
    }
    // The player casts the same with nothing in hand (the player's own casting hooks
    // start it so).
    const std::shared_ptr<player> hero = s.hero.user;
    s.particles->start_cast(own_unit, hero->position(), cast_point(s, hero), *look, 20);
    EXPECT_EQ(cast_point(s, hero), hero->aim_point()) << "no weapon: the aim point";

    // Both walk; the glows follow: at the hand for the hand's emitters, at the feet
    // for the rest.
    hero->place(hero->position() + glm::vec3(1, 0, 0));
    gorm.unit->set_position(gorm.unit->position() + glm::vec3(0, 0, 0.5f));
    update_looks(s, 1.0f / 60.0f);
    const glm::vec3 gorm_tip = *gorm.weapon.tip_position();
    std::size_t at_hand = 0, at_feet = 0;
    ASSERT_TRUE(glow_of(other_player, false) && glow_of(own_unit, false)) << "the look has emitters at the feet too";
    for (const spell_particles::entry& e : s.particles->entries()) {
        const glm::vec3 raised = e.from - glm::vec3(0, e.look.height, 0);
        if (e.cast_key == int(own_unit)) {
            const glm::vec3 want = e.at_hand ? cast_point(s, hero) : hero->position();
            EXPECT_LT(glm::distance(raised, want), 1e-3f) << (e.at_hand ? "the hero's hand" : "the hero's feet");
            (e.at_hand ? at_hand : at_feet)++;
        } else if (e.cast_key == int(other_player)) {
            const glm::vec3 want = e.at_hand ? gorm_tip : gorm.instance->position();
            EXPECT_LT(glm::distance(raised, want), 1e-3f) << (e.at_hand ? "Gorm's staff tip" : "Gorm's feet");
        }
    }
    EXPECT_GT(at_hand, 0u);
    EXPECT_GT(at_feet, 0u);
    read_skills("");
}

} // namespace
