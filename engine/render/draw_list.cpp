/*
 * Records state changes, uniforms and draws as commands to be played later, and can leave out
 * those that would change nothing. Uniform names are interned to small ids, which index a table of
 * the last value recorded for each. An entry counts only while its stamp equals the current run; a
 * new shader, a clear or a switch of the dropping starts a new run. set_surface goes through the
 * same setters, but skips its whole block when neither its inputs nor its uniforms have changed.
 */
#include "engine/render/draw_list.h"

#include "engine/render/draw_context.h"
#include "engine/scene/material.h"

#include <cstring>
#include <deque>
#include <functional>
#include <unordered_map>

namespace zorl {

namespace {

// The interned texts: ids index names; a deque keeps each text where it is as the
// table grows, so views and c_str pointers stay valid for the run.
struct name_table {
    // is_transparent, together with equal_to<>, lets find take a string_view as it is, so looking
    // up a known name builds no std::string.
    struct text_hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, std::uint32_t, text_hash, std::equal_to<>> ids;
    std::deque<std::string> names;

    // Id 0 is the empty name, put in by hand so that interning an empty text finds it instead of
    // adding an entry.
    name_table()
    {
        names.emplace_back();
        ids.emplace(std::string(), 0);
    }
};

// Built on first use, so a uniform_name constructed during static initialisation in another source
// file still finds the table ready.
name_table& interned_names()
{
    static name_table table;
    return table;
}

} // namespace

std::string_view uniform_name::view() const { return interned_names().names[id_]; }

const char* uniform_name::c_str() const { return interned_names().names[id_].c_str(); }

// A text seen before gets its old id, so equal ids mean equal names. A new one takes the next
// index: with the empty text and two others in the table, it gets id 3.
void uniform_name::assign(std::string_view name)
{
    name_table& table = interned_names();
    if (auto found = table.ids.find(name); found != table.ids.end()) {
        id_ = found->second;
        return;
    }
    id_ = std::uint32_t(table.names.size());
    table.names.emplace_back(name);
    table.ids.emplace(std::string(name), id_);
}

draw_list::draw_list() { commands_.reserve(100); }

// Either way the switch forgets what was recorded: no shader, -1 for the modes and the mask, and a
// new run for values and textures.
void draw_list::set_drop_repeats(bool on)
{
    drop_repeats_ = on;
    shader_recorded_ = false;
    recorded_polygon_mode_ = {0, -1};
    recorded_depth_mask_ = -1;
    recorded_blend_mode_ = -1;
    forget_values();
}

// Makes all recorded values and textures stale at once, without visiting them: an entry stamped 7
// no longer matches when run_ is 8.
void draw_list::forget_values()
{
    ++run_;
    if (run_ == 0) { // wrapped: no old run may look current
        for (recorded_value& value : recorded_values_)
            value.run = 0;
        for (recorded_texture& unit : recorded_textures_)
            unit.run = 0;
        // The surface shortcut compares this stamp with run_ too. Run 0 stays reserved for
        // forgotten entries, so counting resumes at 1.
        last_surface_run_ = 0;
        run_ = 1;
    }
}

// For the array setters, whose values are not kept for comparison: once an array went to a name,
// the single value remembered for it no longer holds, and the next one must be recorded.
void draw_list::forget_value(uniform_name name)
{
    if (!drop_repeats_ || name.id() >= recorded_values_.size())
        return;
    recorded_value& recorded = recorded_values_[name.id()];
    recorded.run = 0;
    if (recorded.of_surface)
        ++surface_writes_;
}

template <std::uint32_t Bytes>
bool draw_list::repeats(std::int32_t kind, uniform_name name, const void* value)
{
    static_assert(Bytes <= sizeof(recorded_value::bytes));
    if (!drop_repeats_)
        return false;
    // Ids are shared by the whole process, so one met here for the first time may lie well past
    // the end of this list's table.
    if (name.id() >= recorded_values_.size())
        recorded_values_.resize(std::size_t(name.id()) + 1);
    recorded_value& recorded = recorded_values_[name.id()];
    // Of a size known here, the compare and the copy are a few instructions.
    if (recorded.run == run_ && recorded.kind == kind && std::memcmp(recorded.bytes, value, Bytes) == 0)
        return true;
    // Set field by field, so that of_surface, once marked, survives new values.
    recorded.run = run_;
    recorded.kind = kind;
    std::memcpy(recorded.bytes, value, Bytes);
    // When a draw sets u_material.diffuse itself after set_surface, this count moves on, so an
    // identical set_surface does not take its shortcut and records its own diffuse again.
    if (recorded.of_surface)
        ++surface_writes_;
    return false;
}

// Saves the matrix vectors, emptied but with their storage, before the commands holding them are
// destroyed. The saved positions index commands_, so this has to come first.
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
    bounds_ = glm::vec4(0.0f);
    // The commands that set the remembered values are gone, so a value dropped as their repeat
    // would never be set.
    if (drop_repeats_)
        set_drop_repeats(true);
}

// Gives an empty vector with the capacity of an earlier use, or a fresh one when none is spare.
// Passed to draw_with_matrices, it returns to the pool at the next clear.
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
void draw_list::uniform(std::int32_t kind, uniform_name name, T&& value)
{
    draw_command& command = commands_.emplace_back();
    command.kind = kind;
    uniform_value& u = command.payload.emplace<uniform_value>();
    u.name = name;
    // A const reference is copied and an rvalue vector moved in; naming the decayed type fixes
    // which alternative of the variant is held.
    u.value.emplace<std::decay_t<T>>(std::forward<T>(value));
}

// One face and mode pair is remembered, not one per face: front, back, then front again records
// three commands.
void draw_list::polygon_mode(int face, int mode)
{
    if (drop_repeats_) {
        if (recorded_polygon_mode_.face == face && recorded_polygon_mode_.mode == mode)
            return;
        recorded_polygon_mode_ = {face, mode};
    }
    commands_.push_back({draw_kind::polygon_mode, polygon_mode_args{face, mode}});
}

void draw_list::use_shader(const std::shared_ptr<zorl::shader>& shader)
{
    if (drop_repeats_) {
        // The list holds the shader from its first command on, so an equal pointer
        // is the same program.
        if (shader_recorded_ && recorded_shader_ == shader.get())
            return;
        shader_recorded_ = true;
        recorded_shader_ = shader.get();
        // Uniform values belong to a program, and none are kept per program here: going from A to
        // B and back to A records A's values again.
        forget_values();
    }
    draw_command& command = commands_.emplace_back();
    command.kind = draw_kind::use_shader;
    command.payload.emplace<std::shared_ptr<zorl::shader>>(shader);
}

void draw_list::set_mat4(uniform_name name, const glm::mat4& m)
{
    if (!repeats<sizeof m>(draw_kind::set_mat4, name, &m))
        uniform(draw_kind::set_mat4, name, m);
}

// Copies into recycled storage and records every time, without looking for a repeat.
void draw_list::set_mat4_array(uniform_name name, const std::vector<glm::mat4>& ms)
{
    std::vector<glm::mat4> copy = take_matrices();
    copy.assign(ms.begin(), ms.end());
    forget_value(name);
    // Taken before uniform appends the command, so it is that command's own index, by which clear
    // finds the vector.
    mat4_arrays_at_.push_back(commands_.size());
    uniform(draw_kind::set_mat4_array, name, std::move(copy));
}

void draw_list::set_vec3(uniform_name name, const glm::vec3& v)
{
    if (!repeats<sizeof v>(draw_kind::set_vec3, name, &v))
        uniform(draw_kind::set_vec3, name, v);
}

void draw_list::set_vec4(uniform_name name, const glm::vec4& v)
{
    if (!repeats<sizeof v>(draw_kind::set_vec4, name, &v))
        uniform(draw_kind::set_vec4, name, v);
}

void draw_list::set_vec4_array(uniform_name name, const std::vector<glm::vec4>& vs)
{
    forget_value(name);
    uniform(draw_kind::set_vec4_array, name, std::vector<glm::vec4>(vs));
}

void draw_list::set_float(uniform_name name, float x)
{
    if (!repeats<sizeof x>(draw_kind::set_float, name, &x))
        uniform(draw_kind::set_float, name, x);
}

void draw_list::set_int(uniform_name name, int i)
{
    const std::int32_t value = i;
    if (!repeats<sizeof value>(draw_kind::set_int, name, &value))
        uniform(draw_kind::set_int, name, value);
}

// Units outside 0 to recorded_units - 1 are not tracked, so their bindings are all recorded.
void draw_list::bind_texture(const std::shared_ptr<zorl::texture>& texture, int unit)
{
    // A null texture does nothing when played, and so changes nothing recorded.
    if (drop_repeats_ && unit >= 0 && unit < recorded_units && texture) {
        recorded_texture& recorded = recorded_textures_[unit];
        if (recorded.run == run_ && recorded.texture == texture.get())
            return;
        recorded = {run_, texture.get()};
        // set_surface binds its texture to unit 0, so a change there must make it bind its own
        // again.
        if (unit == 0)
            ++surface_writes_;
    }
    draw_command& command = commands_.emplace_back();
    command.kind = draw_kind::bind_texture;
    command.payload.emplace<texture_binding>(texture_binding{texture, unit});
}

// bounds_ is copied into the draw as it stands now; changing it later does not reach draws already
// recorded.
void draw_list::draw_elements(unsigned mode, unsigned vertex_array, unsigned index_buffer, std::uint64_t index_count,
                              bool back_faces_hidden, bool opaque, bool flat_faces)
{
    commands_.push_back({draw_kind::draw_elements,
                         draw_args{mode, vertex_array, index_buffer, index_count, 1, back_faces_hidden, opaque, bounds_,
                                   0, flat_faces}});
}

// Shares the draw_elements kind, so whatever handles that kind must heed first_index as well.
void draw_list::draw_range(unsigned mode, unsigned vertex_array, unsigned index_buffer, std::uint64_t first_index,
                           std::uint64_t index_count, bool back_faces_hidden, bool opaque)
{
    commands_.push_back(
        {draw_kind::draw_elements,
         draw_args{mode, vertex_array, index_buffer, index_count, 1, back_faces_hidden, opaque, bounds_, first_index}});
}

// Both flags are false: estimate_depth_pass passes over these draws because they are not marked
// opaque.
void draw_list::draw_instanced(unsigned mode, unsigned vertex_array, unsigned index_buffer, std::uint64_t index_count,
                               std::uint64_t instance_count)
{
    if (instance_count == 0)
        return;
    commands_.push_back(
        {draw_kind::draw_instanced,
         draw_args{mode, vertex_array, index_buffer, index_count, instance_count, false, false, bounds_}});
}

// Takes over the caller's matrices; when there are none it records nothing.
void draw_list::draw_with_matrices(unsigned mode, unsigned vertex_array, unsigned index_buffer,
                                   std::uint64_t index_count, std::vector<glm::mat4>&& matrices, bool back_faces_hidden,
                                   bool opaque)
{
    if (matrices.empty())
        return;
    instanced_at_.push_back(commands_.size());
    draw_command& command = commands_.emplace_back();
    command.kind = draw_kind::draw_with_matrices;
    command.payload.emplace<instanced_draw_args>(instanced_draw_args{
        mode, vertex_array, index_buffer, index_count, std::move(matrices), back_faces_hidden, opaque, bounds_});
}

// The remembered mask is -1 for unknown, 0 for off or 1 for on, so the first call after a reset is
// recorded either way.
void draw_list::depth_mask(bool on)
{
    if (drop_repeats_) {
        if (recorded_depth_mask_ == (on ? 1 : 0))
            return;
        recorded_depth_mask_ = on ? 1 : 0;
    }
    commands_.push_back({draw_kind::depth_mask, on});
}

// A change of shader leaves the remembered mode alone, since blending is state of the GL context
// and not of a program.
void draw_list::blend_mode(int mode)
{
    if (drop_repeats_) {
        if (recorded_blend_mode_ == mode)
            return;
        recorded_blend_mode_ = mode;
    }
    commands_.push_back({draw_kind::blend_mode, std::int32_t{mode}});
}

namespace {

// The surface block's names, interned once for the run.
struct surface_names {
    const uniform_name u_light_space{"u_light_space"};
    const uniform_name u_lighting_enabled{"u_lighting_enabled"};
    const uniform_name u_material_accept_light{"u_material.accept_light"};
    const uniform_name u_material_ambient{"u_material.ambient"};
    const uniform_name u_material_diffuse{"u_material.diffuse"};
    const uniform_name u_material_dissolve{"u_material.dissolve"};
    const uniform_name u_material_fog_limit{"u_material.fog_limit"};
    const uniform_name u_material_shininess{"u_material.shininess"};
    const uniform_name u_material_specular{"u_material.specular"};
    const uniform_name u_point_lighting_enabled{"u_point_lighting_enabled"};
    const uniform_name u_shadow_map{"u_shadow_map"};
    const uniform_name u_shadow_softness{"u_shadow_softness"};
    const uniform_name u_shadows_enabled{"u_shadows_enabled"};
    const uniform_name u_terrain_extent{"u_terrain_extent"};
    const uniform_name u_texture_enabled{"u_texture_enabled"};
    const uniform_name u_waves{"u_waves"};
    const uniform_name u_sun_ambient{"u_sun_ambient"};
    const uniform_name u_sun_diffuse{"u_sun_diffuse"};
    const uniform_name u_sun_specular{"u_sun_specular"};
    const uniform_name u_to_sun{"u_to_sun"};
    // What set_surface may record, listed for marking: a name left out could be changed by another
    // caller unnoticed. Declared last, since members are initialised in order and these copy the
    // ones above.
    const uniform_name all[20] = {u_light_space,
                                  u_lighting_enabled,
                                  u_material_accept_light,
                                  u_material_ambient,
                                  u_material_diffuse,
                                  u_material_dissolve,
                                  u_material_fog_limit,
                                  u_material_shininess,
                                  u_material_specular,
                                  u_point_lighting_enabled,
                                  u_shadow_map,
                                  u_shadow_softness,
                                  u_shadows_enabled,
                                  u_terrain_extent,
                                  u_texture_enabled,
                                  u_waves,
                                  u_sun_ambient,
                                  u_sun_diffuse,
                                  u_sun_specular,
                                  u_to_sun};
};

const surface_names& surface()
{
    static const surface_names names;
    return names;
}

} // namespace

// Call it after use_shader, since a new shader forgets the values recorded before it. When the
// block as a whole cannot be skipped, each setter still drops its own repeat.
void draw_list::set_surface(const draw_context& context, const std::shared_ptr<zorl::texture>& texture,
                            const std::shared_ptr<zorl::material>& material)
{
    const surface_names& n = surface();
    surface_inputs given;
    if (drop_repeats_) {
        // memcmp also reads the padding between fields, so it must be zero, as must the material's
        // fields when there is no material.
        std::memset(static_cast<void*>(&given), 0, sizeof given);
        given.material = material.get();
        given.texture = texture.get();
        // The values are compared beside the pointer because a material can change between two
        // draws: the same one with a new dissolve is a different input.
        if (material) {
            given.ambient = material->ambient();
            given.diffuse = material->diffuse();
            given.specular = material->specular();
            given.shininess = material->shininess();
            given.dissolve = material->dissolve();
            given.fog_limit = material->fog_limit();
            given.waves = material->waves();
            given.accept_light = material->accept_light();
        }
        given.light_enabled = context.light.enabled;
        given.shadows_enabled = context.shadows_enabled;
        given.light_ambient = context.light.ambient;
        given.light_diffuse = context.light.diffuse;
        given.light_specular = context.light.specular;
        given.light_colour = context.light.color;
        given.light_direction = context.light.direction;
        given.light_space = context.light_space;
        given.shadow_map_unit = context.shadow_map_unit;
        given.shadow_softness = context.shadow_softness;
        // All three must hold: no new shader or clear in between, no change to a surface name or
        // texture unit 0, and inputs equal bit for bit.
        if (last_surface_run_ == run_ && last_surface_writes_ == surface_writes_ &&
            std::memcmp(&given, &last_surface_, sizeof given) == 0)
            return;
    }
    if (texture) {
        set_int(n.u_texture_enabled, 1);
        bind_texture(texture, 0);
    } else {
        // Nothing is unbound: unit 0 keeps its texture and only the flag changes.
        set_int(n.u_texture_enabled, 0);
    }

    // Without a material the colour, shininess and dissolve uniforms are not sent:
    // the program keeps those of its previous draw.
    bool lit = true;
    if (material) {
        set_vec3(n.u_material_ambient, material->ambient());
        set_vec3(n.u_material_diffuse, material->diffuse());
        set_vec3(n.u_material_specular, material->specular());
        set_float(n.u_material_shininess, material->shininess());
        set_float(n.u_material_dissolve, material->dissolve());
        set_int(n.u_material_accept_light, material->accept_light() ? 1 : 0);
        set_float(n.u_material_fog_limit, material->fog_limit());
        set_float(n.u_waves, material->waves());
        lit = material->accept_light();
    } else {
        // Sent even so, or the fog limit and waves of an earlier material would carry over.
        set_float(n.u_material_fog_limit, 1.0f);
        set_float(n.u_waves, 0.0f);
    }

    // Point lighting does not depend on the sun: a lit material with the sun off gets 0 here and 1
    // below.
    set_int(n.u_lighting_enabled, lit && context.light.enabled ? 1 : 0);
    set_int(n.u_point_lighting_enabled, lit ? 1 : 0);
    // The sun's light on this material, once a draw rather than once a vertex or a
    // pixel: its ambient times the material's ambient, its diffuse and specular times
    // its colour times the material's; an unlit surface's colour is its diffuse alone,
    // which it takes as its ambient; nothing of the sun's while the sun is off. And
    // the way towards the sun, a unit vector (up for a sun without a direction).
    if (material) {
        if (!lit) {
            set_vec3(n.u_sun_ambient, material->diffuse());
            set_vec3(n.u_sun_diffuse, glm::vec3(0.0f));
            set_vec3(n.u_sun_specular, glm::vec3(0.0f));
        } else if (context.light.enabled) {
            set_vec3(n.u_sun_ambient, context.light.ambient * material->ambient());
            // Multiplied by component: a light diffuse of 0.5 throughout, a colour of (1, 0.8,
            // 0.6) and a material of (1, 0.5, 0) give (0.5, 0.2, 0).
            set_vec3(n.u_sun_diffuse, context.light.diffuse * context.light.color * material->diffuse());
            set_vec3(n.u_sun_specular, context.light.specular * context.light.color * material->specular());
        } else {
            set_vec3(n.u_sun_ambient, glm::vec3(0.0f));
            set_vec3(n.u_sun_diffuse, glm::vec3(0.0f));
            set_vec3(n.u_sun_specular, glm::vec3(0.0f));
        }
    }
    const glm::vec3 towards = context.light.direction;
    // Normalising a zero vector would divide by zero and send NaN, hence the length test.
    set_vec3(n.u_to_sun, glm::length(towards) > 0.0001f ? glm::normalize(towards) : glm::vec3(0.0f, 1.0f, 0.0f));
    // Puts back 0 after a draw that set an extent of its own; that write was counted, so the
    // shortcut cannot skip this.
    set_float(n.u_terrain_extent, 0.0f);
    set_mat4(n.u_light_space, context.light_space);
    set_int(n.u_shadows_enabled, lit && context.shadows_enabled ? 1 : 0);
    set_int(n.u_shadow_map, context.shadow_map_unit);
    set_float(n.u_shadow_softness, context.shadow_softness);

    if (drop_repeats_) {
        // From now on anything else that records one of these names is counted.
        if (!surface_names_marked_) {
            // Entries are made even for names not recorded yet, such as the material's when the
            // first surface had none.
            for (const uniform_name& name : n.all) {
                if (name.id() >= recorded_values_.size())
                    recorded_values_.resize(std::size_t(name.id()) + 1);
                recorded_values_[name.id()].of_surface = true;
            }
            surface_names_marked_ = true;
        }
        // Saved after the setters have run, because their own writes raise surface_writes_ and an
        // earlier count could fail to match at the next call.
        std::memcpy(static_cast<void*>(&last_surface_), &given, sizeof given);
        last_surface_run_ = run_;
        last_surface_writes_ = surface_writes_;
    }
}

} // namespace zorl
