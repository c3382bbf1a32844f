// Other players' avatars acting their casts on real glTF bodies: the whole-body clip
// fitted to the cast, the cast over the legs of a walking avatar (the walk going on
// where it was), spells that move or hold the whole body, an unknown skill, and a cast
// that stops early.
#include "engine/model/animation_clip.h"
#include "engine/model/animator.h"
#include "engine/model/gltf_instance_3d.h"
#include "game/net/remote_players.h"
#include "game/world/skills.h"
#include "tests/support/avatar_world.h"
#include "tests/support/renderer_test.h"

#include <gtest/gtest.h>

namespace {

using vessarine::net::player_entry;

// Every clip of the test bodies lasts 1 s; "Slash" lets go half way.
constexpr const char* cast_skills = R"({"skills": [
  {"id": "cleave", "spell": {"cast_time": 2.0, "animation": "Slash", "animation_release": 0.5}},
  {"id": "sprint_cut", "spell": {"cast_time": 2.0, "animation": "Slash", "animation_release": 0.5,
                                 "while_moving": true}},
  {"id": "whirl", "spell": {"cast_time": 2.0, "animation": "Slash", "animation_release": 0.5,
                            "whole_body": true}}
]})";

std::string clip_of(const vessarine::remote_players::avatar& a)
{
    const auto clip = a.instance->animator()->current_clip();
    return clip ? clip->name : std::string();
}

class gl_avatar_cast_motion : public zorl::test::renderer_test {
protected:
    void SetUp() override
    {
        renderer_test::SetUp();
        if (!window)
            return;
        zorl::test::write_avatar_assets(assets);
        vessarine::read_skills(cast_skills);
        world = std::make_unique<zorl::test::avatar_world>(assets, scene);
        world->client.players().push_back(zorl::test::avatar_entry(7, "Gorm"));
        world->step();
        gorm = world->find(7);
    }
    void TearDown() override
    {
        world.reset();
        vessarine::read_skills("");
        zorl::test::unload_avatar_tables();
        renderer_test::TearDown();
    }
    void walk()
    {
        world->client.players()[0].movement_mode = 1;
        world->step(0.1f);
        world->step(0.1f);
    }

    zorl::test::temp_dir assets;
    std::unique_ptr<zorl::test::avatar_world> world;
    vessarine::remote_players::avatar* gorm = nullptr;
};

TEST_F(gl_avatar_cast_motion, standing_the_clip_is_fitted_to_the_cast_on_the_whole_body)
{
    if (!world)
        GTEST_SKIP();
    gorm->start_cast_motion("cleave");
    const auto animator = gorm->instance->animator();
    EXPECT_EQ(clip_of(*gorm), "Slash");
    // Half a second of clip up to the release over the 2 s cast, then the tail at that pace.
    EXPECT_FLOAT_EQ(animator->speed(), 0.25f);
    EXPECT_FLOAT_EQ(gorm->cast_speed, 0.25f);
    EXPECT_FLOAT_EQ(gorm->cast_time_left, 4.0f);
    EXPECT_FALSE(animator->has_overlay());
    EXPECT_FALSE(gorm->cast_may_move_up) << "a spell with a cast time holds the caster still";
}

TEST_F(gl_avatar_cast_motion, walking_the_cast_goes_over_the_legs_and_the_walk_goes_on)
{
    if (!world)
        GTEST_SKIP();
    walk();
    const auto animator = gorm->instance->animator();
    ASSERT_EQ(clip_of(*gorm), "Walk");
    const float walked = animator->time();
    gorm->start_cast_motion("cleave");
    EXPECT_EQ(clip_of(*gorm), "Walk");
    EXPECT_FLOAT_EQ(animator->time(), walked);
    EXPECT_FLOAT_EQ(animator->speed(), 1.0f);
    EXPECT_TRUE(animator->has_overlay());
    EXPECT_TRUE(gorm->cast_on_upper_body);
    EXPECT_FLOAT_EQ(gorm->cast_speed, 0.25f) << "the overlay plays at the fitted speed";
    EXPECT_FLOAT_EQ(gorm->cast_time_left, 4.0f);

    // Stopped early: the overlay goes and the walk stays.
    gorm->end_cast_motion();
    world->step(0.1f);
    EXPECT_FALSE(animator->has_overlay());
    EXPECT_FLOAT_EQ(gorm->cast_time_left, 0.0f);
    EXPECT_EQ(clip_of(*gorm), "Walk");
}

TEST_F(gl_avatar_cast_motion, spells_that_move_or_hold_the_whole_body_never_use_the_overlay)
{
    if (!world)
        GTEST_SKIP();
    walk();
    for (const char* skill : {"sprint_cut", "whirl"}) {
        gorm->start_cast_motion(skill);
        EXPECT_EQ(clip_of(*gorm), "Slash") << skill;
        EXPECT_FALSE(gorm->instance->animator()->has_overlay()) << skill;
    }
    EXPECT_TRUE(gorm->whole_body_cast);
}

TEST_F(gl_avatar_cast_motion, an_unknown_skill_plays_the_casting_clip_for_its_length)
{
    if (!world)
        GTEST_SKIP();
    gorm->start_cast_motion("no_such_skill");
    // "Interact" is not in the body: the class's casting clip plays once at speed 1.
    EXPECT_EQ(clip_of(*gorm), "Spell1");
    EXPECT_EQ(gorm->cast_clip, "Interact");
    EXPECT_FLOAT_EQ(gorm->instance->animator()->speed(), 1.0f);
    EXPECT_FLOAT_EQ(gorm->cast_time_left, 1.0f);
    EXPECT_FALSE(gorm->whole_body_cast);
}

} // namespace
