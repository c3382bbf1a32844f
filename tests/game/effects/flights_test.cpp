// The flights on a real scene without drawing, with looks that carry no meshes: how a
// flight follows its target, arrives, times out, the order of the arrival callbacks,
// the light cap, and the frames its objects are placed with.
#include "game/effects/flights.h"

#include "engine/scene/light.h"
#include "engine/scene/particle_emitter.h"
#include "engine/scene/scene_3d.h"
#include "game/effects/spell_particles.h"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace {

using glm::vec3;
using vessarine::flight_look;
using vessarine::flights;

// The default tolerance is wider than a single rounding needs, because positions here are summed
// up over many updates.
void expect_near(const vec3& got, const vec3& want, const std::string& what = "", float tolerance = 1e-4f)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << what << " component " << i;
}

// No meshes: one oriented and one plain emitter, a puff, optionally a light.
flight_look bare_look(bool lit = false)
{
    // Core, arrow and streak are left unset, so a flight with this look puts just its two emitters
    // into the scene, and the tests can count objects without meshes.
    flight_look look;
    look.spell_id = "bare";
    vessarine::flight_layer coil;
    coil.style = 11;
    coil.count = 10;
    coil.oriented = true;
    vessarine::flight_layer glow;
    glow.style = 4;
    glow.count = 5;
    // The oriented layer comes first: the emitter tests rely on emitters[0] being the turned one
    // and emitters[1] the plain one.
    look.layers = {coil, glow};
    vessarine::particle_look puff;
    puff.style = 4;
    puff.count = 3;
    puff.once = true;
    puff.lifetime = 0.3f;
    puff.duration = 0.3f;
    look.puff = puff;
    if (lit)
        look.light_colour = {1, 0.5f, 0.2f};
    return look;
}

vessarine::flight_target fixed(vec3 point)
{
    // The point is captured by value, because the flight keeps the getter and asks it again in
    // later updates, long after the argument is gone.
    return [point]() -> std::optional<vec3> { return point; };
}

// The order of the members matters: the flights hold a plain pointer to the particles, and members
// are destroyed in reverse, so the flights go first. The unique_ptr lets a test end them early
// while scene and particles live on.
struct flight_set : ::testing::Test {
    std::shared_ptr<zorl::scene_3d> scene = std::make_shared<zorl::scene_3d>();
    vessarine::spell_particles particles{scene};
    std::unique_ptr<flights> set = std::make_unique<flights>(scene, &particles);

    std::size_t in_scene() { return scene->children().size(); }
};

TEST_F(flight_set, a_flight_flies_straight_at_its_speed_and_arrives_at_the_target_point)
{
    std::vector<std::pair<vec3, vec3>> arrived;
    set->launch({0, 0, 0}, fixed({10, 0, 0}), bare_look(), 4.0f, 10.0f,
                [&](const vec3& point, const vec3& direction) { arrived.emplace_back(point, direction); });
    ASSERT_EQ(set->count(), 1u);
    // The direction must be there straight after launch, before any update has run.
    expect_near(set->in_flight()[0].direction, {1, 0, 0}, "aimed at launch");
    EXPECT_EQ(in_scene(), 2u);
    set->update(0.5f);
    expect_near(set->in_flight()[0].position, {2, 0, 0}, "after 0.5 s");
    EXPECT_FLOAT_EQ(set->in_flight()[0].travelled, 2.0f);
    // 2 + 0.5 x 4 per update; at 8 the distance (2) is within 0.45 + one step (2).
    set->update(0.5f);
    // From 4 the flight moves on to 6 and is still 4 m away, more than 0.45 + 2, so the next
    // update moves it as well instead of ending it.
    set->update(0.5f);
    EXPECT_EQ(set->count(), 1u);
    expect_near(set->in_flight()[0].position, {6, 0, 0}, "after 1.5 s");
    set->update(0.5f);
    expect_near(set->in_flight()[0].position, {8, 0, 0}, "after 2 s");
    EXPECT_TRUE(arrived.empty());
    set->update(0.5f);
    ASSERT_EQ(arrived.size(), 1u);
    // The flight stood at 8 when it arrived, yet the callback gets 10, the point where an impact
    // belongs.
    expect_near(arrived[0].first, {10, 0, 0}, "the target, not the flight's position");
    expect_near(arrived[0].second, {1, 0, 0}, "direction");
    EXPECT_EQ(set->count(), 0u);
    // Both emitters have left the scene; each burst is one child of its own.
    EXPECT_EQ(in_scene(), particles.bursts().size()) << "only its trail puffs stay";
}

TEST_F(flight_set, a_moving_target_is_followed_and_a_lost_one_is_never_asked_again)
{
    vec3 target{0, 0, 10};
    int asked = 0;
    bool lost = false;
    // Captures by reference, so the test steers the running flight by changing target and lost
    // between updates.
    auto getter = [&]() -> std::optional<vec3> {
        ++asked;
        if (lost)
            return std::nullopt;
        return target;
    };
    vec3 arrived_at{-1.0f};
    set->launch({0, 0, 0}, getter, bare_look(), 2.0f, 20.0f, [&](const vec3& p, const vec3&) { arrived_at = p; });
    // The launch itself asks once, and each update once more while the target is known.
    EXPECT_EQ(asked, 1);
    target = {10, 0, 0};
    set->update(0.1f);
    EXPECT_EQ(asked, 2);
    // The flight was still at the origin when the target moved, so the new direction is exactly
    // +x, with nothing left of the old +z.
    expect_near(set->in_flight()[0].direction, {1, 0, 0}, "turned to the moved target");
    lost = true;
    set->update(0.1f);
    EXPECT_EQ(asked, 3);
    // The bound keeps a flight that never arrives from hanging the test. 10 m at 2 m/s take at
    // most 50 updates of 0.1 s, well under the 100 allowed and the time limit of 20 s.
    for (int i = 0; i < 100 && set->count() > 0; ++i)
        set->update(0.1f);
    // Still 3: the one empty answer was final, and the rest of the way was flown without the
    // getter.
    EXPECT_EQ(asked, 3);
    expect_near(arrived_at, {10, 0, 0}, "flew on to the last point known");
}

TEST_F(flight_set, edge_cases_of_launch)
{
    struct row {
        const char* name;
        vec3 from;
        bool getter_gives;
        vec3 target;
        float speed, time_limit;
        float want_speed, want_max_age;
        bool arrives_first_update;
        vec3 want_direction;
    };
    // Without a target the launch point itself becomes the target. The second row is sqrt(0.24^2 +
    // 0.32^2) = 0.4 m away, which still gives a direction of (0.6, 0, 0.8); below 0.001 m the
    // direction falls back to +z. A speed of 0.5 is raised to 1, and a time limit of 0 or less
    // becomes 4 s.
    const row rows[] = {
        {"getter gives nothing at launch", {1, 2, 3}, false, {9, 9, 9}, 5, 3, 5, 3, true, {0, 0, 1}},
        {"within 0.45 of the target", {0, 0, 0}, true, {0.24f, 0, 0.32f}, 1, 3, 1, 3, true, {0.6f, 0, 0.8f}},
        {"closer than 0.001", {0, 0, 0}, true, {0.0005f, 0, 0}, 2, 3, 2, 3, true, {0, 0, 1}},
        {"slow and without a time limit", {0, 0, 0}, true, {0, 0, 50}, 0.5f, 0, 1, 4, false, {0, 0, 1}},
        {"a negative time limit", {0, 0, 0}, true, {0, 50, 0}, 3, -2, 3, 4, false, {0, 1, 0}},
    };
    for (const row& r : rows) {
        // A new set for each row, so in_flight()[0] is that row's flight; it is gone again at the
        // end of the pass.
        flights local(scene, &particles);
        int calls = 0;
        // -7 occurs in no row, so a callback that failed to write its values would show.
        vec3 point{-7.0f}, direction{-7.0f};
        const vec3 target = r.target;
        const bool gives = r.getter_gives;
        local.launch(
            r.from, [=]() -> std::optional<vec3> { return gives ? std::optional<vec3>(target) : std::nullopt; },
            bare_look(), r.speed, r.time_limit,
            [&](const vec3& p, const vec3& d) {
                ++calls;
                point = p;
                direction = d;
            });
        EXPECT_FLOAT_EQ(local.in_flight()[0].speed, r.want_speed) << r.name;
        EXPECT_FLOAT_EQ(local.in_flight()[0].max_age, r.want_max_age) << r.name;
        // A short step: at the fastest speed here, 5, it covers 0.05 m, so arrival in this update
        // is down to the 0.45 m radius and not to the step.
        local.update(0.01f);
        EXPECT_EQ(calls, r.arrives_first_update ? 1 : 0) << r.name;
        if (r.arrives_first_update) {
            expect_near(point, gives ? r.target : r.from, r.name);
            expect_near(direction, r.want_direction, r.name);
        } else {
            expect_near(local.in_flight()[0].direction, r.want_direction, r.name);
        }
    }
}

TEST_F(flight_set, a_flight_that_never_catches_up_goes_with_a_last_puff_and_no_callback)
{
    float runaway = 10;
    int calls = 0;
    set->launch(
        {0, 0, 0}, [&]() -> std::optional<vec3> { return vec3(runaway, 0, 0); }, bare_look(), 2.0f, 1.0f,
        [&](const vec3&, const vec3&) { ++calls; });
    std::size_t puffs_before_end = 0;
    for (int i = 0; i < 10; ++i) {
        // The target moves before the update, so the flight sees it 1 m further off each time
        // while gaining only 0.2 m. The age limit of 1 s, reached after ten updates of 0.1 s, is
        // the only way out.
        runaway += 1.0f; // 10 m/s away from a 2 m/s flight
        set->update(0.1f);
        // Noted only while the flight is alive, so after the loop this holds the count from before
        // the update that ended it.
        if (set->count() == 1)
            puffs_before_end = particles.bursts().size();
    }
    EXPECT_EQ(set->count(), 0u);
    EXPECT_EQ(calls, 0);
    // Exactly one more: the ending flight drops a single puff, even in an update where its
    // interval might be due as well.
    EXPECT_EQ(particles.bursts().size(), puffs_before_end + 1) << "the last puff";
    EXPECT_EQ(in_scene(), particles.bursts().size()) << "only the puffs stay";
}

TEST_F(flight_set, puffs_drop_every_interval)
{
    flight_look look = bare_look();
    look.puff_interval = 0.1f;
    // An empty callback is allowed; these flights are launched just to be watched.
    set->launch({0, 0, 0}, fixed({0, 0, 100}), look, 1.0f, 10.0f, nullptr);
    for (int i = 0; i < 10; ++i)
        set->update(0.05f);
    // 10 x 0.05 s = 0.5 s, which holds five intervals of 0.1 s. The particles are not updated
    // here, so puffs older than their 0.3 s lifetime are still listed.
    EXPECT_EQ(particles.bursts().size(), 5u);
    // The last puff lies at 0.5 m, where the tenth update put the flight: a flight moves first and
    // drops its puff afterwards.
    expect_near(particles.bursts().back().from, {0, 0, 0.5f}, "at the new position");
}

TEST_F(flight_set, callbacks_run_after_every_flight_moved_in_list_order_and_may_launch)
{
    std::vector<std::string> order;
    vec3 last_seen{-1.0f};
    auto record = [&](std::string name) {
        // The name is copied into the callback because the parameter ends when record returns; the
        // rest is captured by reference and outlives the update.
        return [&, name](const vec3&, const vec3&) {
            order.push_back(name);
            // The far flight, after the arrivals in the list, has already moved.
            if (order.size() == 1)
                last_seen = set->in_flight().back().position;
            // Launching here adds to the list while callbacks are still being run. The update must
            // not hold references into the list across a callback, or the growth could leave them
            // dangling.
            if (name == "b")
                set->launch({0, 0, 0}, fixed({0, 0, 30}), bare_look(), 1.0f, 10.0f, nullptr);
        };
    };
    // a, b and c start within 0.45 m of their targets and arrive in the same update. The far
    // flight stands between b and c in the list, so the order of the calls also has to hold across
    // a flight that stays.
    set->launch({0, 0, 0}, fixed({0, 0, 0.2f}), bare_look(), 1.0f, 10.0f, record("a"));
    set->launch({0, 0, 0}, fixed({0.2f, 0, 0}), bare_look(), 1.0f, 10.0f, record("b"));
    set->launch({0, 0, 0}, fixed({0, 0, 50}), bare_look(), 10.0f, 10.0f, nullptr);
    set->launch({0, 0, 0}, fixed({0, 0.1f, 0}), bare_look(), 1.0f, 10.0f, record("c"));
    set->update(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
    expect_near(last_seen, {0, 0, 1}, "the far flight moved before the first callback");
    // The far flight and the one launched by b remain; the new one is appended, hence index 1.
    ASSERT_EQ(set->count(), 2u);
    expect_near(set->in_flight()[1].position, {0, 0, 0}, "launched in a callback, not moved yet");
    set->update(0.1f);
    expect_near(set->in_flight()[1].position, {0, 0, 0.1f}, "moved in the next update");
}

TEST_F(flight_set, at_most_six_flight_lights_and_the_count_falls_as_they_go)
{
    // The first arrives in the first update; the other six fly on.
    set->launch({0, 0, 0}, fixed({0, 0, 0.1f}), bare_look(true), 1.0f, 10.0f, nullptr);
    for (int i = 0; i < 6; ++i)
        set->launch({0, 0, 0}, fixed({0, 0, 100}), bare_look(true), 1.0f, 10.0f, nullptr);
    EXPECT_EQ(set->light_count(), 6u);
    EXPECT_EQ(scene->point_lights().size(), 6u);
    EXPECT_FALSE(set->in_flight()[6].light) << "the seventh flies unlit";
    set->update(0.01f);
    // The arrived flight gave its light back, but the seventh did not take it over: lights are
    // handed out at launch only, or this would be 6 again.
    EXPECT_EQ(set->light_count(), 5u);
    EXPECT_EQ(scene->point_lights().size(), 5u);
    set->launch({0, 0, 0}, fixed({0, 0, 100}), bare_look(true), 1.0f, 10.0f, nullptr);
    ASSERT_TRUE(set->in_flight().back().light) << "a light again once one went";
    EXPECT_EQ(set->light_count(), 6u);
    expect_near(set->in_flight().back().light->position(), {0, 0, 0}, "light at the start point");
    set->update(1.0f);
    // 1 s at 1 m/s: the light has moved along with its flight.
    expect_near(set->in_flight().back().light->position(), {0, 0, 1}, "light follows");
    // Leaving takes every object and light out of the scene, and calls nobody back.
    set.reset();
    EXPECT_TRUE(scene->point_lights().empty());
    EXPECT_EQ(in_scene(), particles.bursts().size());
}

TEST_F(flight_set, emitters_follow_and_oriented_ones_turn_their_y_axis_along_the_flight)
{
    // One flight goes straight up and one is level, so the turning of the emitter is checked for a
    // direction parallel to the up axis too.
    set->launch({1, 1, 1}, fixed({1, 11, 1}), bare_look(), 2.0f, 10.0f, nullptr);
    flight_look look = bare_look();
    set->launch({0, 0, 0}, fixed({3, 0, 4}), look, 1.0f, 10.0f, nullptr);
    set->update(1.0f);
    for (const auto& f : set->in_flight()) {
        ASSERT_EQ(f.emitters.size(), 2u);
        // The flags keep the order of the look's layers and match the emitters by index.
        EXPECT_EQ(f.oriented_flags, (std::vector<bool>{true, false}));
        expect_near(f.emitters[1]->position(), f.position, "plain emitter position");
        EXPECT_FALSE(f.emitters[1]->has_model_matrix());
        const glm::mat4 e = f.emitters[0]->model_matrix();
        // With w = 0 only the rotation acts on the vector, not the translation. The emitter's +y
        // points along the flight here, unlike flight_matrix, where it is +z.
        expect_near(vec3(e * glm::vec4(0, 1, 0, 0)), f.direction, "local +y along the flight");
        expect_near(vec3(e[3]), f.position, "oriented emitter position");
    }
    // The distance is 5, so 1 m covers a fifth of (3, 0, 4).
    expect_near(set->in_flight()[1].position, {0.6f, 0, 0.8f}, "flew 1 m towards (3, 0, 4)");
}

TEST(flight_matrix, local_z_is_the_direction_and_the_spin_turns_about_it)
{
    const vec3 p{1, 2, 3};
    // Straight up and straight down are included because up x d is zero there and the side has to
    // come from somewhere else.
    for (const vec3& d : {vec3(0, 0, 1), vec3(1, 0, 0), glm::normalize(vec3(1, 2, 3)), vec3(0, 1, 0), vec3(0, -1, 0)}) {
        for (float angle : {0.0f, 0.7f, 3.0f}) {
            const glm::mat4 m = vessarine::flight_matrix(p, d, angle);
            expect_near(vec3(m[2]), d, "third column");
            expect_near(vec3(m[3]), p, "fourth column");
            EXPECT_EQ(m[3][3], 1.0f);
            // Unit columns at right angles to each other, with 0 in the bottom row, mean the
            // matrix only turns and moves: a mesh keeps its size and is not sheared at any angle
            // of the spin.
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(m[c][3], 0.0f);
                EXPECT_NEAR(glm::length(vec3(m[c])), 1.0f, 1e-5f);
                for (int k = c + 1; k < 3; ++k)
                    EXPECT_NEAR(glm::dot(vec3(m[c]), vec3(m[k])), 0.0f, 1e-5f);
            }
        }
        // A quarter turn moves the first column onto the second.
        const glm::mat4 still = vessarine::flight_matrix(p, d, 0.0f);
        const glm::mat4 turned = vessarine::flight_matrix(p, d, glm::half_pi<float>());
        // This also fixes the sense of the spin: a positive angle turns the first column towards
        // the second, not away from it.
        expect_near(vec3(turned[0]), vec3(still[1]), "spin");
    }
    // Level flight: side = up x d, so a flight along +z has +x as its side.
    expect_near(vec3(vessarine::flight_matrix(p, {0, 0, 1}, 0)[0]), {1, 0, 0}, "side");
    // Flying straight up, the substitute side is +z.
    expect_near(vec3(vessarine::flight_matrix(p, {0, 1, 0}, 0)[0]), {0, 0, 1}, "side of a vertical flight");
}

} // namespace
