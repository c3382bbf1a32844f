#include "engine/render/draw_list.h"

#include "engine/render/draw_context.h"
#include "engine/scene/material.h"

#include <cstring>

namespace zorl {

uniform_name::uniform_name(std::string_view name) { assign(name); }

uniform_name::uniform_name(const uniform_name& other) { assign(other.view()); }

uniform_name& uniform_name::operator=(const uniform_name& other)
{
    if (this != &other)
        assign(other.view());
    return *this;
}

uniform_name::uniform_name(uniform_name&& other) noexcept
{
    inline_[0] = '\0';
    *this = std::move(other);
}

uniform_name& uniform_name::operator=(uniform_name&& other) noexcept
{
    if (this != &other) {
        size_ = other.size_;
        if (!other.heap_)
            std::memcpy(inline_, other.inline_, size_ + 1);
        heap_ = std::move(other.heap_);
        other.size_ = 0;
        other.inline_[0] = '\0';
    }
    return *this;
}

void uniform_name::assign(std::string_view name)
{
    size_ = static_cast<std::uint32_t>(name.size());
    if (name.size() <= inline_capacity) {
        heap_.reset();
        std::memcpy(inline_, name.data(), name.size());
        inline_[name.size()] = '\0';
    } else {
        heap_ = std::make_unique<char[]>(name.size() + 1);
        std::memcpy(heap_.get(), name.data(), name.size());
        heap_[name.size()] = '\0';
    }
}

draw_list::draw_list() { commands_.reserve(100); }

void draw_list::clear()
{
    for (std::size_t at : instanced_at_) {
        std::vector<glm::mat4>& matrices = std::get<instanced_draw_args>(commands_[at].payload).matrices;
        matrices.clear();
        spare_matrices_.push_back(std::move(matrices));
    }
    instanced_at_.clear();
    for (std::size_t at : mat4_arrays_at_) {
        auto& matrices = std::get<std::vector<glm::mat4>>(std::get<uniform_value>(commands_[at].payload).value);
        matrices.clear();
        spare_matrices_.push_back(std::move(matrices));
    }
    mat4_arrays_at_.clear();
    commands_.clear();
}

std::vector<glm::mat4> draw_list::take_matrices()
{
    if (spare_matrices_.empty())
        return {};
    std::vector<glm::mat4> matrices = std::move(spare_matrices_.back());
    spare_matrices_.pop_back();
    return matrices;
}

// Built in place: recording is the hot path of every frame.
template <class T>
void draw_list::uniform(std::int32_t kind, std::string_view name, T&& value)
{
    draw_command& command = commands_.emplace_back();
    command.kind = kind;
    uniform_value& u = command.payload.emplace<uniform_value>();
    u.name.assign(name);
    u.value.emplace<std::decay_t<T>>(std::forward<T>(value));
}

void draw_list::polygon_mode(int face, int mode)
{
    commands_.push_back({draw_kind::polygon_mode, polygon_mode_args{face, mode}});
}

void draw_list::use_shader(const std::shared_ptr<zorl::shader>& shader)
{
    draw_command& command = commands_.emplace_back();
    command.kind = draw_kind::use_shader;
    command.payload.emplace<std::shared_ptr<zorl::shader>>(shader);
}

void draw_list::set_mat4(std::string_view name, const glm::mat4& m) { uniform(draw_kind::set_mat4, name, m); }

void draw_list::set_mat4_array(std::string_view name, const std::vector<glm::mat4>& ms)
{
    std::vector<glm::mat4> copy = take_matrices();
    copy.assign(ms.begin(), ms.end());
    mat4_arrays_at_.push_back(commands_.size());
    uniform(draw_kind::set_mat4_array, name, std::move(copy));
}

void draw_list::set_vec3(std::string_view name, const glm::vec3& v) { uniform(draw_kind::set_vec3, name, v); }

void draw_list::set_vec4(std::string_view name, const glm::vec4& v) { uniform(draw_kind::set_vec4, name, v); }

void draw_list::set_vec4_array(std::string_view name, const std::vector<glm::vec4>& vs)
{
    uniform(draw_kind::set_vec4_array, name, std::vector<glm::vec4>(vs));
}

void draw_list::set_float(std::string_view name, float x) { uniform(draw_kind::set_float, name, x); }

void draw_list::set_int(std::string_view name, int i) { uniform(draw_kind::set_int, name, std::int32_t{i}); }

void draw_list::bind_texture(const std::shared_ptr<zorl::texture>& texture, int unit)
{
    draw_command& command = commands_.emplace_back();
    command.kind = draw_kind::bind_texture;
    command.payload.emplace<texture_binding>(texture_binding{texture, unit});
}

void draw_list::draw_elements(unsigned mode, unsigned vertex_array, unsigned index_buffer, std::uint64_t index_count)
{
    commands_.push_back({draw_kind::draw_elements, draw_args{mode, vertex_array, index_buffer, index_count, 1}});
}

void draw_list::draw_instanced(unsigned mode, unsigned vertex_array, unsigned index_buffer, std::uint64_t index_count,
                               std::uint64_t instance_count)
{
    if (instance_count == 0)
        return;
    commands_.push_back(
        {draw_kind::draw_instanced, draw_args{mode, vertex_array, index_buffer, index_count, instance_count}});
}

void draw_list::draw_with_matrices(unsigned mode, unsigned vertex_array, unsigned index_buffer,
                                   std::uint64_t index_count, std::vector<glm::mat4>&& matrices)
{
    if (matrices.empty())
        return;
    instanced_at_.push_back(commands_.size());
    draw_command& command = commands_.emplace_back();
    command.kind = draw_kind::draw_with_matrices;
    command.payload.emplace<instanced_draw_args>(
        instanced_draw_args{mode, vertex_array, index_buffer, index_count, std::move(matrices)});
}

void draw_list::depth_mask(bool on) { commands_.push_back({draw_kind::depth_mask, on}); }

void draw_list::blend_mode(int mode) { commands_.push_back({draw_kind::blend_mode, std::int32_t{mode}}); }

void draw_list::set_surface(const draw_context& context, const std::shared_ptr<zorl::texture>& texture,
                            const std::shared_ptr<zorl::material>& material)
{
    if (texture) {
        set_int("u_texture_enabled", 1);
        bind_texture(texture, 0);
    } else {
        set_int("u_texture_enabled", 0);
    }

    // Without a material the colour, shininess and dissolve uniforms are not sent:
    // the program keeps those of its previous draw.
    bool lit = true;
    if (material) {
        set_vec3("u_material.ambient", material->ambient());
        set_vec3("u_material.diffuse", material->diffuse());
        set_vec3("u_material.specular", material->specular());
        set_float("u_material.shininess", material->shininess());
        set_float("u_material.dissolve", material->dissolve());
        set_int("u_material.accept_light", material->accept_light() ? 1 : 0);
        set_float("u_material.fog_limit", material->fog_limit());
        set_float("u_waves", material->waves());
        lit = material->accept_light();
    } else {
        set_float("u_material.fog_limit", 1.0f);
        set_float("u_waves", 0.0f);
    }

    set_int("u_lighting_enabled", lit && context.light.enabled ? 1 : 0);
    set_int("u_point_lighting_enabled", lit ? 1 : 0);
    set_float("u_terrain_extent", 0.0f);
    set_mat4("u_light_space", context.light_space);
    set_int("u_shadows_enabled", lit && context.shadows_enabled ? 1 : 0);
    set_int("u_shadow_map", context.shadow_map_unit);
    set_float("u_shadow_softness", context.shadow_softness);
}

} // namespace zorl
