// The recording test scene of the spell effects: a window with the 3D renderer, a
// grey lit ground plane seen from a fixed camera, and an effect manager on the
// scene, with the effects' random states put back to their start values so that a
// picture comes out the same in every run. step() advances the manager frame by
// frame and keeps a line per frame of what was alive (frames()); picture() draws a
// frame and saves it under test-output. Suites deriving from it are named gl_...
#pragma once

#include "tests/support/renderer_test.h"

#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <vector>

namespace vessarine {
class effect_manager;
}

namespace zorl {
class mesh_instance_3d;
}

namespace zorl::test {

class effect_scene : public renderer_test {
protected:
    static constexpr glm::vec3 clear_colour{0.02f, 0.02f, 0.03f};
    static constexpr glm::vec3 ground_colour{0.35f, 0.35f, 0.35f};

    void SetUp() override;
    void TearDown() override;

    // Puts the three effect random states back to their start values.
    static void restart_visual_random();

    // Advances the manager by frames updates of dt seconds, recording each.
    void step(int frames, float dt);
    // Draws one frame and saves it as test-output/<name>.png.
    void picture(const std::string& name);
    // The colour of bare ground in the picture, read before any effect was added.
    rgba8 ground_pixel() const { return ground_seen; }

    // What the manager held after each step: "frame N: E effects, L lights; kind/key/opacity ...".
    const std::vector<std::string>& frames() const { return recorded; }
    // One text of the manager's effects now, in list order: "kind key age opacity" each.
    std::string record() const;

    std::unique_ptr<vessarine::effect_manager> effects;
    std::shared_ptr<::zorl::mesh_instance_3d> ground;

private:
    std::vector<std::string> recorded;
    rgba8 ground_seen;
    int frame_number = 0;
};

} // namespace zorl::test
