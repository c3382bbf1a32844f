/*
 * Keeps a second set holding just the drawable children, so shared render settings can be handed
 * down a subtree without casting each child. Each shared setter stores its value and calls itself
 * on those children, which carries the value on to their own drawables. Joining a parent
 * overwrites most of these settings in the child, and joining or leaving gives the parent a fresh
 * stamp. The remaining code stores the effect settings of a single object and records a mesh draw
 * with its sheen.
 */
#include "engine/scene/render_object_3d.h"

#include "engine/render/draw_list.h"
#include "engine/gpu/mesh_3d.h"
#include "engine/gpu/shader.h"
#include "engine/gpu/texture.h"
#include "engine/scene/material.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zorl {

namespace {

// The names this file records every frame, interned once for the run.
struct render_object_names {
    const uniform_name sheen{"u_sheen"};
    const uniform_name sheen_tint{"u_sheen_tint"};
};

const render_object_names& render_object_uniforms()
{
    static const render_object_names made;
    return made;
}

} // namespace

render_object_3d::render_object_3d(const std::string& name) : object_3d(name) {}

std::uint64_t render_object_3d::next_drawables_stamp()
{
    // Main thread only, as the scene tree is.
    static std::uint64_t last = 0;
    // Counting starts at 1, so 0 is free to mean no stamp. Every object also takes one when
    // constructed, so even two objects without children differ.
    return ++last;
}

render_object_3d::~render_object_3d() = default;

void render_object_3d::add_child(std::shared_ptr<object_3d> child)
{
    object_3d::add_child(child);
    if (!child)
        return;
    // Aliasing keeps the child's own control block, so both sets order it alike.
    auto* drawable = dynamic_cast<render_object_3d*>(child.get());
    // Such a child lives in object_3d's set alone. The setters below walk only drawable children,
    // so drawables placed under it do not receive this object's settings.
    if (!drawable)
        return;
    std::shared_ptr<render_object_3d> entry(child, drawable);
    // A child that is already held stops here, keeping its current settings and leaving the stamp
    // as it was.
    if (!spare_drawables_.insert(drawable_children_, entry))
        return;
    drawables_stamp_ = next_drawables_stamp();
    // Each setter also runs through the child's own drawables, so the whole subtree is
    // overwritten: a child on layer 3 added to a parent on layer 0 ends on layer 0. An empty
    // container or shader is handed over as well.
    entry->set_container(container_);
    entry->set_shader(shader_);
    entry->set_visible(visible_);
    entry->set_render_layer(render_layer_);
    entry->set_primitive(primitive_);
}

void render_object_3d::remove_child(std::shared_ptr<object_3d> child)
{
    if (child) {
        if (auto* drawable = dynamic_cast<render_object_3d*>(child.get())) {
            // The set compares control blocks, so this temporary pointer finds the stored entry.
            // The stamp moves only if something was really erased.
            if (spare_drawables_.erase(drawable_children_, std::shared_ptr<render_object_3d>(child, drawable)))
                drawables_stamp_ = next_drawables_stamp();
        }
    }
    // Last, because the pointer is given away here and the lines above still need it.
    object_3d::remove_child(std::move(child));
}

nlohmann::json render_object_3d::to_json()
{
    nlohmann::json out = object_3d::to_json();
    out["render_layer"] = render_layer_;
    out["render_mode"] = render_mode_;
    return out;
}

void render_object_3d::from_json(const nlohmann::json& document)
{
    object_3d::from_json(document);
    // A missing key throws after object_3d's values have been applied; if only render_mode is
    // missing, the new layer stays too.
    render_layer_ = static_cast<int>(document.at("render_layer").get<std::int64_t>());
    render_mode_ = static_cast<int>(document.at("render_mode").get<std::int64_t>());
}

bool render_object_3d::is_transparent() { return false; }

bool render_object_3d::casts_shadow() { return true; }

float render_object_3d::bounding_radius() { return 0.0f; }

const void* render_object_3d::batch_key() { return nullptr; }

void render_object_3d::draw_batch(draw_list& list, const draw_context& context,
                                  const std::vector<render_object_3d*>& batch)
{
    // Plain fallback without any merging: every object records its own complete draw.
    for (render_object_3d* object : batch)
        object->draw(list, context);
}

void render_object_3d::set_render_mode(int mode)
{
    render_mode_ = mode;
    // The child receives the value through its virtual setter, so a subclass that overrides it
    // sees inherited changes as well as direct ones.
    for (std::shared_ptr<render_object_3d> child : drawable_children_)
        child->set_render_mode(render_mode_);
}

int render_object_3d::render_mode() { return render_mode_; }

void render_object_3d::set_render_layer(int layer)
{
    render_layer_ = layer;
    for (std::shared_ptr<render_object_3d> child : drawable_children_)
        child->set_render_layer(render_layer_);
}

int render_object_3d::render_layer() { return render_layer_; }

void render_object_3d::set_primitive(int primitive)
{
    primitive_ = primitive;
    for (std::shared_ptr<render_object_3d> child : drawable_children_)
        child->set_primitive(primitive_);
}

int render_object_3d::primitive() { return primitive_; }

void render_object_3d::set_visible(bool visible)
{
    // No record is kept of a child's own choice. Hiding and then showing the parent therefore also
    // shows a child that had been hidden by itself.
    visible_ = visible;
    for (std::shared_ptr<render_object_3d> child : drawable_children_)
        child->set_visible(visible_);
}

bool render_object_3d::visible() { return visible_; }

void render_object_3d::set_shader(std::shared_ptr<zorl::shader> shader)
{
    shader_ = std::move(shader);
    // Passes the member, since the parameter has been moved from and is empty by now.
    for (std::shared_ptr<render_object_3d> child : drawable_children_)
        child->set_shader(shader_);
}

void render_object_3d::set_material(std::shared_ptr<zorl::material> material) { material_ = std::move(material); }

void render_object_3d::set_container(std::shared_ptr<object_3d> container)
{
    // An empty pointer clears the link in the whole drawable subtree, whereas drop_container
    // clears it in one object.
    container_ = std::move(container);
    for (std::shared_ptr<render_object_3d> child : drawable_children_)
        child->set_container(container_);
}

void render_object_3d::set_sheen(const glm::vec3& colour, float strength, float tint)
{
    sheen_colour_ = colour;
    // There is no upper limit. Strength 0 means no sheen to draw_with_sheen, so a tint set without
    // strength has no effect there.
    sheen_strength_ = strength < 0.0f ? 0.0f : strength;
    sheen_tint_ = tint < 0.0f ? 0.0f : tint;
}

bool render_object_3d::draws_opaque(const zorl::material* surface, const zorl::texture* picture) const
{
    // The null tests come before the calls that depend on them. A dissolve of 0.99 already makes
    // the answer false, while a missing picture does not.
    return surface && !(surface->dissolve() < 1.0f) && shader_ && shader_->solid_surface() &&
        (!picture || picture->opaque());
}

void render_object_3d::draw_with_sheen(draw_list& list, unsigned mode, mesh_3d& mesh, bool back_faces_hidden,
                                       bool opaque) const
{
    const bool sheen = sheen_strength_ > 0.0f;
    if (sheen) {
        // Colour goes in xyz and strength in w. No use_shader is recorded here, so the caller must
        // have selected the program beforehand.
        list.set_vec4(render_object_uniforms().sheen, glm::vec4(sheen_colour_, sheen_strength_));
        list.set_float(render_object_uniforms().sheen_tint, sheen_tint_);
    }
    list.draw_elements(mode, mesh.vertex_array(), mesh.index_buffer(), mesh.indices().size(), back_faces_hidden, opaque,
                       mesh.flat_faces());
    if (sheen) {
        list.set_vec4(render_object_uniforms().sheen, glm::vec4(0.0f));
        list.set_float(render_object_uniforms().sheen_tint, 0.0f);
    }
}

// The limit starts at 1, the top of the range; 1.7 is stored as 1 and -0.2 as 0.
void render_object_3d::set_fog_limit(float limit) { fog_limit_ = std::clamp(limit, 0.0f, 1.0f); }

void render_object_3d::set_glow(const glm::vec3& colour, float width)
{
    glow_colour_ = colour;
    glow_width_ = width < 0.0f ? 0.0f : width;
}

void render_object_3d::set_outline(const glm::vec3& colour, float width)
{
    outline_colour_ = colour;
    // 0 is also the starting width, so a negative width switches an outline off again whatever
    // colour is passed.
    outline_width_ = width < 0.0f ? 0.0f : width;
}

} // namespace zorl
