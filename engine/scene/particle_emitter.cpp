/*
 * Draws a cloud of particles as repeated instances of one quad, leaving their motion to a GPU
 * program. The setters only store values, and draw turns them into uniforms on each call, so they
 * may be called in whatever order. The first draw that passes the count and visibility test
 * creates the quad and program in a record shared by the emitters. A release callback empties that
 * record with its context, so a later context can fill it again.
 */
#include "engine/scene/particle_emitter.h"

#include "engine/gpu/context_objects.h"
#include "engine/gpu/shader.h"
#include "engine/render/draw_context.h"
#include "engine/render/draw_list.h"
#include "engine/scene/detail/particle_shaders.h"

#include <GL/glew.h>

#include <algorithm>
#include <climits>

namespace zorl {

namespace {

// Beyond this distance from the eye a thinned emitter draws nothing (world units).
constexpr float thinning_cut_off = 60.0f;
// Nearer than this, a thinned emitter draws every particle.
constexpr float thinning_full = 15.0f;

// The quad and program of every emitter: made once a context and released with it.
struct shared_quad {
    // 0 until build_shaders has made the quad; that function tests this name alone.
    GLuint vertex_array = 0;
    GLuint vertex_buffer = 0;
    GLuint index_buffer = 0;
    std::shared_ptr<zorl::shader> program;
};

shared_quad& quad()
{
    // Never destroyed: it is emptied while its context lives, not at process exit.
    static shared_quad* made = new shared_quad();
    return *made;
}

void release_quad()
{
    // The names belong to the context that made them, so that context must still be current here.
    shared_quad& shared = quad();
    glDeleteBuffers(1, &shared.index_buffer);
    glDeleteBuffers(1, &shared.vertex_buffer);
    glDeleteVertexArrays(1, &shared.vertex_array);
    // Zeroed names make the next build_shaders start over, and the record's hold on the program
    // ends here.
    shared = shared_quad{};
}

} // namespace

particle_emitter::particle_emitter() : render_object_3d("") {}

particle_emitter::~particle_emitter() = default;

void particle_emitter::set_colours(const glm::vec3& born, const glm::vec3& dying)
{
    born_ = born;
    dying_ = dying;
}

// NaN fails the comparison too, so it is also stored as 0.001.
void particle_emitter::set_lifetime(float seconds) { lifetime_ = seconds > 0.0f ? seconds : 0.001f; }

void particle_emitter::set_speed(float speed) { particle_speed_ = speed; }

void particle_emitter::set_once(bool once, float births)
{
    once_ = once;
    births_ = std::max(births, 0.0f);
}

void particle_emitter::set_path(const std::vector<glm::vec3>& points)
{
    // The count keeps its old value; it is only sent with a path.
    path_.clear();
    // The old path is already gone, so a rejected call leaves no path rather than the former one.
    if (points.size() < 2)
        return;
    const std::size_t n = std::min<std::size_t>(points.size(), max_path_points);
    // Each entry's w first holds the distance walked so far, then is divided by the total. Points
    // at x = 0, 1 and 4 give distances 0, 1 and 4, hence fractions 0, 0.25 and 1. Points beyond
    // the twelfth add nothing to the total.
    float running = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        path_.emplace_back(points[i], running);
        if (i + 1 < n)
            running += glm::length(points[i + 1] - points[i]);
    }
    const float total = running;
    // Happens when the kept points coincide; the division below would then turn every fraction
    // into NaN.
    if (total <= 0.0f) {
        path_.clear();
        return;
    }
    for (glm::vec4& entry : path_)
        entry.w /= total;
    // Repeating the last point makes each upload overwrite the whole array, so no entry of another
    // emitter's longer path stays in the shared program.
    path_.resize(max_path_points, path_.back());
    path_count_ = static_cast<int>(n);
}

void particle_emitter::build_shaders()
{
    shared_quad& shared = quad();
    if (shared.vertex_array != 0)
        return;
    static const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    static const GLuint indices[6] = {0, 1, 2, 2, 3, 0};
    glGenVertexArrays(1, &shared.vertex_array);
    glBindVertexArray(shared.vertex_array);
    glGenBuffers(1, &shared.vertex_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, shared.vertex_buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glGenBuffers(1, &shared.index_buffer);
    // Bound while the vertex array is bound, so the vertex array remembers this index buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, shared.index_buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
    glBindVertexArray(0);

    shared.program = std::make_shared<zorl::shader>(particle_vertex_source(), particle_fragment_source(),
                                                    zorl::shader::source_strings);
    shared.program->compile();
    release_with_context(release_quad);
}

void particle_emitter::draw(draw_list& list, const draw_context& context)
{
    if (count_ == 0 || !visible())
        return;
    // This calls OpenGL directly when the quad is missing, so a context must be current even
    // though the rest only records.
    build_shaders();
    clock_ += context.frame_seconds;

    std::uint64_t n = count_;
    const glm::mat4 model = model_matrix();
    if (thinning_) {
        const float d = glm::length(glm::vec3(model[3]) - context.eye_position);
        if (d > thinning_cut_off)
            return;
        const float t = (d - thinning_full) / (thinning_cut_off - thinning_full);
        // Falls linearly from 1 at 15 units to 0.2 at 60. At 37.5 units t is 0.5 and the factor
        // 0.6, so 48 particles become 28. The minimum of 1 keeps a very small count from rounding
        // down to nothing.
        const float factor = t < 0.0f ? 1.0f : t > 1.0f ? 0.2f : 1.0f - 0.8f * t;
        n = std::max<std::uint64_t>(static_cast<std::uint64_t>(static_cast<double>(count_) * factor), 1);
    }
    // The program takes the count as an int; an instance count beyond it could not
    // be drawn in one call anyway.
    n = std::min<std::uint64_t>(n, INT_MAX);

    const shared_quad& shared = quad();
    list.use_shader(shared.program);
    list.set_mat4("u_model", model);
    list.set_mat4("u_view", context.view);
    list.set_mat4("u_projection", context.projection);
    list.set_float("u_time", clock_);
    list.set_float("u_lifetime", lifetime_);
    list.set_float("u_speed", particle_speed_);
    list.set_float("u_size", size_);
    list.set_float("u_radius", radius_);
    list.set_vec3("u_span", span_);
    // Sent on each draw, 0 included, because the program still holds the count of whichever
    // emitter was drawn before.
    list.set_int("u_path_count", path_.empty() ? 0 : path_count_);
    if (!path_.empty())
        list.set_vec4_array("u_path[0]", path_);
    // The thinned count, equal to the number of instances drawn below, not the count that was set.
    list.set_int("u_count", static_cast<int>(n));
    list.set_int("u_style", style_);
    list.set_int("u_once", once_ ? 1 : 0);
    list.set_float("u_births", births_);
    list.set_vec3("u_born", born_);
    list.set_vec3("u_dying", dying_);
    list.set_float("u_intensity", intensity_);
    list.set_int("u_dark", dark_ ? 1 : 0);

    list.blend_mode(dark_ ? 2 : 1);
    // Without depth writes the quads cannot hide one another or what is drawn after them; writes
    // and blend mode are put back after the draw.
    list.depth_mask(false);
    list.draw_instanced(GL_TRIANGLES, shared.vertex_array, shared.index_buffer, 6, n);
    list.depth_mask(true);
    list.blend_mode(0);
}

} // namespace zorl
