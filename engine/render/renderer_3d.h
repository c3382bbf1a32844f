// zorl::renderer_3d draws the game's 3D world. It installs its frame as the
// window's first draw callback; each frame it collects the draw context, runs the
// shadow pass when the shadow map is on, records the visible drawables into one
// draw list (unbatched opaque drawables, then opaque batches, then the sky, then
// transparent drawables from far to near), plays the list through the draw state,
// runs the glow and outline passes, and composites bloom. It can also draw any
// scene into a render_texture (the character preview).
//
// The engine object makes exactly one and releases it before the window, so its
// GL objects go while the context exists. Main thread only.
#pragma once

#include "engine/render/bloom.h"
#include "engine/render/depth_pass_choice.h"
#include "engine/render/draw_context.h"
#include "engine/render/draw_list.h"
#include "engine/render/draw_state.h"
#include "engine/render/shadow_map.h"
#include "engine/render/state_ranks.h"
#include "engine/stopwatch.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zorl {

class window_glfw;
class scene_3d;
class shader;
class render_object_3d;
class render_texture;
class frustum;

// Per render layer: switched on or off, and how far from the eye its drawables are
// drawn (world units; drawn only when nearer than that).
struct layer_settings {
    bool enabled = true;
    float draw_distance = 500000.0f;
};

// Wall-clock milliseconds of the passes of the last frame drawn while pass timing
// was on (renderer_3d::set_pass_timing): the shadow pass; the main pass (the
// frame's clear, recording and playing the list); the glow and outline passes; and
// bloom's bright pass, blur and composite.
struct pass_times {
    double shadow = 0.0;
    double main = 0.0;
    double highlights = 0.0;
    double bloom = 0.0;
};

class renderer_3d {
public:
    // Sets the GL state every frame relies on (depth test less-or-equal, alpha
    // blending) and replaces the window's first draw callback with draw_frame.
    explicit renderer_3d(std::shared_ptr<window_glfw> window);
    // Deletes the fog-noise texture and the two timer queries; needs the GL context.
    virtual ~renderer_3d();
    renderer_3d(const renderer_3d&) = delete;
    renderer_3d& operator=(const renderer_3d&) = delete;

    // Nothing is drawn while no scene is set.
    void set_scene(const std::shared_ptr<scene_3d>& scene) { scene_ = scene; }
    std::shared_ptr<scene_3d> scene() const { return scene_; }
    std::shared_ptr<window_glfw> window() const { return window_; }

    ::zorl::bloom& bloom() { return bloom_; }
    ::zorl::shadow_map& shadow_map() { return shadow_map_; }
    // Counted since the draw state's last begin: after a frame, the main pass and
    // the outline passes.
    ::zorl::draw_stats& draw_stats() { return draw_state_.stats(); }

    // The GPU time of the frame before last, read without waiting for the GPU.
    float gpu_milliseconds() const { return gpu_milliseconds_; }
    // Seconds between the last two frames.
    float frame_seconds() const { return frame_seconds_; }
    // Seconds since construction at the start of the last frame.
    float time() const { return time_; }
    std::uint64_t frame_count() const { return frame_count_; }

    // While on, each pass of draw_frame ends with glFinish and is timed into
    // pass_times, so that a benchmark can tell what each costs; the waits take away
    // the overlap of recording with the rasteriser's work, so frame times measured
    // meanwhile are not the player's. Off by default.
    void set_pass_timing(bool on) { pass_timing_ = on; }
    const ::zorl::pass_times& pass_times() const { return pass_times_; }

    // Whether the main pass lays down the depth of its opaque draws before shading
    // them (draw_state::play_depth), so that no pixel of them is shaded twice: each
    // frame as what it draws asks (depth_pass_pays, the default), or always, or never.
    enum class depth_pass_mode { per_frame, always, never };
    void set_depth_pass(depth_pass_mode mode) { depth_pass_ = mode; }
    depth_pass_mode depth_pass() const { return depth_pass_; }
    // Whether the last render drew the depth pass, and what it found the frame to hold.
    bool depth_pass_drawn() const { return depth_pass_drawn_; }
    const depth_pass_estimate& depth_pass_estimate_of_last_render() const { return depth_pass_estimate_; }

    // Takes effect at once (glClearColor with alpha 1).
    void set_clear_colour(const glm::vec3& colour);
    glm::vec3 clear_colour() const { return clear_colour_; }

    // The depth shader's presence enables the shadow pass (casters still draw with
    // their own shaders); without an outline shader there are no glow or outline passes.
    void set_depth_shader(std::shared_ptr<shader> shader) { depth_shader_ = std::move(shader); }
    void set_outline_shader(std::shared_ptr<shader> shader) { outline_shader_ = std::move(shader); }

    void set_layer(int layer, const layer_settings& settings) { layers_[layer] = settings; }
    // A layer never set is added as {on, 500000} first.
    layer_settings layer(int layer);

    // The window's first draw callback: one whole frame, measured.
    void draw_frame();
    // Draws the (non-null) scene into whatever framebuffer and viewport are bound.
    void render(const std::shared_ptr<scene_3d>& scene, bool shadows);
    // Draws a scene into the target without shadows and restores every GL state it
    // touched. Nothing happens for a null scene or a target without a framebuffer.
    void render_to_texture(const std::shared_ptr<scene_3d>& scene, render_texture& target,
                           const glm::vec4& clear_colour);

    // The frame's context from the scene's camera, light, point lights and fog,
    // written over context, whose point-light and fog-bank lists keep their room: the
    // renderer collects each render into a context it keeps, so that a frame with
    // point lights and fog banks allocates nothing once warm.
    void collect(const std::shared_ptr<scene_3d>& scene, draw_context& context);
    // The enabled banks worth drawing this frame, density faded near the cut-off,
    // farthest first, at most 16 (the nearest), written into out, with kept as the
    // room for the candidates (both cleared first, capacity kept).
    static void select_fog_banks(const fog_settings& fog, const glm::vec3& eye, const ::zorl::frustum& frustum,
                                 std::vector<std::pair<float, fog_bank_data>>& kept, std::vector<fog_bank_data>& out);

    // Visible flag, layer switch and draw distance, then the frustum unless the
    // bounding radius is 0 or less.
    bool is_visible(render_object_3d& drawable, const glm::vec3& eye, const ::zorl::frustum& frustum);

private:
    struct batch_group {
        const void* key = nullptr;
        const shader* program = nullptr;
        std::vector<render_object_3d*> members;
    };

    void draw_batches(draw_list& list, const draw_context& context, const std::vector<render_object_3d*>& drawables);
    // The highlight passes after the main pass, over the drawables the render found
    // visible with a glow or an outline (its own walk of the scene); each draws those
    // of its own width above 0, and neither runs without an outline shader.
    void glow_pass(const std::vector<render_object_3d*>& highlighted, const draw_context& context);
    void outline_pass(const std::vector<render_object_3d*>& highlighted, const draw_context& context);
    void make_fog_noise();
    int drawing_width() const;
    int drawing_height() const;
    // With pass timing on: waits for the GPU and adds the milliseconds since the
    // last mark to `into`.
    void mark_pass(double& into);

    std::shared_ptr<window_glfw> window_;
    std::shared_ptr<scene_3d> scene_;
    std::unordered_map<int, layer_settings> layers_;
    // The entry of the layer is_visible looked up last (set_layer changes entries in
    // place, and none is ever erased, so the pointer stays good).
    int last_layer_ = 0;
    layer_settings* last_layer_settings_ = nullptr;
    draw_list main_list_;
    draw_state draw_state_;
    ::zorl::bloom bloom_;
    ::zorl::shadow_map shadow_map_;
    std::shared_ptr<shader> depth_shader_;
    std::shared_ptr<shader> outline_shader_;
    draw_list outline_list_;
    draw_list shadow_list_;
    stopwatch clock_;
    std::int64_t last_microseconds_ = 0;
    std::uint32_t queries_[2] = {0, 0};
    std::uint32_t fog_noise_ = 0;
    std::uint64_t frame_count_ = 0;
    float gpu_milliseconds_ = 0.0f;
    float frame_seconds_ = 0.0f;
    float time_ = 0.0f;
    glm::vec3 clear_colour_{0.5f, 0.5f, 0.5f};
    bool pass_timing_ = false;
    depth_pass_mode depth_pass_ = depth_pass_mode::per_frame;
    bool depth_pass_drawn_ = false;
    depth_pass_estimate depth_pass_estimate_;
    bool timing_frame_ = false; // draw_frame is timing this frame's passes
    ::zorl::pass_times pass_times_;
    stopwatch::clock::time_point pass_mark_{};

    // Scratch reused by every render so that a steady frame allocates nothing: the
    // render's context and the shadow pass's copy of it (their lists keep their
    // room), and the fog banks' candidates.
    draw_context context_;
    draw_context casting_;
    std::vector<std::pair<float, fog_bank_data>> fog_candidates_;
    std::vector<std::shared_ptr<render_object_3d>> drawables_;
    std::uint64_t drawables_stamp_ = 0; // the scene's stamp when drawables_ was taken
    std::vector<render_object_3d*> opaque_;
    // Opaque drawables with the rank of their program, their sort key (the rank of
    // their state, shader and material, above the bits of their squared distance
    // from the eye) and their place in the scene's order, sorted by program, key and
    // then place. States are numbered in the order met, so the program goes first:
    // two programs met by turns would otherwise be switched at every state.
    struct drawable_state {
        std::uint32_t program = 0;
        std::uint32_t order = 0;
        std::uint64_t key = 0;
        render_object_3d* drawable = nullptr;
    };
    std::vector<drawable_state> opaque_by_state_;
    state_ranks program_ranks_; // by shader alone
    state_ranks state_ranks_;
    std::vector<render_object_3d*> highlighted_;
    std::vector<render_object_3d*> casters_;
    std::vector<std::pair<float, render_object_3d*>> transparent_;
    std::vector<batch_group> groups_;
    std::size_t groups_used_ = 0;
    // Key value to the groups holding it; groups of one key differ by shader.
    std::unordered_map<const void*, std::vector<std::size_t>> groups_by_key_;
};

} // namespace zorl
