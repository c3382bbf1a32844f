#include "engine/scene/sky.h"

#include "engine/gpu/context_objects.h"
#include "engine/gpu/mesh_3d.h"
#include "engine/gpu/shader.h"
#include "engine/render/draw_context.h"
#include "engine/render/draw_list.h"
#include "engine/scene/detail/sky_shaders.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace zorl {

namespace {

// The smallest sun disc, as an angular radius in degrees.
constexpr float smallest_sun = 0.05f;

// Shared by every sky: made once a context and released with it.
std::shared_ptr<zorl::shader>& sky_program()
{
    // Never destroyed: it is emptied while its context lives, not at process exit.
    static auto* program = new std::shared_ptr<zorl::shader>();
    return *program;
}

void record_bank(draw_list& list, int index, const fog_bank_data& stored)
{
    const fog_bank_data bank = fog_bank_as_sent(stored);
    // A fixed buffer: building the names allocates nothing.
    char name[40];
    const int length = std::snprintf(name, sizeof name, "u_fog_banks[%d].", index);
    const auto member = [&](const char* field) -> std::string_view {
        const int total = std::snprintf(name + length, sizeof name - static_cast<std::size_t>(length), "%s", field);
        return std::string_view(name, static_cast<std::size_t>(length + total));
    };
    list.set_int(member("enabled"), bank.enabled ? 1 : 0);
    list.set_vec3(member("centre"), bank.centre);
    list.set_float(member("radius"), bank.radius);
    list.set_float(member("inner"), bank.inner);
    list.set_float(member("bottom"), bank.bottom);
    list.set_float(member("top"), bank.top);
    list.set_float(member("density"), bank.density);
    list.set_float(member("billow"), bank.billow);
    list.set_vec3(member("color"), bank.color);
    list.set_float(member("spin"), bank.spin);
}

} // namespace

sky::sky(const std::shared_ptr<mesh_3d>& mesh) : mesh_instance_3d(mesh) {}

sky::~sky() = default;

void sky::draw(draw_list& list, const draw_context& context)
{
    const std::shared_ptr<mesh_3d> geometry = mesh();
    if (!geometry)
        return;
    std::shared_ptr<zorl::shader>& program = sky_program();
    if (!program) {
        program =
            std::make_shared<zorl::shader>(sky_vertex_source(), sky_fragment_source(), zorl::shader::source_strings);
        program->compile();
        release_with_context([] { sky_program().reset(); });
    }

    list.use_shader(program);
    list.set_mat4("u_view_rotation", glm::mat4(glm::mat3(context.view)));
    list.set_mat4("u_projection", context.projection);
    list.set_vec3("u_zenith", settings_.zenith);
    list.set_vec3("u_horizon", settings_.horizon);
    list.set_vec3("u_ground", settings_.ground);
    list.set_float("u_horizon_falloff", std::max(0.01f, settings_.horizon_falloff));

    // The light's front vector points from the scene towards the sun (as the lit
    // shader and the shadow pass take it too), so the disc is drawn along it.
    const float length = glm::length(context.light.direction);
    const glm::vec3 sun = length > 0.0f ? context.light.direction / length : glm::vec3(0.0f, 1.0f, 0.0f);
    list.set_vec3("u_sun_direction", sun);
    // With the light off there is no sun, glow or halo.
    list.set_vec3("u_sun_color", context.light.enabled ? settings_.sun_color : glm::vec3(0.0f));

    const float angle = settings_.sun_size < smallest_sun ? 0.0008726646f : settings_.sun_size * radians_per_degree;
    list.set_float("u_sun_cos_outer", std::cos(angle));
    list.set_float("u_sun_cos_inner", std::cos(0.75f * angle));
    list.set_float("u_sun_glow", std::max(0.0f, settings_.sun_glow));
    list.set_float("u_stars", std::max(0.0f, settings_.stars));
    list.set_float("u_time", context.time);
    list.set_vec3("u_eye_position", context.eye_position);

    const int banks = std::min<int>(max_fog_banks, static_cast<int>(context.fog.banks.size()));
    list.set_int("u_fog_bank_count", banks);
    list.set_int("u_fog_noise", context.fog_noise_unit);
    for (int i = 0; i < banks; ++i)
        record_bank(list, i, context.fog.banks[static_cast<std::size_t>(i)]);

    list.depth_mask(false);
    list.draw_elements(GL_TRIANGLES, geometry->vertex_array(), geometry->index_buffer(), geometry->indices().size());
    list.depth_mask(true);
}

} // namespace zorl
