// zorl::render_object_3d: the abstract base of everything the 3D renderer draws.
// Its draw records commands into a draw_list; it never calls OpenGL itself.
//
// Shared render settings (render mode, layer, primitive, visibility, shader,
// container) are passed down to the drawable children by copy, as object_3d passes
// transforms. Effect settings (own material, sheen, fog limit, glow, outline)
// belong to one object and are never passed on. add_child hands a new drawable
// child the container, shader, visibility, layer and primitive, but not the render
// mode, the material or the effects.
#pragma once

#include "engine/gpu/gl_constants.h"
#include "engine/scene/object_3d.h"

#include <cstdint>
#include <vector>

namespace zorl {

class draw_list;
struct draw_context;
class shader;
class material;
class texture;
class mesh_3d;
class render_object_3d;

using drawable_set = std::set<std::shared_ptr<render_object_3d>, std::owner_less<std::shared_ptr<render_object_3d>>>;

class render_object_3d : public object_3d {
public:
    explicit render_object_3d(const std::string& name);
    ~render_object_3d() override;

    void add_child(std::shared_ptr<object_3d> child) override;
    // The removed child keeps the settings it was given, its container included.
    void remove_child(std::shared_ptr<object_3d> child) override;
    // object_3d's form plus "render_layer" and "render_mode".
    nlohmann::json to_json() override;
    // object_3d's reading plus "render_layer" and "render_mode", stored on this object
    // alone (not passed on).
    void from_json(const nlohmann::json& document) override;

    virtual void draw(draw_list& list, const draw_context& context) = 0;
    virtual bool is_transparent();
    virtual bool casts_shadow();
    // 0: no frustum test is made for the object.
    virtual float bounding_radius();
    // Non-null lets the renderer batch objects with equal keys into one draw.
    virtual const void* batch_key();
    // Draws each object of the batch in order (this object only if it is in it).
    virtual void draw_batch(draw_list& list, const draw_context& context, const std::vector<render_object_3d*>& batch);

    // An OpenGL polygon mode, recorded as given.
    virtual void set_render_mode(int mode);
    virtual int render_mode();
    virtual void set_render_layer(int layer);
    virtual int render_layer();
    // An OpenGL primitive type, recorded as given.
    virtual void set_primitive(int primitive);
    virtual int primitive();
    virtual void set_visible(bool visible);
    virtual bool visible();
    virtual void set_shader(std::shared_ptr<::zorl::shader> shader);
    // By reference: the renderer reads it for every drawable of every frame.
    const std::shared_ptr<::zorl::shader>& shader() const { return shader_; }
    // This object's own material, used instead of its mesh's; not passed on.
    virtual void set_material(std::shared_ptr<::zorl::material> material);
    const std::shared_ptr<::zorl::material>& material() const { return material_; }
    virtual void set_container(std::shared_ptr<object_3d> container);

    std::shared_ptr<object_3d> container() const { return container_; }
    // A snapshot of the direct drawable children.
    drawable_set drawable_children() const { return drawable_children_; }
    // Changes whenever a drawable child joins or leaves, and differs between any two
    // objects' sets: two equal stamps mean the same children.
    std::uint64_t drawables_stamp() const { return drawables_stamp_; }

    // Negative strength or tint is stored as 0.
    void set_sheen(const glm::vec3& colour, float strength, float tint);
    const glm::vec3& sheen_colour() const { return sheen_colour_; }
    float sheen_strength() const { return sheen_strength_; }
    float sheen_tint() const { return sheen_tint_; }
    // Clamped to 0..1.
    void set_fog_limit(float limit);
    float fog_limit() const { return fog_limit_; }
    // A negative width is stored as 0; width 0 draws no glow.
    void set_glow(const glm::vec3& colour, float width);
    const glm::vec3& glow_colour() const { return glow_colour_; }
    float glow_width() const { return glow_width_; }
    // A negative width is stored as 0; width 0 draws no stencil outline.
    void set_outline(const glm::vec3& colour, float width);
    const glm::vec3& outline_colour() const { return outline_colour_; }
    float outline_width() const { return outline_width_; }

protected:
    // Records the indexed draw of the whole mesh with this object's sheen: the sheen
    // uniforms go before it and are cleared after it, since uniform values persist in
    // the program and later draws with it must see no sheen. Without a sheen, only the draw.
    // back_faces_hidden and opaque go with the draw (draw_args).
    void draw_with_sheen(draw_list& list, unsigned mode, mesh_3d& mesh, bool back_faces_hidden = false,
                         bool opaque = false) const;
    // Whether a draw of this object's program with the surface and texture writes
    // only opaque fragments: a solid program (shader::solid_surface), dissolve 1 and
    // an opaque texture or none. Without a material the dissolve is whatever the
    // program kept from its last draw, so it is not known to be.
    bool draws_opaque(const ::zorl::material* surface, const ::zorl::texture* picture) const;

    // Empties that object's own container link, leaving its descendants' alone (the
    // scene root's removal of a child does this).
    static void drop_container(render_object_3d& object) { object.container_.reset(); }
    // A stamp no set of drawable children has had before.
    static std::uint64_t next_drawables_stamp();

    std::shared_ptr<::zorl::shader> shader_;
    // A strong link: a scene that holds its drawables as children and is their
    // container forms a cycle with each until the drawable is removed from it.
    std::shared_ptr<object_3d> container_;
    std::shared_ptr<::zorl::material> material_;
    float outline_width_ = 0.0f;
    float glow_width_ = 0.0f;
    glm::vec3 glow_colour_{1.0f};
    float sheen_strength_ = 0.0f;
    float sheen_tint_ = 0.0f;
    float fog_limit_ = 1.0f;
    glm::vec3 sheen_colour_{1.0f};
    glm::vec3 outline_colour_{1.0f};
    // Nodes of drawable children removed, reused by the next ones added.
    kept_nodes<drawable_set> spare_drawables_;
    // Exactly the children of object_3d's set that are drawable, in ownership order.
    drawable_set drawable_children_;
    std::uint64_t drawables_stamp_ = next_drawables_stamp();
    int render_layer_ = 0;
    int render_mode_ = gl::fill;
    int primitive_ = gl::triangles;
    bool visible_ = true;
};

} // namespace zorl
