// The 2D renderer: screen-space shapes in pixels (origin top-left, y down), batched
// into as few draw calls as the texture switches allow. Every shape is a set of
// axis-aligned quads (rounded corners are one-pixel-high strips), drawn with the
// interface shader (shader/ui_vert.glsl, shader/ui_frag.glsl). Used by the engine's
// splash and the game's HUD. Needs the GL context current whenever it is used.
//
// A frame is begin(viewport) -> shapes -> end(); shapes outside it are dropped.
// After keep_next_frame() the next frame is kept instead of drawn, for draw_kept to
// draw later: the HUD records its pictures before the interface frame and draws them
// from inside the interface's render, over the labels on the world and under the
// windows.
#pragma once

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zorl {

class shader;
class texture;

class renderer_2d {
public:
    // The GPU layout of one corner: attribute 0 position (pixels), 1 uv, 2 colour.
    struct vertex {
        float x, y;
        float u, v;
        float r, g, b, a;
    };
    static_assert(sizeof(vertex) == 32);

    static constexpr size_t quads_per_draw = 512;

    // Makes and compiles the interface shader from the two files.
    renderer_2d(const std::string& vertex_path, const std::string& fragment_path);
    // Draws with a shader that is already compiled.
    explicit renderer_2d(std::shared_ptr<shader> program);
    ~renderer_2d();
    renderer_2d(const renderer_2d&) = delete;
    renderer_2d& operator=(const renderer_2d&) = delete;

    // Sets blending on and depth testing off and uses the shader; the GL viewport is
    // the caller's. The projection maps (0, 0)..viewport onto the target.
    void begin(const glm::vec2& viewport);
    // Flushes and turns depth testing back on; blending stays on.
    void end();
    void flush();

    // The next begin..end touches no GL state and draws nothing: its batches are kept
    // (until the begin after it) for draw_kept.
    void keep_next_frame() { keep_next_ = true; }
    // Draws the kept frame, if any, as end() would have drawn it, whatever the GL state
    // it finds (the interface's render, inside a draw callback): blending on, depth
    // and scissor tests off, then depth testing back on.
    void draw_kept();

    // Null selects the white texture. A different texture flushes the batch first.
    void set_texture(const std::shared_ptr<texture>& t);

    // One quad with the current texture; nothing for an empty size or alpha <= 0.
    void quad(const glm::vec2& position, const glm::vec2& size, const glm::vec2& uv0, const glm::vec2& uv1,
              const glm::vec4& colour);
    void rect(const glm::vec2& position, const glm::vec2& size, const glm::vec4& colour);
    void image(const glm::vec2& position, const glm::vec2& size, const std::shared_ptr<texture>& t,
               const glm::vec4& colour = glm::vec4(1.0f), const glm::vec2& uv0 = glm::vec2(0.0f),
               const glm::vec2& uv1 = glm::vec2(1.0f));
    // radius in pixels, rounded down and limited to half the shorter side.
    void rounded_rect(const glm::vec2& position, const glm::vec2& size, const glm::vec4& colour, float radius);
    // thickness in pixels, drawn inside the outline.
    void border(const glm::vec2& position, const glm::vec2& size, const glm::vec4& colour, float thickness);
    void rounded_border(const glm::vec2& position, const glm::vec2& size, const glm::vec4& colour, float thickness,
                        float radius);
    // Full width, filled fraction x height down from the top edge.
    void bar(const glm::vec2& position, const glm::vec2& size, const glm::vec4& colour, float fraction);
    // Back, then the fill inside the border (fraction of the inner width), then the border.
    void meter(const glm::vec2& position, const glm::vec2& size, const glm::vec4& fill, const glm::vec4& back,
               const glm::vec4& border_colour, float fraction, float border_thickness);

    glm::vec2 viewport() const { return viewport_; }
    // Draw calls of the last finished frame.
    uint64_t last_draw_calls() const { return last_draw_calls_; }

private:
    void make_gpu_buffers();
    // Blending on, depth testing off, the program and its projection in use.
    void use_program();
    // One draw of the quads' corners with the current texture.
    void draw_batch(const vertex* corners, size_t quads);
    void append(const glm::vec2& position, const glm::vec2& size, const glm::vec2& uv0, const glm::vec2& uv1,
                const glm::vec4& colour);

    std::shared_ptr<shader> shader_;
    std::shared_ptr<texture> white_;
    std::shared_ptr<texture> current_;
    // Sized for one draw once and never shrunk; quads_ says how much of it is used,
    // so a steady frame allocates nothing.
    std::vector<vertex> batch_;
    size_t quads_ = 0;
    uint32_t vertex_array_ = 0;
    uint32_t vertex_buffer_ = 0;
    uint32_t index_buffer_ = 0;
    size_t capacity_ = quads_per_draw;
    glm::vec2 viewport_{1.0f, 1.0f}; // pixels
    bool begun_ = false;
    // A kept frame: its corners and, per draw, the texture and quad count; the lists
    // keep their capacity from frame to frame.
    struct kept_draw {
        std::shared_ptr<texture> picture;
        size_t quads = 0;
    };
    bool keep_next_ = false;
    bool keeping_ = false;
    std::vector<vertex> kept_vertices_;
    std::vector<kept_draw> kept_draws_;
    uint64_t last_draw_calls_ = 0;
    uint64_t draw_calls_ = 0;
};

} // namespace zorl
