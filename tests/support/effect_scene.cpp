/*
 * Sets up a repeatable stage for effects on top of renderer_test and logs what the effect manager
 * holds after each update. step moves the effects on and records them without drawing, while
 * picture draws without moving time, so a test chooses the moment of each image by the steps it
 * takes before it.
 */
#include "tests/support/effect_scene.h"

#include "engine/render/renderer_3d.h"
#include "engine/scene/camera.h"
#include "engine/scene/light.h"
#include "engine/scene/material.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/scene_3d.h"
#include "game/effects/effect_manager.h"
#include "tests/support/lit_scene.h"

#include <glm/gtc/constants.hpp>

#include <cstdio>
#include <sstream>

namespace zorl::test {

void effect_scene::SetUp()
{
    renderer_test::SetUp();
    // Without a window, effects and ground stay null; the resets in TearDown accept that.
    if (!window)
        return;
    renderer->set_clear_colour(clear_colour);
    scene->set_shader(lit);
    // Lit by ambient alone, so that the ground shows one flat grey everywhere and
    // what the effects add stands out against it.
    auto sun = std::make_shared<zorl::light>();
    sun->set_ambient(glm::vec3(1.0f));
    sun->set_diffuse(glm::vec3(0.0f));
    sun->set_specular(glm::vec3(0.0f));
    scene->set_light(sun);
    ground = std::make_shared<zorl::mesh_instance_3d>(ground_mesh(20.0f, ground_colour));
    ground->set_material(plain_material(1.0f, true));
    scene->add_child(ground);

    auto camera = scene->camera();
    camera->set_position({0.0f, 9.0f, 11.0f});
    camera->set_rotation({-40.0f, 0.0f, 0.0f});
    camera->set_fov(glm::radians(60.0f));

    // These states are static and carry over from earlier tests in the process, so they are put
    // back before the manager is made.
    restart_visual_random();
    effects = std::make_unique<vessarine::effect_manager>(scene);
    // The reference pixel needs a drawn frame, and this one comes before a test can add effects.
    // It is taken near the left edge at half height.
    renderer->draw_frame();
    ground_seen = pixel(2, height / 2);
}

void effect_scene::TearDown()
{
    // The manager was built on the scene, so it goes before the base class tears its part down.
    effects.reset();
    ground.reset();
    renderer_test::TearDown();
}

void effect_scene::restart_visual_random()
{
    vessarine::effect_manager::spike_random = {24680};
    vessarine::effect_manager::beam_random = {97531};
    vessarine::effect_manager::crack_random = {90210};
}

void effect_scene::step(int frames, float dt)
{
    for (int i = 0; i < frames; ++i) {
        effects->update(dt);
        std::ostringstream line;
        // The number goes up before printing, so the first line says frame 1, and it runs on
        // across calls of step.
        line << "frame " << ++frame_number << ": " << effects->effects.size() << " effects, " << effects->lights.size()
             << " lights;" << record();
        recorded.push_back(line.str());
    }
}

void effect_scene::picture(const std::string& name)
{
    renderer->draw_frame();
    save_framebuffer_png(name, width, height);
}

std::string effect_scene::record() const
{
    std::ostringstream out;
    for (const vessarine::effect& e : effects->effects) {
        // The last field is the material's dissolve value, or -1 when the effect has no object or
        // no material.
        const auto material = e.object ? e.object->material() : nullptr;
        out << ' ' << static_cast<int>(e.kind) << '/' << e.key << '/' << e.age << '/'
            << (material ? material->dissolve() : -1.0f);
    }
    return out.str();
}

} // namespace zorl::test
