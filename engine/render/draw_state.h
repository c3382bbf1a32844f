// zorl::draw_state plays recorded draw lists against OpenGL. It remembers the GL
// state it has set (program, vertex array, index buffer, polygon mode, depth mask,
// blend mode) and skips a command that would set it again, sends each program the
// frame uniforms (camera, time, lights, fog) the first time the program is made
// current in a pass, and counts what it did in zorl::draw_stats.
//
// Before each draw it tells the program which of the pass's point lights reach the
// draw (from the draw's bounds): "u_draw_light_count" of them, their indices in
// "u_draw_lights[i]", so that a surface spends nothing on the lights that end short
// of it.
//
// It also remembers, per program and for the pass, every single uniform value it has
// sent (arrays excepted), and does not send a value the program already holds: most
// draws of a frame repeat the material, light and shadow values of the one before.
// Only the draw state sets the uniforms of the programs it plays, so the memory is
// exact; it is forgotten at every begin, and whenever a program has been deleted
// (shader::programs_deleted), since GL may give the freed name to a new program.
//
// Owned by value by the 3D renderer; main thread only, with the GL context current.
#pragma once

#include "engine/render/draw_context.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zorl {

class shader;
class draw_list;
class uniform_name;
struct draw_command;
struct instanced_draw_args;

// Counters of the pass since the last draw_state::begin.
struct draw_stats {
    std::uint64_t commands = 0;        // commands played by play_all
    std::uint64_t draw_calls = 0;      // element draws issued (kinds 10, 11, 12)
    std::uint64_t shader_switches = 0; // real program changes
    std::uint64_t uniform_uploads = 0; // uniform values sent, frame uniforms included
    std::uint64_t skipped = 0;         // commands not passed to GL: the state was already set
    std::uint64_t uniforms_kept = 0;   // uniform values not sent: the program already held them
    std::uint64_t depth_draws = 0;     // GL draws of the depth pass (play_depth)
};

class draw_state {
public:
    // An instanced draw of more instances is issued as several GL draws of at most
    // this many: a software rasteriser runs the vertex stage of a whole draw at once
    // on the calling thread, and a single draw of ten thousand boxes costs several
    // times what fifty draws of two hundred do.
    static constexpr std::size_t instances_per_draw = 256;

    draw_state();
    // Deletes the instance buffer.
    ~draw_state();
    draw_state(const draw_state&) = delete;
    draw_state& operator=(const draw_state&) = delete;

    // Starts a pass: copies the context, forgets which programs had the frame
    // uniforms, zeroes the counters, resets the cache, and sets alpha blending and
    // depth writes on.
    void begin(const draw_context& context);
    // Forgets the GL state cache only (not the context, the sent programs, the
    // counters or the override shader).
    void reset();
    // When set, every recorded program switch lands on this shader instead; empty
    // clears it.
    void set_shader(std::shared_ptr<::zorl::shader> shader);
    // When on, a program whose sources take feature defines is played, draw by draw,
    // as its variant with only the features that draw uses: of the pass's (point
    // lights, fog banks, the shadow map, distance fog) those that can reach it from
    // its bounds, those its own switches ask for (texture, terrain ground, sheen,
    // skinning, a highlight, waves), and instancing for an instanced draw. The picture
    // is the same, the unused work is gone: a software rasteriser pays for code a
    // pixel skips as for code it runs.
    // Before its draw, a variant gets every uniform value the lists played so far
    // have given the program (in this list or an earlier one, while another variant
    // was current), as the program itself would hold them.
    void set_feature_variants(bool on) { feature_variants_ = on; }
    // While on, a draw recorded with back_faces_hidden is played with back faces
    // culled (glEnable(GL_CULL_FACE), glCullFace(GL_BACK)) and any other draw without
    // culling; the renderer turns it on for its main pass alone, whose GL state has
    // culling off. Turning it off leaves culling off.
    void set_back_face_culling(bool on);
    // While on, an opaque draw (draw_args::opaque) blended by alpha is played with
    // blending off, which changes none of its pixels (it writes alpha 1) and spares
    // reading the target back; the renderer turns it on for its main pass alone.
    // Turning it off leaves blending on.
    void set_unblended_opaque_draws(bool on);
    // The features of the pass: those of the context given to begin, and those that
    // add_list_features found. A draw's own are among them (draw_features).
    std::uint32_t features() const { return features_; }
    // Adds the features that the list's draws ask for: a texture, terrain ground,
    // a sheen or skinning (their switches recorded on), a material with a highlight
    // (a specular colour other than black) or waves.
    void add_list_features(const draw_list& list);
    draw_stats& stats() { return stats_; }
    const draw_context& context() const { return context_; }

    // The current shader's cached lookup, else a GL lookup in the current program,
    // else -1.
    int uniform_location(std::string_view name);
    // The same for an interned name: one vector index once the program has been
    // asked for it.
    int uniform_location(const uniform_name& name);

    void play_all(const draw_list& list);
    void play(const draw_command& command);
    // Lays down the depth of the opaque draws (draw_args::opaque) among the list's
    // first `count` commands, with colour writes off: every other command is played
    // as play_all plays it, the other draws are left out. Then the cache is reset
    // and depth writes and alpha blending are back on, as begin left them, and the
    // list is to be played whole; its opaque draws, tested less-or-equal against
    // their own depth, shade each pixel once, whatever order they come in. Its draws
    // are counted apart (depth_draws) and its commands not at all; the uniform values
    // it sent are kept by the play that follows (uniforms_kept).
    void play_depth(const draw_list& list, std::size_t count);

private:
    // The features the next draw would be played with, from the uniform values the
    // list has given the current program and the draw's bounds (a radius of 0 or
    // less: anywhere); all of the pass's for a program that takes none.
    std::uint32_t draw_features(const glm::vec4& bounds) const;
    // What the lists played so far have given one program that takes features, which
    // the program itself would hold: a copy of the last command that set each uniform
    // (or bound a texture to a named unit, kept without the texture), by name. It
    // outlives the lists: a variant that missed a value in an earlier list (it was
    // not current when the value came) gets it before its next draw, in any later
    // list too.
    struct given_values {
        const ::zorl::shader* recorded = nullptr;
        std::weak_ptr<::zorl::shader> owner;   // the recorded shader, gone when it is
        std::vector<std::int32_t> by_name;     // indexed by uniform_name::id: into values, -1 none
        std::vector<draw_command> values;      // in the order first given
        ::zorl::shader* last_played = nullptr; // the variant the list's last draw played
    };

    void use_shader(const std::shared_ptr<::zorl::shader>& shader);
    // Makes the program that plays the recorded shader current (the frame uniforms
    // once a pass).
    void make_current(const std::shared_ptr<::zorl::shader>& recorded, ::zorl::shader* played);
    // Before a draw of a program that takes features: its variant for the draw made
    // current, with every value the list has given the program. flat_hidden_back:
    // the draw's triangles are flat (draw_args::flat_faces) and its back faces
    // hidden, so that without any feature its light may be worked out by vertex.
    // instanced: the draw places its instances by their own matrices.
    void play_variant_for(const glm::vec4& bounds, bool instanced, bool flat_hidden_back = false);
    void remember_given(const draw_command& command, std::uint32_t name_id);
    // Between lists: no program is current, no variant was played by the next list.
    void forget_given();
    // The sampler "u_texture_" + unit of the current program set to the unit.
    void send_sampler(std::int32_t unit);
    // The given value of a name for the current program, null when none was given.
    const draw_command* given(const uniform_name& name) const;
    // How many of the pass's point lights reach the bounds, their indices in `into`.
    int reaching_lights(const glm::vec4& bounds, std::int32_t* into) const;
    // Whether a look from the eye to any point within the bounds may pass through a
    // fog bank.
    bool may_see_fog_bank(const glm::vec4& bounds) const;
    void frame_uniforms(const std::shared_ptr<::zorl::shader>& shader);
    void play_instanced_matrices(const instanced_draw_args& args);
    void bind_geometry(std::uint32_t vertex_array, std::uint32_t index_buffer);
    // Before a draw, while the pass has point lights: the current program gets the
    // indices of the lights that reach the draw's bounds (draw_args::bounds; all of
    // them for a draw that may lie anywhere), in order, and their count.
    void send_draw_lights(const glm::vec4& bounds);
    // Culls back faces for this draw when culling is allowed and the draw hides them.
    void cull_for(bool back_faces_hidden);
    // While unblended opaque draws are allowed: blends this draw unless it is
    // opaque and blends by alpha.
    void blend_for(bool opaque);
    // The value a single uniform of the current program last received in this pass:
    // true when the given one differs (it is then remembered and must be sent),
    // false when the program holds it already.
    bool changes(int location, const void* value, std::uint32_t bytes);
    // An array sent at location: what is remembered of its elements is forgotten.
    void forget(int location, std::size_t count);

    // One remembered uniform value: the pass it was sent in (0 none), its bytes.
    struct sent_value {
        std::uint32_t pass = 0;
        std::uint32_t bytes = 0;
        alignas(16) unsigned char value[64];
    };

    std::shared_ptr<::zorl::shader> override_shader_;
    draw_context context_{};
    std::shared_ptr<::zorl::shader> current_shader_;
    std::uint32_t current_program_ = 0; // 0: none known to be current
    std::uint32_t current_vertex_array_ = 0;
    std::uint32_t current_index_buffer_ = 0;
    std::uint32_t instance_buffer_ = 0; // made on first use
    std::int32_t polygon_mode_ = -1;    // -1: none set since the last reset
    std::int32_t depth_mask_ = -1;      // 0 off, 1 on, -1 none set since the last reset
    std::int32_t blend_mode_ = 0;
    bool blending_ = true;          // GL_BLEND as this draw state last set it
    bool unblended_opaque_ = false; // set_unblended_opaque_draws
    // The programs that had the frame uniforms this pass: a few, searched in order,
    // and kept with their room so that a steady pass allocates nothing.
    std::vector<std::uint32_t> sent_programs_;
    // Remembered values by program id, each indexed by location; the current
    // program's, found when it is made current.
    std::unordered_map<std::uint32_t, std::vector<sent_value>> sent_values_;
    std::vector<sent_value>* current_values_ = nullptr;
    std::uint32_t pass_ = 1; // grows at every begin, so older values no longer count
    // shader::programs_deleted when the names above were last known to be right.
    std::uint64_t programs_deleted_ = 0;
    bool feature_variants_ = false;
    // The programs that take features and the values the lists gave them (kept with
    // their room); the current program's, or null.
    std::vector<given_values> given_;
    given_values* giving_ = nullptr;
    std::shared_ptr<::zorl::shader> recorded_;
    bool current_lacks_given_ = false; // the current variant may lack given values
    bool replaying_ = false;           // a variant gets the given values: they are not given anew
    bool back_face_culling_ = false;   // allowed (the main pass)
    bool culling_ = false;             // GL_CULL_FACE on, set by this draw state
    bool depth_only_ = false;          // play_depth: only opaque draws are drawn
    std::uint32_t features_ = 0;
    draw_stats stats_{};
};

} // namespace zorl
