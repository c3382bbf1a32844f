// The effect manager's procedural skill effects: beams, swing arcs and ground cracks.
// Each call builds and uploads a fresh mesh (their random shapes make every one
// different, so none is cached) and appends one record per mesh.
#include "game/effects/effect_manager.h"

#include "engine/gpu/mesh_3d.h"
#include "engine/scene/light.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/effects/beam_look.h"
#include "game/effects/effect_materials.h"
#include "game/effects/skill_meshes.h"
#include "game/effects/swing_look.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>

namespace vessarine {

// The polylines go into beam_lines_, a member that the next call refills, so the span over it is
// used up within this call. The wide glow layer is added before the core layer, and both share
// lifetime, flicker and delay, so they stay in step. A look with no glow width or no glow strength
// gives the core layer alone.
void effect_manager::add_beam(const glm::vec3& from, const glm::vec3& to, const beam_look& look, float delay)
{
    beam_polylines(from, to, look, beam_random, beam_lines_);
    const std::span<const polyline> lines = beam_lines_.view();
    if (lines.empty())
        return;
    if (look.glow_width > 0.0f && look.glow_strength > 0.0f)
        add_beam_layer(lines, look.glow_colour, look.glow_width, look.glow_strength, look.lifetime, look.flicker,
                       delay);
    add_beam_layer(lines, look.core_colour, look.core_width, look.core_strength, look.lifetime, look.flicker, delay);

    if (look.light_intensity > 0.0f) {
        auto light =
            std::make_shared<zorl::point_light>((look.core_colour + look.glow_colour) * 0.5f, look.light_range);
        // The light starts at zero intensity and carries its peak in the record, so that it does
        // not shine at the moment it is made, even with a delay still to run.
        light->set_intensity(0.0f);
        light->set_position(to + glm::vec3(0.0f, 1.2f, 0.0f));
        effect_light record;
        record.light = std::move(light);
        record.peak_intensity = look.light_intensity;
        record.lifetime = std::max(0.1f, look.lifetime);
        record.delay = delay;
        record.double_blink = look.flicker;
        add_light(std::move(record));
    }
}

// Colour and width are built into the vertices, while strength only goes into the record. The glow
// material starts at opacity 0, so a layer is invisible when it is made.
void effect_manager::add_beam_layer(std::span<const polyline> lines, const glm::vec3& colour, float width,
                                    float strength, float lifetime, bool flicker, float delay)
{
    // World space: the instance stays at the origin.
    effect record = start_effect(upload_effect_mesh(beam_layer_geometry(lines, colour, width), effect_material(1.0f)),
                                 glm::vec3(0.0f), glow_material(0.0f));
    record.kind = effect_kind::curve;
    record.lifetime = std::max(0.1f, lifetime);
    record.strength = strength;
    record.delay = delay;
    record.double_blink = flicker;
    add_effect(std::move(record));
}

void effect_manager::add_swing_arc(const glm::vec3& origin, const glm::vec3& facing, swing_look look, float delay)
{
    const glm::mat4 frame = swing_arc_frame(origin, facing, look.tilt_degrees);
    effect record =
        start_effect(upload_effect_mesh(swing_arc_geometry(look), effect_material(1.0f)), origin, glow_material(0.0f));
    // start_effect is given only the origin, so the full frame with facing and tilt has to be set
    // afterwards. The same frame is kept as base_matrix beside the spin, which is in radians: a
    // sweep of 90 degrees is stored as about 1.571.
    record.object->set_model_matrix(frame);
    record.kind = effect_kind::sweep;
    record.lifetime = std::max(0.05f, look.lifetime);
    record.strength = look.strength;
    record.delay = delay;
    record.base_matrix = frame;
    record.spin = glm::radians(look.sweep_degrees);
    add_effect(std::move(record));
}

void effect_manager::add_ground_cracks(const glm::vec3& centre, int count, const glm::vec3& glow, const glm::vec3& seam,
                                       float length, float lifetime)
{
    effect_geometry cracks = ground_cracks_geometry(centre, count, glow, seam, length, ground(), crack_random);
    // No cracks, no effect (the base direction has been drawn all the same).
    if (cracks.vertices.empty())
        return;
    // The emptiness test has to come before this line, because the geometry is moved into the
    // upload here.
    effect record =
        start_effect(upload_effect_mesh(std::move(cracks), effect_material(1.0f)), centre, glow_material(0.0f));
    record.kind = effect_kind::flash;
    record.strength = 1.0f;
    record.lifetime = std::max(0.1f, lifetime);
    add_effect(std::move(record));
}

} // namespace vessarine
