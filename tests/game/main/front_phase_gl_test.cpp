// The scene the renderer draws around the front screen: the stage's scene with its
// own clear colour while it is shown, and the world's clear colour kept for the way
// back.
#include "engine/render/renderer_3d.h"
#include "engine/scene/scene_3d.h"
#include "game/main/front_phase.h"
#include "tests/support/renderer_test.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

namespace {

class gl_front_phase : public zorl::test::renderer_test {
protected:
    // What GL clears with now.
    glm::vec3 gl_clear_colour() const
    {
        float rgba[4] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }
};

TEST_F(gl_front_phase, the_worlds_clear_colour_survives_a_visit_to_the_stage)
{
    const auto& world = scene; // the renderer draws it, as after start-up
    const auto stage = std::make_shared<zorl::scene_3d>();
    glm::vec3 saved = renderer->clear_colour(); // as start-up saves it
    const glm::vec3 level_colour{0.2f, 0.3f, 0.4f}, stage_colour{0.7f, 0.6f, 0.5f};
    renderer->set_clear_colour(level_colour); // a level entered since

    vessarine::show_scene(*renderer, stage, world, stage_colour, saved);
    EXPECT_EQ(renderer->scene(), stage);
    EXPECT_EQ(renderer->clear_colour(), stage_colour);
    EXPECT_EQ(gl_clear_colour(), stage_colour);
    EXPECT_EQ(saved, level_colour);

    // Asking again for the scene drawn changes nothing.
    vessarine::show_scene(*renderer, stage, world, glm::vec3(1.0f), saved);
    EXPECT_EQ(renderer->clear_colour(), stage_colour);
    EXPECT_EQ(saved, level_colour);

    vessarine::show_scene(*renderer, world, world, glm::vec3(0.0f), saved);
    EXPECT_EQ(renderer->scene(), world);
    EXPECT_EQ(renderer->clear_colour(), level_colour);
    EXPECT_EQ(gl_clear_colour(), level_colour);

    // From another scene than the world's to the stage: nothing of the world is saved
    // over.
    const auto other = std::make_shared<zorl::scene_3d>();
    renderer->set_scene(other);
    renderer->set_clear_colour(glm::vec3(0.9f));
    vessarine::show_scene(*renderer, stage, world, stage_colour, saved);
    EXPECT_EQ(saved, level_colour);
}

} // namespace
