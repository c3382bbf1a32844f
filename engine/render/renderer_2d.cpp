/*
 * Turns 2D shapes into textured quads, gathers them in a CPU-side batch and draws each run of
 * quads that share a texture with one indexed draw. All shapes end in append; a texture change, a
 * full batch or end() calls flush. In a kept frame flush copies the batch aside instead, and
 * draw_kept replays the copies through the same draw_batch. With depth testing off, call order
 * decides what covers what.
 */
#include "engine/render/renderer_2d.h"

#include "engine/gpu/shader.h"
#include "engine/gpu/texture.h"

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

namespace zorl {

renderer_2d::renderer_2d(const std::string& vertex_path, const std::string& fragment_path)
    : shader_(std::make_shared<shader>(vertex_path, fragment_path, shader::source_files))
{
    shader_->compile();
    make_gpu_buffers();
}

renderer_2d::renderer_2d(std::shared_ptr<shader> program) : shader_(std::move(program)) { make_gpu_buffers(); }

void renderer_2d::make_gpu_buffers()
{
    static constexpr unsigned char white_pixel[4] = {255, 255, 255, 255};
    white_ = std::make_shared<texture>(white_pixel, 1, 1, 4, false, 0);
    batch_.resize(capacity_ * 4);

    // The index pattern is the same for every batch, so it is uploaded once for the full capacity.
    // Quad 1, for example, gets 4, 5, 6, 4, 6, 7.
    std::vector<uint32_t> indices(capacity_ * 6);
    for (uint32_t k = 0; k < capacity_; ++k) {
        const uint32_t first = 4 * k;
        const uint32_t quad[6] = {first, first + 1, first + 2, first, first + 2, first + 3};
        std::copy(quad, quad + 6, indices.begin() + ptrdiff_t(6 * k));
    }

    glGenVertexArrays(1, &vertex_array_);
    glBindVertexArray(vertex_array_);
    glGenBuffers(1, &vertex_buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity_ * 4 * sizeof(vertex)), nullptr, GL_DYNAMIC_DRAW);
    glGenBuffers(1, &index_buffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);

    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(vertex), reinterpret_cast<void*>(offsetof(vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(vertex), reinterpret_cast<void*>(offsetof(vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(vertex), reinterpret_cast<void*>(offsetof(vertex, r)));

    // The vertex array remembers its index buffer binding, so it is released first and the index
    // buffer is never unbound while it is active.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

renderer_2d::~renderer_2d()
{
    if (index_buffer_ != 0)
        glDeleteBuffers(1, &index_buffer_);
    if (vertex_buffer_ != 0)
        glDeleteBuffers(1, &vertex_buffer_);
    if (vertex_array_ != 0)
        glDeleteVertexArrays(1, &vertex_array_);
}

void renderer_2d::begin(const glm::vec2& viewport)
{
    // A side of at least one pixel keeps the projection from dividing by zero.
    viewport_ = glm::vec2(std::max(1.0f, viewport.x), std::max(1.0f, viewport.y));
    begun_ = true;
    draw_calls_ = 0;
    quads_ = 0;
    current_ = white_;
    // The request is used up here, so it covers one frame only.
    keeping_ = keep_next_;
    keep_next_ = false;
    // Any begin, kept or not, discards the previously kept frame and lets go of its textures.
    kept_vertices_.clear();
    kept_draws_.clear();
    if (!keeping_)
        use_program();
}

void renderer_2d::use_program()
{
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    shader_->use();

    if (const int projection = shader_->uniform_location("u_projection"); projection >= 0) {
        // Top 0 and bottom viewport y: pixel (0, 0) is the top-left corner.
        const glm::mat4 ortho = glm::ortho(0.0f, viewport_.x, viewport_.y, 0.0f, -1.0f, 1.0f);
        glUniformMatrix4fv(projection, 1, GL_FALSE, glm::value_ptr(ortho));
    }
    if (const int sampler = shader_->uniform_location("u_texture_0"); sampler >= 0)
        glUniform1i(sampler, 0);
}

void renderer_2d::end()
{
    flush();
    begun_ = false;
    // The draw count stays that of the last drawn frame until draw_kept replaces it.
    if (keeping_)
        return;
    glEnable(GL_DEPTH_TEST);
    last_draw_calls_ = draw_calls_;
}

void renderer_2d::flush()
{
    if (quads_ == 0)
        return;
    if (keeping_) {
        // Only the used part of the batch is copied. The stored shared pointer keeps the texture
        // alive until the replay, even if the caller drops its own.
        kept_vertices_.insert(kept_vertices_.end(), batch_.begin(), batch_.begin() + ptrdiff_t(quads_ * 4));
        kept_draws_.push_back({current_, quads_});
        quads_ = 0;
        return;
    }
    draw_batch(batch_.data(), quads_);
    quads_ = 0;
}

void renderer_2d::draw_kept()
{
    if (keeping_ && begun_)
        return; // the frame is still being kept
    if (kept_draws_.empty())
        return;
    // A scissor rectangle still active from the surrounding render would clip the replay.
    glDisable(GL_SCISSOR_TEST);
    use_program();
    draw_calls_ = 0;
    // The kept corners lie end to end in draw order: after a draw of 3 quads the next one starts
    // at vertex 12. The lists are not cleared, so the same frame can be drawn again.
    const vertex* corners = kept_vertices_.data();
    for (const kept_draw& d : kept_draws_) {
        current_ = d.picture;
        draw_batch(corners, d.quads);
        corners += d.quads * 4;
    }
    glEnable(GL_DEPTH_TEST);
    last_draw_calls_ = draw_calls_;
}

// Each batch is uploaded to the start of the buffer, so indices begin at 0. The quad count must
// not exceed capacity_, the range the index buffer covers.
void renderer_2d::draw_batch(const vertex* corners, size_t quads)
{
    glBindVertexArray(vertex_array_);
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
    // New storage of just the batch's size with every draw, rather than writing over
    // storage the previous draw may still read: with Mesa's software driver this
    // halves the CPU time of a frame of many batches (bench/renderer_2d.cpp).
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads * 4 * sizeof(vertex)), corners, GL_DYNAMIC_DRAW);
    current_->bind(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_);
    glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    ++draw_calls_;
}

void renderer_2d::set_texture(const std::shared_ptr<texture>& t)
{
    const std::shared_ptr<texture>& wanted = t ? t : white_;
    if (wanted == current_)
        return;
    // The queued quads belong to the old texture, and flush reads current_, so it must run before
    // the switch.
    flush();
    current_ = wanted;
}

// The shared tail of quad, rect and image: the checks, then four corners.
inline void renderer_2d::append(const glm::vec2& position, const glm::vec2& size, const glm::vec2& uv0,
                                const glm::vec2& uv1, const glm::vec4& colour)
{
    // The shape methods rely on this check to drop pieces that come out empty, such as the sides
    // of a border as thick as half the height.
    if (!begun_ || size.x <= 0.0f || size.y <= 0.0f || colour.a <= 0.0f)
        return;
    // Makes room for the four corners written below: the 513th quad in a row with one texture
    // first sends off the other 512.
    if (quads_ == capacity_)
        flush();
    const float x0 = position.x, y0 = position.y, x1 = position.x + size.x, y1 = position.y + size.y;
    const float r = colour.r, g = colour.g, b = colour.b, a = colour.a;
    vertex* v = batch_.data() + quads_ * 4;
    // Clockwise from the top left, the order the index pattern expects.
    v[0] = {x0, y0, uv0.x, uv0.y, r, g, b, a};
    v[1] = {x1, y0, uv1.x, uv0.y, r, g, b, a};
    v[2] = {x1, y1, uv1.x, uv1.y, r, g, b, a};
    v[3] = {x0, y1, uv0.x, uv1.y, r, g, b, a};
    ++quads_;
}

void renderer_2d::quad(const glm::vec2& position, const glm::vec2& size, const glm::vec2& uv0, const glm::vec2& uv1,
                       const glm::vec4& colour)
{
    append(position, size, uv0, uv1, colour);
}

// Leaves the white texture selected, so a quad() meant to show another picture needs set_texture
// again after any rect.
void renderer_2d::rect(const glm::vec2& position, const glm::vec2& size, const glm::vec4& colour)
{
    if (current_ != white_)
        set_texture(white_);
    append(position, size, glm::vec2(0.0f), glm::vec2(1.0f), colour);
}

void renderer_2d::image(const glm::vec2& position, const glm::vec2& size, const std::shared_ptr<texture>& t,
                        const glm::vec4& colour, const glm::vec2& uv0, const glm::vec2& uv1)
{
    if (current_ != (t ? t : white_))
        set_texture(t);
    append(position, size, uv0, uv1, colour);
}

void renderer_2d::rounded_rect(const glm::vec2& position, const glm::vec2& size, const glm::vec4& colour, float radius)
{
    if (radius < 0.0f)
        return rect(position, size, colour);
    // A 20 by 10 box with radius 8 gets r = 5. Below one whole pixel there is no corner row to
    // draw, so a plain rect is used.
    const float r = std::floor(std::min(std::min(size.x, size.y) / 2.0f, radius));
    if (r < 1.0f)
        return rect(position, size, colour);

    const float x = position.x, y = position.y, w = size.x, h = size.y;
    rect({x, y + r}, {w, h - 2.0f * r}, colour);
    const int rows = int(r);
    // Each row is cut where the circle crosses its pixel centre. With r = 4, row 0 has dy = 3.5
    // and an inset of about 2.06, row 3 an inset of about 0.03. Strips and middle part never
    // overlap, so a translucent colour is not blended twice.
    for (int i = 0; i < rows; ++i) {
        const float dy = r - (float(i) + 0.5f);
        const float square = r * r - dy * dy;
        const float c = square <= 0.0f ? 0.0f : std::sqrt(square);
        const float inset = r - c;
        rect({x + inset, y + float(i)}, {w - 2.0f * inset, 1.0f}, colour);
        rect({x + inset, y + h - 1.0f - float(i)}, {w - 2.0f * inset, 1.0f}, colour);
    }
}

void renderer_2d::border(const glm::vec2& position, const glm::vec2& size, const glm::vec4& colour, float thickness)
{
    if (thickness <= 0.0f)
        return;
    const float x = position.x, y = position.y, w = size.x, h = size.y;
    // The sides run only between the top and bottom strips, so corners are covered once.
    const float b = std::min(std::min(w, h) / 2.0f, thickness);
    rect({x, y}, {w, b}, colour);
    rect({x, y + h - b}, {w, b}, colour);
    rect({x, y + b}, {b, h - 2.0f * b}, colour);
    rect({x + w - b, y + b}, {b, h - 2.0f * b}, colour);
}

void renderer_2d::rounded_border(const glm::vec2& position, const glm::vec2& size, const glm::vec4& colour,
                                 float thickness, float radius)
{
    if (radius < 0.0f)
        return border(position, size, colour, thickness);
    const float r = std::floor(std::min(std::min(size.x, size.y) / 2.0f, radius));
    if (r < 1.0f || thickness <= 0.0f)
        return border(position, size, colour, thickness);

    const float x = position.x, y = position.y, w = size.x, h = size.y;
    // Limiting the thickness to r keeps the inner radius from going negative.
    const float t = std::min(thickness, r);
    const float ri = r - t; // the inner radius
    rect({x + r, y}, {w - 2.0f * r, t}, colour);
    rect({x + r, y + h - t}, {w - 2.0f * r, t}, colour);
    rect({x, y + r}, {t, h - 2.0f * r}, colour);
    rect({x + w - t, y + r}, {t, h - 2.0f * r}, colour);

    const int rows = int(r);
    // A corner row spans from the outer arc at x0 to the inner arc at x1, or to r while the row is
    // still above the inner arc. With r = 4 and t = 1, row 0 covers about 2.06 to 4 and row 1
    // about 0.88 to 2.34.
    for (int i = 0; i < rows; ++i) {
        const float fi = float(i);
        const float outer_dy = r - (fi + 0.5f);
        const float x0 = r - std::sqrt(std::max(0.0f, r * r - outer_dy * outer_dy));
        float x1 = r;
        if (fi >= t) {
            const float inner_dy = ri - (fi - t + 0.5f);
            x1 = std::min(r, ri - std::sqrt(std::max(0.0f, ri * ri - inner_dy * inner_dy)) + t);
        }
        const float width = x1 - x0;
        if (width <= 0.0f)
            continue;
        // One computed span serves all four corners, mirrored top to bottom and left to right.
        for (const float row : {y + fi, y + h - 1.0f - fi}) {
            rect({x + x0, row}, {width, 1.0f}, colour);
            rect({x + w - x0 - width, row}, {width, 1.0f}, colour);
        }
    }
}

void renderer_2d::bar(const glm::vec2& position, const glm::vec2& size, const glm::vec4& colour, float fraction)
{
    if (fraction <= 0.0f)
        return;
    // A height of 40 at fraction 0.25 fills the top 10 pixels; above 1 the bar stays at full
    // height.
    rect(position, {size.x, std::min(fraction, 1.0f) * size.y}, colour);
}

void renderer_2d::meter(const glm::vec2& position, const glm::vec2& size, const glm::vec4& fill, const glm::vec4& back,
                        const glm::vec4& border_colour, float fraction, float border_thickness)
{
    const float f = std::clamp(fraction, 0.0f, 1.0f);
    const float b = border_thickness;
    rect(position, size, back);
    // A 100 by 10 meter with a border of 2 has an inner area of 96 by 6, so a fraction of 0.5
    // fills 48 pixels. If the border leaves no inner area, the fill is skipped.
    const float inner_w = size.x - 2.0f * b, inner_h = size.y - 2.0f * b;
    if (inner_w > 0.0f && inner_h > 0.0f)
        rect({position.x + b, position.y + b}, {f * inner_w, inner_h}, fill);
    if (b > 0.0f)
        border(position, size, border_colour, b);
}

} // namespace zorl
