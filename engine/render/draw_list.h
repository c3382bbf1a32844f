// zorl::draw_list: the GL steps a drawable records in its draw, one
// zorl::draw_command each, played in order later by the draw state. Drawables
// never call OpenGL themselves.
//
// Commands are stored by value in one vector; clear keeps the capacity, so a list
// reused every frame stops allocating once it has grown to its largest frame.
// Uniform names are interned (uniform_name), so recording a uniform copies no text
// and allocates nothing. A command holds its shader and
// texture by shared pointer: both stay alive until the list is cleared.
//
// Main thread only.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zorl {

class shader;
class texture;
class material;
struct draw_context;

// The command kinds, as stored in draw_command::kind.
namespace draw_kind {
inline constexpr std::int32_t polygon_mode = 0;
inline constexpr std::int32_t use_shader = 1;
inline constexpr std::int32_t set_mat4 = 2;
inline constexpr std::int32_t set_mat4_array = 3;
inline constexpr std::int32_t set_vec3 = 4;
inline constexpr std::int32_t set_vec4 = 5;
inline constexpr std::int32_t set_vec4_array = 6;
inline constexpr std::int32_t set_float = 7;
inline constexpr std::int32_t set_int = 8;
inline constexpr std::int32_t bind_texture = 9;
inline constexpr std::int32_t draw_elements = 10;
inline constexpr std::int32_t draw_instanced = 11;
inline constexpr std::int32_t draw_with_matrices = 12;
inline constexpr std::int32_t depth_mask = 13;
inline constexpr std::int32_t blend_mode = 14;
} // namespace draw_kind

struct polygon_mode_args {
    std::int32_t face = 0; // a GL face, such as GL_FRONT_AND_BACK
    std::int32_t mode = 0; // GL_FILL, GL_LINE or GL_POINT
};

// A uniform's name, interned: the text is kept once for the whole run in a table
// that only grows, and a name is its 32-bit place in it. Equal texts are equal ids,
// so the draw state resolves a name to a location once per program and a recorded
// uniform carries no text. The empty name is id 0.
//
// Main thread only, as the lists are.
class uniform_name {
public:
    uniform_name() = default;
    // Interns the text (one hash lookup; a new text is copied into the table once).
    explicit uniform_name(std::string_view name) { assign(name); }

    std::uint32_t id() const { return id_; }
    std::string_view view() const;
    const char* c_str() const;
    std::string str() const { return std::string(view()); }
    std::size_t size() const { return view().size(); }

    friend bool operator==(const uniform_name& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const uniform_name& a, const uniform_name& b) { return a.id_ == b.id_; }

    void assign(std::string_view name);

private:
    std::uint32_t id_ = 0;
};

using uniform_variant =
    std::variant<glm::mat4, glm::vec3, glm::vec4, float, std::int32_t, std::vector<glm::mat4>, std::vector<glm::vec4>>;

struct uniform_value {
    uniform_name name;
    uniform_variant value;
};

struct texture_binding {
    std::shared_ptr<::zorl::texture> texture;
    std::int32_t unit = 0; // played as "u_texture_" + unit
};

// back_faces_hidden: the drawable found that its front faces hide its back faces
// from this eye (a closed opaque mesh wholly in front of the near plane, not
// mirrored), so the main pass may cull them; it changes nothing else of the draw.
// opaque: every fragment the draw writes is opaque (a solid program, dissolve 1, an
// opaque texture or none), so its depth may be laid down before any colour is (the
// renderer's depth pass); it changes nothing else of the draw either.
// bounds: the sphere the draw's surface lies within (world centre, radius in world
// units; a radius of 0 or less: anywhere), against which the draw state tests the
// point lights it passes to the draw (draw_list::set_bounds).
// first_index: where in the index buffer the draw's indices start (a part of a mesh).
struct draw_args {
    std::uint32_t mode = 0; // GL primitive
    std::uint32_t vertex_array = 0;
    std::uint32_t index_buffer = 0;
    std::uint64_t index_count = 0; // 32-bit unsigned indices
    std::uint64_t instance_count = 1;
    bool back_faces_hidden = false;
    bool opaque = false;
    glm::vec4 bounds{0.0f};
    std::uint64_t first_index = 0;
    // Every triangle of the indices, taken three at a time, has one normal at its
    // three corners (mesh_3d::flat_faces); it counts only for a draw of triangles.
    bool flat_faces = false;
};

struct instanced_draw_args {
    std::uint32_t mode = 0;
    std::uint32_t vertex_array = 0;
    std::uint32_t index_buffer = 0;
    std::uint64_t index_count = 0;
    std::vector<glm::mat4> matrices; // one model matrix per instance
    bool back_faces_hidden = false;  // for every instance
    bool opaque = false;             // likewise
    glm::vec4 bounds{0.0f};          // around every instance
};

// The alternative always matches the kind: polygon_mode_args for 0, the shader for
// 1, uniform_value for 2..8, texture_binding for 9, draw_args for 10 and 11,
// instanced_draw_args for 12, bool for 13 and std::int32_t for 14.
using draw_payload = std::variant<polygon_mode_args, std::shared_ptr<::zorl::shader>, uniform_value, texture_binding,
                                  draw_args, instanced_draw_args, bool, std::int32_t>;

struct draw_command {
    std::int32_t kind = 0;
    draw_payload payload;
};

class draw_list {
public:
    // Room for 100 commands.
    draw_list();

    // While on, an appender whose command would change nothing once the commands
    // before it have been played is not recorded: a program switch to the program
    // just recorded; a single uniform value, or a texture on a unit, that the list
    // has already recorded since it last switched programs; a polygon mode, depth
    // mask or blend mode equal to the last one recorded. The draw state would skip
    // them when played; dropped here, they cost neither the recording nor the
    // playing. It holds for a list that is played whole, from its first command,
    // with nothing else setting GL state in between, as the renderer plays its own.
    // Off by default (every appender appends); clear forgets what was recorded.
    void set_drop_repeats(bool on);

    // Destroys every command and keeps the capacity, the matrix buffers of the
    // instanced draws and of the matrix-array uniforms included (take_matrices and
    // set_mat4_array use them again).
    void clear();
    const std::vector<draw_command>& commands() const { return commands_; }

    // Each appends one command; nothing is validated and a null shader or texture
    // is recorded as it is.
    void polygon_mode(int face, int mode);
    void use_shader(const std::shared_ptr<::zorl::shader>& shader);
    // The uniform appenders take a name as text (interned on each call) or already
    // interned, which a drawable recording every frame keeps once for the run.
    void set_mat4(std::string_view name, const glm::mat4& m) { set_mat4(uniform_name(name), m); }
    void set_mat4(uniform_name name, const glm::mat4& m);
    void set_mat4_array(std::string_view name, const std::vector<glm::mat4>& ms)
    {
        set_mat4_array(uniform_name(name), ms);
    }
    void set_mat4_array(uniform_name name, const std::vector<glm::mat4>& ms);
    void set_vec3(std::string_view name, const glm::vec3& v) { set_vec3(uniform_name(name), v); }
    void set_vec3(uniform_name name, const glm::vec3& v);
    void set_vec4(std::string_view name, const glm::vec4& v) { set_vec4(uniform_name(name), v); }
    void set_vec4(uniform_name name, const glm::vec4& v);
    void set_vec4_array(std::string_view name, const std::vector<glm::vec4>& vs)
    {
        set_vec4_array(uniform_name(name), vs);
    }
    void set_vec4_array(uniform_name name, const std::vector<glm::vec4>& vs);
    void set_float(std::string_view name, float x) { set_float(uniform_name(name), x); }
    void set_float(uniform_name name, float x);
    // Flags are sent as 0 or 1 through this.
    void set_int(std::string_view name, int i) { set_int(uniform_name(name), i); }
    void set_int(uniform_name name, int i);
    void bind_texture(const std::shared_ptr<::zorl::texture>& texture, int unit);
    void draw_elements(unsigned mode, unsigned vertex_array, unsigned index_buffer, std::uint64_t index_count,
                       bool back_faces_hidden = false, bool opaque = false, bool flat_faces = false);
    // The same for index_count indices from first_index on: a part of a mesh.
    void draw_range(unsigned mode, unsigned vertex_array, unsigned index_buffer, std::uint64_t first_index,
                    std::uint64_t index_count, bool back_faces_hidden = false, bool opaque = false);
    // Nothing is appended for 0 instances.
    void draw_instanced(unsigned mode, unsigned vertex_array, unsigned index_buffer, std::uint64_t index_count,
                        std::uint64_t instance_count);
    // An empty vector for draw_with_matrices, with the room of one that an earlier
    // clear took back when there is one: a frame that records as many instances as
    // the one before allocates nothing for them.
    std::vector<glm::mat4> take_matrices();
    // Nothing is appended (and nothing moved from) for an empty vector.
    void draw_with_matrices(unsigned mode, unsigned vertex_array, unsigned index_buffer, std::uint64_t index_count,
                            std::vector<glm::mat4>&& matrices, bool back_faces_hidden = false, bool opaque = false);
    void depth_mask(bool on);
    // 1 additive; 0 or 2 alpha blending.
    void blend_mode(int mode);
    // The draws recorded from now on lie within this sphere (draw_args::bounds): the
    // renderer sets it before each drawable records. A radius of 0 or less, as after
    // clear, is anywhere.
    void set_bounds(const glm::vec3& centre, float radius) { bounds_ = glm::vec4(centre, radius); }

    // The per-draw surface, material and lighting uniforms of a lit draw: texture
    // flag and unit 0, material (or neutral fog limit and waves without one), light
    // and point-light flags, terrain extent 0 and the shadow settings.
    void set_surface(const draw_context& context, const std::shared_ptr<::zorl::texture>& texture,
                     const std::shared_ptr<::zorl::material>& material);

private:
    template <class T>
    void uniform(std::int32_t kind, uniform_name name, T&& value);
    // With repeats dropped: true when the single value is what the list last
    // recorded for the name since the last program switch (and then nothing is to be
    // recorded); otherwise it is remembered and false returned.
    template <std::uint32_t Bytes>
    bool repeats(std::int32_t kind, uniform_name name, const void* value);
    // A new run of one program: the values recorded before no longer count.
    void forget_values();
    // The name's value recorded before no longer counts (an array was recorded).
    void forget_value(uniform_name name);

    // What the list has recorded, for dropping repeats. A run is the stretch since
    // the last program switch (or clear): values and texture units count within one.
    struct recorded_value {
        std::uint32_t run = 0; // 0: none in any run
        std::int32_t kind = 0;
        bool of_surface = false; // one of set_surface's names
        alignas(16) unsigned char bytes[64];
    };
    bool drop_repeats_ = false;
    std::uint32_t run_ = 1;
    bool shader_recorded_ = false;
    const ::zorl::shader* recorded_shader_ = nullptr;
    polygon_mode_args recorded_polygon_mode_{0, -1};
    std::int32_t recorded_depth_mask_ = -1; // -1: none recorded
    std::int32_t recorded_blend_mode_ = -1;
    std::vector<recorded_value> recorded_values_; // by uniform name id
    static constexpr int recorded_units = 32;
    struct recorded_texture {
        std::uint32_t run = 0;
        const ::zorl::texture* texture = nullptr;
    };
    recorded_texture recorded_textures_[recorded_units];

    // What set_surface was last given, and the list as it left it: the same inputs
    // again, in the same run with none of its values or unit 0 recorded since by
    // anything else, would record nothing, so nothing is worked out for them. Zeroed
    // before it is filled, so that it compares byte for byte.
    struct surface_inputs {
        const ::zorl::material* material;
        const ::zorl::texture* texture;
        glm::vec3 ambient, diffuse, specular;
        float shininess, dissolve, fog_limit, waves;
        bool accept_light, light_enabled, shadows_enabled;
        glm::vec3 light_ambient, light_diffuse, light_specular, light_colour, light_direction;
        glm::mat4 light_space;
        int shadow_map_unit;
        float shadow_softness;
    };
    surface_inputs last_surface_{};
    std::uint32_t last_surface_run_ = 0; // 0: none this run
    std::uint64_t surface_writes_ = 0;   // set_surface's values recorded, by anyone
    std::uint64_t last_surface_writes_ = 0;
    bool surface_names_marked_ = false; // recorded_values_' of_surface, once set, stay

    std::vector<draw_command> commands_;
    glm::vec4 bounds_{0.0f};
    std::vector<std::size_t> instanced_at_;   // the kind-12 commands, whose buffers clear keeps
    std::vector<std::size_t> mat4_arrays_at_; // the kind-3 commands, likewise
    std::vector<std::vector<glm::mat4>> spare_matrices_;
};

} // namespace zorl
