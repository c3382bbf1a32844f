#include "engine/render/draw_state.h"

#include "engine/render/draw_list.h"
#include "engine/scene/fog.h"
#include "engine/scene/light.h"
#include "engine/gpu/shader.h"
#include "engine/gpu/texture.h"

#include <GL/glew.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace zorl {

namespace {

constexpr int point_light_members = 9;
constexpr int fog_bank_members = 10;
constexpr std::array<const char*, point_light_members> point_light_member_names = {
    "position", "color", "ambient", "diffuse", "specular", "constant", "linear", "quadratic", "range"};
constexpr std::array<const char*, fog_bank_members> fog_bank_member_names = {
    "enabled", "centre", "radius", "inner", "bottom", "top", "density", "billow", "color", "spin"};

constexpr int texture_units = 32;

// The names the draw state sends itself, interned once for the whole run so that a
// frame builds no strings and each resolves to a location once per program:
// "u_point_lights[i].member", "u_fog_banks[i].member", "u_texture_" + unit and the
// frame uniforms.
struct array_uniform_names {
    std::array<std::array<uniform_name, point_light_members>, max_point_lights> point_lights;
    std::array<std::array<uniform_name, fog_bank_members>, max_fog_banks> fog_banks;
    std::array<uniform_name, texture_units> textures;
    std::array<uniform_name, max_point_lights> draw_lights; // "u_draw_lights[i]"
    uniform_name view{"u_view"};
    uniform_name projection{"u_projection"};
    uniform_name eye_position{"u_eye_position"};
    uniform_name time{"u_time"};
    uniform_name resolution{"u_resolution"};
    uniform_name light_enabled{"u_directional_light.enabled"};
    uniform_name light_direction{"u_directional_light.direction"};
    uniform_name light_color{"u_directional_light.color"};
    uniform_name light_ambient{"u_directional_light.ambient"};
    uniform_name light_diffuse{"u_directional_light.diffuse"};
    uniform_name light_specular{"u_directional_light.specular"};
    uniform_name point_light_count{"u_point_light_count"};
    uniform_name draw_light_count{"u_draw_light_count"};
    uniform_name distance_fog_enabled{"u_sky.distance_fog_enabled"};
    uniform_name distance_fog_near{"u_sky.distance_fog_near"};
    uniform_name distance_fog_far{"u_sky.distance_fog_far"};
    uniform_name distance_fog_color{"u_sky.distance_fog_color"};
    uniform_name fog_bank_count{"u_fog_bank_count"};
    uniform_name fog_noise{"u_fog_noise"};
    // The switches add_list_features looks for.
    uniform_name sheen{"u_sheen"};
    uniform_name terrain_extent{"u_terrain_extent"};
    uniform_name texture_enabled{"u_texture_enabled"};
    uniform_name skinning_enabled{"u_skinning_enabled"};
    uniform_name material_specular{"u_material.specular"};
    uniform_name waves{"u_waves"};
    // And those a draw's own features are read from besides.
    uniform_name shadows_enabled{"u_shadows_enabled"};
    uniform_name point_lighting_enabled{"u_point_lighting_enabled"};
    uniform_name fog_limit{"u_material.fog_limit"};
    uniform_name terrain_base_enabled{"u_terrain_base_enabled"};
    uniform_name terrain_layers_enabled{"u_terrain_layers_enabled"};

    array_uniform_names()
    {
        for (int i = 0; i < max_point_lights; ++i)
            for (int m = 0; m < point_light_members; ++m)
                point_lights[i][m].assign("u_point_lights[" + std::to_string(i) + "]." + point_light_member_names[m]);
        for (int i = 0; i < max_fog_banks; ++i)
            for (int m = 0; m < fog_bank_members; ++m)
                fog_banks[i][m].assign("u_fog_banks[" + std::to_string(i) + "]." + fog_bank_member_names[m]);
        for (int unit = 0; unit < texture_units; ++unit)
            textures[unit].assign("u_texture_" + std::to_string(unit));
        for (int i = 0; i < max_point_lights; ++i)
            draw_lights[i].assign("u_draw_lights[" + std::to_string(i) + "]");
    }
};

const array_uniform_names& array_names()
{
    static const array_uniform_names names;
    return names;
}

// What the depth program of a variant depends on: its vertex stage's features.
constexpr std::uint32_t vertex_features = shader_feature::skinning | shader_feature::waves | shader_feature::instanced;

// Whether the segment from a to b meets the box from low to high.
bool segment_meets_box(const glm::vec3& a, const glm::vec3& b, const glm::vec3& low, const glm::vec3& high)
{
    float t0 = 0.0f, t1 = 1.0f;
    const glm::vec3 d = b - a;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::abs(d[axis]) < 1e-6f) {
            if (a[axis] < low[axis] || a[axis] > high[axis])
                return false;
            continue;
        }
        float near = (low[axis] - a[axis]) / d[axis], far = (high[axis] - a[axis]) / d[axis];
        if (near > far)
            std::swap(near, far);
        t0 = std::max(t0, near);
        t1 = std::min(t1, far);
        if (t1 < t0)
            return false;
    }
    return true;
}

} // namespace

draw_state::draw_state() { reset(); }

draw_state::~draw_state()
{
    if (instance_buffer_ != 0)
        glDeleteBuffers(1, &instance_buffer_);
}

void draw_state::begin(const draw_context& context)
{
    context_ = context;
    sent_programs_.clear();
    ++pass_;
    features_ = 0;
    if (!context.point_lights.empty())
        features_ |= shader_feature::point_lights;
    if (!context.fog.banks.empty())
        features_ |= shader_feature::fog_banks;
    if (context.shadows_enabled)
        features_ |= shader_feature::shadows;
    if (context.fog.distance_fog_enabled)
        features_ |= shader_feature::distance_fog;
    stats_ = draw_stats{};
    reset();
    glEnable(GL_BLEND);
    blending_ = true;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    depth_mask_ = 1;
}

void draw_state::reset()
{
    current_shader_.reset();
    current_program_ = 0;
    current_values_ = nullptr;
    current_vertex_array_ = 0;
    current_index_buffer_ = 0;
    polygon_mode_ = -1;
    depth_mask_ = -1;
    // Alpha blending, which begin sets and every transparent draw returns to.
    blend_mode_ = 0;
}

void draw_state::set_shader(std::shared_ptr<zorl::shader> shader) { override_shader_ = std::move(shader); }

int draw_state::uniform_location(const uniform_name& name)
{
    if (current_shader_) {
        const int known = current_shader_->known_location(name.id());
        return known != shader::unknown_location ? known : current_shader_->uniform_location(name.id(), name.view());
    }
    if (current_program_ != 0)
        return glGetUniformLocation(current_program_, name.c_str());
    return -1;
}

int draw_state::uniform_location(std::string_view name)
{
    if (current_shader_)
        return current_shader_->uniform_location(name);
    if (current_program_ != 0)
        return glGetUniformLocation(current_program_, std::string(name).c_str());
    return -1;
}

void draw_state::forget_given()
{
    // The values stay: the programs hold them still. The variant last played is
    // only a guess for the next draw, and may be rebuilt before the next list.
    for (given_values& g : given_)
        g.last_played = nullptr;
    giving_ = nullptr;
    recorded_.reset();
}

void draw_state::play_all(const draw_list& list)
{
    forget_given();
    for (const draw_command& command : list.commands()) {
        ++stats_.commands;
        play(command);
    }
    forget_given();
}

void draw_state::set_unblended_opaque_draws(bool on)
{
    unblended_opaque_ = on;
    if (!on && !blending_) {
        // Blending as begin and the blend modes leave it.
        glEnable(GL_BLEND);
        blending_ = true;
    }
}

void draw_state::blend_for(bool opaque)
{
    if (!unblended_opaque_)
        return;
    // An opaque draw writes alpha 1, which alpha blending turns into the source
    // colour itself: the same pixels without reading the target back. (Adding, mode
    // 1, still adds.)
    const bool on = !opaque || blend_mode_ == 1;
    if (on == blending_)
        return;
    if (on)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    blending_ = on;
}

void draw_state::play_depth(const draw_list& list, std::size_t count)
{
    const std::vector<draw_command>& commands = list.commands();
    count = std::min(count, commands.size());
    const draw_stats kept = stats_;
    depth_only_ = true;
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    forget_given();
    for (std::size_t i = 0; i < count; ++i)
        play(commands[i]);
    forget_given();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    depth_only_ = false;
    const std::uint64_t drawn = stats_.draw_calls - kept.draw_calls;
    stats_ = kept;
    stats_.depth_draws += drawn;
    // Back to the state the list's first command was recorded over, as begin left it.
    reset();
    glEnable(GL_BLEND);
    blending_ = true;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    depth_mask_ = 1;
}

int draw_state::reaching_lights(const glm::vec4& bounds, std::int32_t* into) const
{
    const int lights = int(std::min<std::size_t>(context_.point_lights.size(), max_point_lights));
    // A light whose range ends short of the sphere adds exactly nothing to any of the
    // draw's pixels (it stops at its range), so leaving it out changes none; those
    // kept stay in the frame's order, so the sum is taken in the same order.
    int count = 0;
    for (int i = 0; i < lights; ++i) {
        const point_light_data& light = context_.point_lights[std::size_t(i)];
        if (bounds.w > 0.0f && !(glm::length(light.position - glm::vec3(bounds)) < light.range + bounds.w))
            continue;
        if (into)
            into[count] = i;
        ++count;
    }
    return count;
}

void draw_state::send_draw_lights(const glm::vec4& bounds)
{
    if (context_.point_lights.empty() || depth_only_)
        return;
    const array_uniform_names& names = array_names();
    const int count_location = uniform_location(names.draw_light_count);
    if (count_location < 0)
        return;
    auto send = [&](int location, std::int32_t value) {
        if (location < 0)
            return;
        if (changes(location, &value, std::uint32_t(sizeof value))) {
            glUniform1i(location, value);
            ++stats_.uniform_uploads;
        } else {
            ++stats_.uniforms_kept;
        }
    };
    std::int32_t reaching[max_point_lights];
    const int count = reaching_lights(bounds, reaching);
    for (int i = 0; i < count; ++i)
        send(uniform_location(names.draw_lights[std::size_t(i)]), reaching[i]);
    send(count_location, count);
}

bool draw_state::may_see_fog_bank(const glm::vec4& bounds) const
{
    const std::size_t banks = std::min<std::size_t>(context_.fog.banks.size(), max_fog_banks);
    const glm::vec3 eye = context_.eye_position, centre(bounds);
    for (std::size_t i = 0; i < banks; ++i) {
        const fog_bank_data bank = fog_bank_as_sent(context_.fog.banks[i]);
        if (!bank.enabled)
            continue;
        if (bounds.w <= 0.0f)
            return true;
        // Every look at the sphere runs within its radius of the look at its centre:
        // one that passes the bank's box grown by the radius (and a margin for the
        // march's rounding) may see the bank, and any other cannot.
        const float grow = bounds.w + 0.05f + 0.001f * glm::length(centre - eye);
        const glm::vec3 low(bank.centre.x - bank.radius - grow, bank.centre.y + bank.bottom - grow,
                            bank.centre.z - bank.radius - grow);
        const glm::vec3 high(bank.centre.x + bank.radius + grow, bank.centre.y + bank.top + grow,
                             bank.centre.z + bank.radius + grow);
        if (segment_meets_box(eye, centre, low, high))
            return true;
    }
    return false;
}

const draw_command* draw_state::given(const uniform_name& name) const
{
    if (!giving_ || name.id() >= giving_->by_name.size() || giving_->by_name[name.id()] < 0)
        return nullptr;
    return &giving_->values[std::size_t(giving_->by_name[name.id()])];
}

std::uint32_t draw_state::draw_features(const glm::vec4& bounds) const
{
    if (!giving_)
        return features_;
    const array_uniform_names& n = array_names();
    const auto value_of = [&](const uniform_name& name) -> const uniform_variant* {
        const draw_command* command = given(name);
        if (!command || command->kind == draw_kind::bind_texture)
            return nullptr;
        return &std::get<uniform_value>(command->payload).value;
    };
    const auto int_of = [&](const uniform_name& name) {
        const uniform_variant* v = value_of(name);
        return v && std::holds_alternative<std::int32_t>(*v) ? std::get<std::int32_t>(*v) : 0;
    };
    const auto float_of = [&](const uniform_name& name, float unset) {
        const uniform_variant* v = value_of(name);
        return v && std::holds_alternative<float>(*v) ? std::get<float>(*v) : unset;
    };
    std::uint32_t f = 0;
    if (int_of(n.texture_enabled) == 1)
        f |= shader_feature::texture;
    // Ground without a base texture or painted layers is its vertex colours, as any
    // other surface.
    if (float_of(n.terrain_extent, 0.0f) > 0.0f &&
        (int_of(n.terrain_base_enabled) == 1 || int_of(n.terrain_layers_enabled) != 0))
        f |= shader_feature::terrain;
    if (const uniform_variant* sheen = value_of(n.sheen);
        sheen && std::holds_alternative<glm::vec4>(*sheen) && std::get<glm::vec4>(*sheen).w > 0.0f)
        f |= shader_feature::sheen;
    if (const uniform_variant* specular = value_of(n.material_specular);
        specular && std::holds_alternative<glm::vec3>(*specular) && std::get<glm::vec3>(*specular) != glm::vec3(0.0f))
        f |= shader_feature::specular;
    if (int_of(n.skinning_enabled) == 1)
        f |= shader_feature::skinning;
    if (float_of(n.waves, 0.0f) > 0.0f)
        f |= shader_feature::waves;
    if ((features_ & shader_feature::shadows) && int_of(n.shadows_enabled) == 1)
        f |= shader_feature::shadows;
    if ((features_ & shader_feature::point_lights) && int_of(n.point_lighting_enabled) == 1 &&
        reaching_lights(bounds, nullptr) > 0)
        f |= shader_feature::point_lights;
    // A surface that takes no fog (a fog limit of 0) is drawn the same without it; a
    // sphere wholly nearer than the distance fog's start takes none of that.
    if (float_of(n.fog_limit, 1.0f) > 0.0f) {
        if ((features_ & shader_feature::fog_banks) && may_see_fog_bank(bounds))
            f |= shader_feature::fog_banks;
        const bool nearer_than_fog = bounds.w > 0.0f &&
            glm::length(glm::vec3(bounds) - context_.eye_position) + bounds.w <= context_.fog.distance_fog_near;
        if ((features_ & shader_feature::distance_fog) && !nearer_than_fog)
            f |= shader_feature::distance_fog;
    }
    return f;
}

void draw_state::remember_given(const draw_command& command, std::uint32_t name_id)
{
    if (!giving_ || replaying_)
        return;
    if (name_id >= giving_->by_name.size())
        giving_->by_name.resize(std::size_t(name_id) + 1, -1);
    std::int32_t& slot = giving_->by_name[name_id];
    if (slot < 0) {
        slot = std::int32_t(giving_->values.size());
        giving_->values.emplace_back();
    }
    draw_command& kept = giving_->values[std::size_t(slot)];
    if (command.kind == draw_kind::bind_texture) {
        // Only the unit is played again (the texture stays bound to it); the texture
        // itself is not kept alive.
        kept.kind = command.kind;
        kept.payload = texture_binding{nullptr, std::get<texture_binding>(command.payload).unit};
    } else {
        // The same alternative as before assigns in place: a matrix array keeps its room.
        kept = command;
    }
}

void draw_state::play_variant_for(const glm::vec4& bounds, bool instanced, bool flat_hidden_back)
{
    if (!giving_ || !recorded_)
        return;
    const std::uint32_t drawn = draw_features(bounds) | (instanced ? shader_feature::instanced : 0u);
    std::uint32_t features = drawn;
    // With none of the features, the light is the sun's alone, the same at every
    // pixel of a flat triangle as at its corners; the back faces it would turn
    // round are hidden behind the front ones.
    if (features == 0 && flat_hidden_back)
        features = shader_feature::lit_by_vertex;
    zorl::shader* played = &recorded_->variant(features);
    giving_->last_played = played;
    if (depth_only_ && played->solid_surface())
        played = &recorded_->variant(drawn & vertex_features).depth_only();
    if (played->id() == current_program_ && !current_lacks_given_)
        return;
    if (played->id() != current_program_)
        make_current(recorded_, played);
    // The variant gets every value the lists gave the program, as the program holds
    // them; what it holds already in this pass is not sent again. From now on it gets
    // each value as it comes.
    current_lacks_given_ = false;
    replaying_ = true;
    for (const draw_command& command : giving_->values) {
        if (command.kind == draw_kind::bind_texture)
            send_sampler(std::get<texture_binding>(command.payload).unit);
        else
            play(command);
    }
    replaying_ = false;
}

void draw_state::bind_geometry(std::uint32_t vertex_array, std::uint32_t index_buffer)
{
    if (vertex_array != current_vertex_array_) {
        glBindVertexArray(vertex_array);
        current_vertex_array_ = vertex_array;
    }
    if (index_buffer != current_index_buffer_) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer);
        current_index_buffer_ = index_buffer;
    }
}

void draw_state::set_back_face_culling(bool on)
{
    back_face_culling_ = on;
    if (!on && culling_) {
        glDisable(GL_CULL_FACE);
        culling_ = false;
    }
}

void draw_state::cull_for(bool back_faces_hidden)
{
    const bool cull = back_face_culling_ && back_faces_hidden;
    if (cull == culling_)
        return;
    if (cull) {
        glCullFace(GL_BACK);
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_CULL_FACE);
    }
    culling_ = cull;
}

void draw_state::send_sampler(std::int32_t unit)
{
    int location = -1;
    if (unit >= 0 && unit < texture_units) {
        location = uniform_location(array_names().textures[std::size_t(unit)]);
    } else {
        char name[32];
        const int length = std::snprintf(name, sizeof name, "u_texture_%d", int(unit));
        location = uniform_location(std::string_view(name, std::size_t(length)));
    }
    if (location < 0)
        return;
    if (changes(location, &unit, std::uint32_t(sizeof unit))) {
        glUniform1i(location, unit);
        ++stats_.uniform_uploads;
    } else {
        ++stats_.uniforms_kept;
    }
}

void draw_state::play(const draw_command& command)
{
    switch (command.kind) {
    case draw_kind::polygon_mode: {
        const auto& args = std::get<polygon_mode_args>(command.payload);
        if (args.mode == polygon_mode_) {
            ++stats_.skipped;
            return;
        }
        glPolygonMode(GLenum(args.face), GLenum(args.mode));
        polygon_mode_ = args.mode;
        return;
    }
    case draw_kind::use_shader:
        use_shader(override_shader_ ? override_shader_ : std::get<std::shared_ptr<zorl::shader>>(command.payload));
        return;
    case draw_kind::set_mat4:
    case draw_kind::set_mat4_array:
    case draw_kind::set_vec3:
    case draw_kind::set_vec4:
    case draw_kind::set_vec4_array:
    case draw_kind::set_float:
    case draw_kind::set_int: {
        const auto& u = std::get<uniform_value>(command.payload);
        remember_given(command, u.name.id());
        const int location = uniform_location(u.name);
        if (location < 0)
            return;
        // A single value the program holds already is not sent again.
        auto unchanged = [&](const auto& value) {
            if (changes(location, &value, std::uint32_t(sizeof value)))
                return false;
            ++stats_.uniforms_kept;
            return true;
        };
        switch (command.kind) {
        case draw_kind::set_mat4: {
            const auto& m = std::get<glm::mat4>(u.value);
            if (unchanged(m))
                return;
            glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(m));
            break;
        }
        case draw_kind::set_mat4_array: {
            const auto& ms = std::get<std::vector<glm::mat4>>(u.value);
            if (ms.empty())
                return;
            forget(location, ms.size());
            glUniformMatrix4fv(location, GLsizei(ms.size()), GL_FALSE, glm::value_ptr(ms.front()));
            break;
        }
        case draw_kind::set_vec3: {
            const auto& v = std::get<glm::vec3>(u.value);
            if (unchanged(v))
                return;
            glUniform3f(location, v.x, v.y, v.z);
            break;
        }
        case draw_kind::set_vec4: {
            const auto& v = std::get<glm::vec4>(u.value);
            if (unchanged(v))
                return;
            glUniform4f(location, v.x, v.y, v.z, v.w);
            break;
        }
        case draw_kind::set_vec4_array: {
            const auto& vs = std::get<std::vector<glm::vec4>>(u.value);
            if (vs.empty())
                return;
            forget(location, vs.size());
            glUniform4fv(location, GLsizei(vs.size()), glm::value_ptr(vs.front()));
            break;
        }
        case draw_kind::set_float: {
            const float x = std::get<float>(u.value);
            if (unchanged(x))
                return;
            glUniform1f(location, x);
            break;
        }
        default: {
            const std::int32_t i = std::get<std::int32_t>(u.value);
            if (unchanged(i))
                return;
            glUniform1i(location, i);
            break;
        }
        }
        ++stats_.uniform_uploads;
        return;
    }
    case draw_kind::bind_texture: {
        const auto& binding = std::get<texture_binding>(command.payload);
        if (!binding.texture)
            return;
        binding.texture->bind(std::uint8_t(binding.unit));
        if (binding.unit >= 0 && binding.unit < texture_units)
            remember_given(command, array_names().textures[std::size_t(binding.unit)].id());
        send_sampler(binding.unit);
        return;
    }
    case draw_kind::draw_elements:
    case draw_kind::draw_instanced: {
        const auto& args = std::get<draw_args>(command.payload);
        if (depth_only_ && !args.opaque)
            return;
        play_variant_for(args.bounds, command.kind == draw_kind::draw_instanced,
                         command.kind == draw_kind::draw_elements && args.flat_faces && args.back_faces_hidden &&
                             args.mode == GL_TRIANGLES && !depth_only_);
        send_draw_lights(args.bounds);
        bind_geometry(args.vertex_array, args.index_buffer);
        cull_for(args.back_faces_hidden);
        if (!depth_only_)
            blend_for(args.opaque);
        const void* first = reinterpret_cast<const void*>(std::uintptr_t(args.first_index * sizeof(std::uint32_t)));
        if (command.kind == draw_kind::draw_elements)
            glDrawElements(args.mode, GLsizei(args.index_count), GL_UNSIGNED_INT, first);
        else
            glDrawElementsInstanced(args.mode, GLsizei(args.index_count), GL_UNSIGNED_INT, first,
                                    GLsizei(args.instance_count));
        ++stats_.draw_calls;
        return;
    }
    case draw_kind::draw_with_matrices: {
        const auto& args = std::get<instanced_draw_args>(command.payload);
        if (depth_only_ && !args.opaque)
            return;
        play_variant_for(args.bounds, true);
        send_draw_lights(args.bounds);
        if (!depth_only_)
            blend_for(args.opaque);
        play_instanced_matrices(args);
        return;
    }
    case draw_kind::depth_mask: {
        const std::int32_t on = std::get<bool>(command.payload) ? 1 : 0;
        if (on == depth_mask_) {
            ++stats_.skipped;
            return;
        }
        glDepthMask(on ? GL_TRUE : GL_FALSE);
        depth_mask_ = on;
        return;
    }
    case draw_kind::blend_mode: {
        const std::int32_t mode = std::get<std::int32_t>(command.payload);
        if (mode == blend_mode_) {
            ++stats_.skipped;
            return;
        }
        if (mode == 1) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            blending_ = true;
        } else if (mode == 0 || mode == 2) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            blending_ = true;
        }
        blend_mode_ = mode;
        return;
    }
    default:
        return;
    }
}

void draw_state::use_shader(const std::shared_ptr<zorl::shader>& recorded)
{
    if (!recorded)
        return;
    giving_ = nullptr;
    recorded_.reset();
    // The variant, and its depth program, live as long as the recorded shader that
    // keeps them.
    zorl::shader* played = recorded.get();
    if (feature_variants_ && recorded->takes_features()) {
        // Each draw is played with its own variant (play_variant_for); until the
        // first, the one its last draw played, or the pass's.
        // A shader gone may have left its address to this one: its values are not this one's.
        const auto found = std::find_if(given_.begin(), given_.end(), [&](const given_values& g) {
            return g.recorded == recorded.get() && !g.owner.expired();
        });
        if (found != given_.end()) {
            giving_ = &*found;
        } else {
            const auto free =
                std::find_if(given_.begin(), given_.end(), [](const given_values& g) { return g.owner.expired(); });
            giving_ = free != given_.end() ? &*free : &given_.emplace_back();
            giving_->recorded = recorded.get();
            giving_->owner = recorded;
            for (std::int32_t& slot : giving_->by_name)
                slot = -1;
            giving_->values.clear();
            giving_->last_played = nullptr;
        }
        recorded_ = recorded;
        played = giving_->last_played ? giving_->last_played : &recorded->variant(features_);
    }
    // The depth pass draws only solid programs' draws, with their depth programs.
    if (depth_only_ && played->solid_surface())
        played = &played->depth_only();
    make_current(recorded, played);
    // Made current without what earlier lists gave the program while another variant
    // was current: it gets that before its first draw (play_variant_for).
    current_lacks_given_ = giving_ != nullptr;
}

void draw_state::make_current(const std::shared_ptr<zorl::shader>& recorded, zorl::shader* played)
{
    const std::shared_ptr<zorl::shader> shader =
        played == recorded.get() ? recorded : std::shared_ptr<zorl::shader>(recorded, played);
    // A program deleted since the last switch may have left its name to this one:
    // what was remembered by name (the current program, the programs served and the
    // values they hold) may be another program's.
    if (const std::uint64_t deleted = zorl::shader::programs_deleted(); deleted != programs_deleted_) {
        programs_deleted_ = deleted;
        current_program_ = 0;
        current_values_ = nullptr;
        sent_programs_.clear();
        ++pass_;
    }
    if (shader->id() == current_program_) {
        current_shader_ = shader;
        ++stats_.skipped;
    } else {
        shader->use();
        current_program_ = shader->id();
        current_shader_ = shader;
        current_values_ = &sent_values_[current_program_];
        ++stats_.shader_switches;
    }
    // GL keeps uniform values in the program object: once a pass is enough.
    if (std::find(sent_programs_.begin(), sent_programs_.end(), current_program_) == sent_programs_.end()) {
        sent_programs_.push_back(current_program_);
        frame_uniforms(shader);
    }
}

void draw_state::frame_uniforms(const std::shared_ptr<zorl::shader>& shader)
{
    if (!shader)
        return;
    zorl::shader& program = *shader;
    const draw_context& c = context_;
    // Sent as they are (a program gets them once a pass) and remembered, so that a
    // draw repeating one of them sends nothing.
    auto found = [&](const uniform_name& name, int& location, const void* value, std::uint32_t bytes) {
        location = program.uniform_location(name.id(), name.view());
        if (location < 0)
            return false;
        if (current_program_ == program.id())
            changes(location, value, bytes);
        ++stats_.uniform_uploads;
        return true;
    };
    int at = -1;
    auto mat4 = [&](const uniform_name& name, const glm::mat4& m) {
        if (found(name, at, &m, sizeof m))
            glUniformMatrix4fv(at, 1, GL_FALSE, glm::value_ptr(m));
    };
    auto vec3 = [&](const uniform_name& name, const glm::vec3& v) {
        if (found(name, at, &v, sizeof v))
            glUniform3f(at, v.x, v.y, v.z);
    };
    auto one_f = [&](const uniform_name& name, float x) {
        if (found(name, at, &x, sizeof x))
            glUniform1f(at, x);
    };
    auto one_i = [&](const uniform_name& name, int i) {
        const std::int32_t value = i;
        if (found(name, at, &value, sizeof value))
            glUniform1i(at, value);
    };

    const array_uniform_names& names = array_names();
    mat4(names.view, c.view);
    mat4(names.projection, c.projection);
    vec3(names.eye_position, c.eye_position);
    one_f(names.time, c.time);
    vec3(names.resolution, glm::vec3(c.viewport_size, 0.0f));
    one_i(names.light_enabled, c.light.enabled ? 1 : 0);
    vec3(names.light_direction, c.light.direction);
    vec3(names.light_color, c.light.color);
    vec3(names.light_ambient, c.light.ambient);
    vec3(names.light_diffuse, c.light.diffuse);
    vec3(names.light_specular, c.light.specular);

    const int lights = int(std::min<std::size_t>(c.point_lights.size(), max_point_lights));
    one_i(names.point_light_count, lights);
    for (int i = 0; i < lights; ++i) {
        const point_light_data& p = c.point_lights[std::size_t(i)];
        const auto& n = names.point_lights[std::size_t(i)];
        vec3(n[0], p.position);
        vec3(n[1], p.color);
        vec3(n[2], p.ambient);
        vec3(n[3], p.diffuse);
        vec3(n[4], p.specular);
        one_f(n[5], p.constant);
        one_f(n[6], p.linear);
        one_f(n[7], p.quadratic);
        one_f(n[8], p.range);
    }

    one_i(names.distance_fog_enabled, c.fog.distance_fog_enabled ? 1 : 0);
    one_f(names.distance_fog_near, c.fog.distance_fog_near);
    one_f(names.distance_fog_far, c.fog.distance_fog_far);
    vec3(names.distance_fog_color, c.fog.distance_fog_color);

    const int banks = int(std::min<std::size_t>(c.fog.banks.size(), max_fog_banks));
    one_i(names.fog_bank_count, banks);
    one_i(names.fog_noise, c.fog_noise_unit);
    for (int i = 0; i < banks; ++i) {
        const fog_bank_data b = fog_bank_as_sent(c.fog.banks[std::size_t(i)]);
        const auto& n = names.fog_banks[std::size_t(i)];
        one_i(n[0], b.enabled ? 1 : 0);
        vec3(n[1], b.centre);
        one_f(n[2], b.radius);
        one_f(n[3], b.inner);
        one_f(n[4], b.bottom);
        one_f(n[5], b.top);
        one_f(n[6], b.density);
        one_f(n[7], b.billow);
        vec3(n[8], b.color);
        one_f(n[9], b.spin);
    }
}

void draw_state::add_list_features(const draw_list& list)
{
    constexpr std::uint32_t found_in_lists = shader_feature::terrain | shader_feature::texture | shader_feature::sheen |
        shader_feature::skinning | shader_feature::specular | shader_feature::waves;
    const array_uniform_names& names = array_names();
    for (const draw_command& command : list.commands()) {
        if ((features_ & found_in_lists) == found_in_lists)
            return;
        if (command.kind != draw_kind::set_vec4 && command.kind != draw_kind::set_vec3 &&
            command.kind != draw_kind::set_float && command.kind != draw_kind::set_int)
            continue;
        const auto& u = std::get<uniform_value>(command.payload);
        const uniform_name name = u.name;
        if (command.kind == draw_kind::set_vec4) {
            if (name == names.sheen && std::get<glm::vec4>(u.value).w > 0.0f)
                features_ |= shader_feature::sheen;
        } else if (command.kind == draw_kind::set_vec3) {
            // A highlight needs a material that reflects one (the lights' own
            // specular colours only scale it).
            if (name == names.material_specular && std::get<glm::vec3>(u.value) != glm::vec3(0.0f))
                features_ |= shader_feature::specular;
        } else if (command.kind == draw_kind::set_float) {
            if (name == names.terrain_extent && std::get<float>(u.value) > 0.0f)
                features_ |= shader_feature::terrain;
            else if (name == names.waves && std::get<float>(u.value) > 0.0f)
                features_ |= shader_feature::waves;
        } else if (std::get<std::int32_t>(u.value) == 1) {
            if (name == names.texture_enabled)
                features_ |= shader_feature::texture;
            else if (name == names.skinning_enabled)
                features_ |= shader_feature::skinning;
        }
    }
}

bool draw_state::changes(int location, const void* value, std::uint32_t bytes)
{
    if (!current_values_ || location < 0 || bytes > sizeof(sent_value::value))
        return true;
    std::vector<sent_value>& values = *current_values_;
    if (std::size_t(location) >= values.size())
        values.resize(std::size_t(location) + 1);
    sent_value& sent = values[std::size_t(location)];
    if (sent.pass == pass_ && sent.bytes == bytes && std::memcmp(sent.value, value, bytes) == 0)
        return false;
    sent.pass = pass_;
    sent.bytes = bytes;
    std::memcpy(sent.value, value, bytes);
    return true;
}

void draw_state::forget(int location, std::size_t count)
{
    if (!current_values_ || location < 0)
        return;
    std::vector<sent_value>& values = *current_values_;
    const std::size_t end = std::min(values.size(), std::size_t(location) + count);
    for (std::size_t i = std::size_t(location); i < end; ++i)
        values[i].pass = 0;
}

void draw_state::play_instanced_matrices(const instanced_draw_args& args)
{
    if (instance_buffer_ == 0)
        glGenBuffers(1, &instance_buffer_);
    bind_geometry(args.vertex_array, args.index_buffer);
    cull_for(args.back_faces_hidden);

    const std::size_t instances = args.matrices.size();
    const GLsizeiptr bytes = GLsizeiptr(instances * sizeof(glm::mat4));
    glBindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
    // Orphaned and refilled: the driver need not wait for last use of the old storage.
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, args.matrices.data());
    for (GLuint a = 6; a <= 9; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    // One GL draw for each run of instances_per_draw, the matrices of each found by
    // moving the attributes along the one buffer.
    for (std::size_t first = 0; first < instances; first += instances_per_draw) {
        const std::size_t count = std::min(instances_per_draw, instances - first);
        for (GLuint a = 6; a <= 9; ++a) {
            const std::uintptr_t offset = first * sizeof(glm::mat4) + 16 * (a - 6);
            glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, GLsizei(sizeof(glm::mat4)),
                                  reinterpret_cast<const void*>(offset));
        }
        glDrawElementsInstanced(args.mode, GLsizei(args.index_count), GL_UNSIGNED_INT, nullptr, GLsizei(count));
        ++stats_.draw_calls;
    }
    // The attributes live in the mesh's vertex array: its plain draws must not see them.
    for (GLuint a = 6; a <= 9; ++a) {
        glVertexAttribDivisor(a, 0);
        glDisableVertexAttribArray(a);
    }
}

} // namespace zorl
