#include "engine/render/bloom.h"

#include "engine/console.h"
#include "engine/gpu/gpu_counts.h"
#include "engine/gpu/shader.h"
#include "engine/render/clear.h"

#include <GL/glew.h>

#include <algorithm>
#include <string>

namespace zorl {

namespace {

// One triangle over the whole screen from gl_VertexID alone: corners (0,0), (2,0), (0,2).
const char* const fullscreen_vertex = R"(#version 330 core
out vec2 v_uv;
void main()
{
    vec2 corner = vec2(float((gl_VertexID * 2) & 2), float(gl_VertexID & 2));
    v_uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A texel with nothing above the threshold is not written: the target was cleared to
// the black it would have been, and the samples that pass tell whether any glow is
// there to blur at all.
const char* const bright_pass_fragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_source;
uniform float u_threshold;
uniform float u_softness;
out vec4 frag_colour;
void main()
{
    vec3 colour = texture(u_source, v_uv).rgb;
    float brightness = dot(colour, vec3(0.2126, 0.7152, 0.0722));
    float amount = smoothstep(u_threshold, u_threshold + max(u_softness, 0.0001), brightness);
    if (amount <= 0.0)
        discard;
    frag_colour = vec4(colour * amount, 1.0);
}
)";

// The 9-tap Gaussian: 0.2270270 at the centre, 0.1945946, 0.1216216, 0.0540540 and
// 0.0162162 at 1 to 4 steps. Each pair of neighbouring taps on one side is read as
// one linear-filtered fetch between them, placed where the filter weighs the two
// texels as the Gaussian does: at 1.3846154 steps with weight 0.3162162 (taps 1 and
// 2) and at 3.2307692 with 0.0702703 (taps 3 and 4), so that five fetches give the
// nine taps' sum. The centre lies on a texel (both targets are of one size) and is
// read unfiltered; the targets clamp to the edge, as the taps past it must.
const char* const blur_fragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_source;
uniform vec2 u_direction;
out vec4 frag_colour;
void main()
{
    vec2 near = u_direction * 1.3846154;
    vec2 far = u_direction * 3.2307692;
    vec3 sum = texelFetch(u_source, ivec2(gl_FragCoord.xy), 0).rgb * 0.2270270;
    sum += (texture(u_source, v_uv + near).rgb + texture(u_source, v_uv - near).rgb) * 0.3162162;
    sum += (texture(u_source, v_uv + far).rgb + texture(u_source, v_uv - far).rgb) * 0.0702703;
    frag_colour = vec4(sum, 1.0);
}
)";

const char* const composite_fragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_scene;
uniform sampler2D u_glow;
uniform float u_intensity;
out vec4 frag_colour;
void main()
{
    // The scene is of the window's size, a pixel on a texel: read unfiltered.
    vec3 scene = texelFetch(u_scene, ivec2(gl_FragCoord.xy), 0).rgb;
    frag_colour = vec4(scene + texture(u_glow, v_uv).rgb * u_intensity, 1.0);
}
)";

// The scene alone, for a frame without glow: what the composite gives when the glow
// is black, for a fetch less a pixel.
const char* const scene_fragment = R"(#version 330 core
uniform sampler2D u_scene;
out vec4 frag_colour;
void main() { frag_colour = vec4(texelFetch(u_scene, ivec2(gl_FragCoord.xy), 0).rgb, 1.0); }
)";

// Passes the texels of the glow that are not black; what it writes is masked off.
const char* const glow_count_fragment = R"(#version 330 core
uniform sampler2D u_source;
out vec4 frag_colour;
void main()
{
    vec3 glow = texelFetch(u_source, ivec2(gl_FragCoord.xy), 0).rgb;
    if (glow == vec3(0.0))
        discard;
    frag_colour = vec4(glow, 1.0);
}
)";

// The side of a blur tile, in half-size texels: large enough that the draws of a step
// stay few, small enough that a lantern's glow leaves most of a frame out.
constexpr int tile_side = 128;

// How far a blur step reaches, in texels: the far pair of taps lies 4 steps out.
constexpr int step_reach = 4;

int tiles_along(int texels) { return (texels + tile_side - 1) / tile_side; }

void sampler(shader& program, const char* name, int unit, GLuint texture)
{
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, texture);
    if (const int location = program.uniform_location(name); location >= 0)
        glUniform1i(location, unit);
}

void set_float(shader& program, const char* name, float value)
{
    if (const int location = program.uniform_location(name); location >= 0)
        glUniform1f(location, value);
}

} // namespace

bloom::~bloom()
{
    release_target(scene_);
    release_target(half_a_);
    release_target(half_b_);
    if (fullscreen_vertex_array_ != 0)
        glDeleteVertexArrays(1, &fullscreen_vertex_array_);
    if (glow_query_ != 0)
        glDeleteQueries(1, &glow_query_);
    if (!tile_queries_.empty())
        glDeleteQueries(GLsizei(tile_queries_.size()), tile_queries_.data());
}

void bloom::set_threshold(float x) { threshold_ = std::max(x, 0.0f); }
void bloom::set_softness(float x) { softness_ = std::max(x, 0.0f); }
void bloom::set_intensity(float x) { intensity_ = std::max(x, 0.0f); }
void bloom::set_passes(int n) { passes_ = n <= 0 ? 1 : std::min(n, 16); }

bool bloom::build_shaders()
{
    if (bright_pass_ && blur_ && composite_ && scene_only_ && glow_count_)
        return true;
    auto make = [](const char* fragment) {
        auto program = std::make_shared<shader>(fullscreen_vertex, fragment, shader::source_strings);
        program->compile();
        return program;
    };
    bright_pass_ = make(bright_pass_fragment);
    blur_ = make(blur_fragment);
    composite_ = make(composite_fragment);
    scene_only_ = make(scene_fragment);
    glow_count_ = make(glow_count_fragment);
    // Where the GL can draw for a count of none as well, a frame without glow is
    // drawn as the scene alone; elsewhere it is composited with the black glow.
    skip_composite_ = GLEW_ARB_conditional_render_inverted != 0;
    if (fullscreen_vertex_array_ == 0)
        glGenVertexArrays(1, &fullscreen_vertex_array_);
    if (glow_query_ == 0)
        glGenQueries(1, &glow_query_);
    return true;
}

bool bloom::make_target(bloom_target& target, int width, int height, bool with_depth)
{
    release_target(target);
    target.width = std::max(width, 1);
    target.height = std::max(height, 1);
    glGenFramebuffers(1, &target.framebuffer);
    if (target.framebuffer != 0)
        gpu_count::render_targets(+1);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);

    glGenTextures(1, &target.texture);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, target.width, target.height, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);

    if (with_depth) {
        // The stencil outline pass draws into this target while bloom is active.
        glGenRenderbuffers(1, &target.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, target.width, target.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, target.depth);
    }

    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status == GL_FRAMEBUFFER_COMPLETE)
        return true;
    console_red(
        {"bloom: could not make a", std::to_string(target.width), "x", std::to_string(target.height), "target"});
    release_target(target);
    return false;
}

void bloom::release_target(bloom_target& target)
{
    if (target.texture != 0)
        glDeleteTextures(1, &target.texture);
    if (target.depth != 0)
        glDeleteRenderbuffers(1, &target.depth);
    if (target.framebuffer != 0) {
        glDeleteFramebuffers(1, &target.framebuffer);
        gpu_count::render_targets(-1);
    }
    target = bloom_target{};
}

bool bloom::resize(int width, int height)
{
    if (scene_.framebuffer != 0 && scene_.width == width && scene_.height == height)
        return true;
    if (!make_target(scene_, width, height, true))
        return false;
    const int half_width = width < 2 ? 1 : width / 2;
    const int half_height = height < 2 ? 1 : height / 2;
    const bool a = make_target(half_a_, half_width, half_height, false);
    const bool b = make_target(half_b_, half_width, half_height, false);
    const std::size_t tiles = std::size_t(tiles_along(half_width) * tiles_along(half_height));
    if (tile_queries_.size() != tiles) {
        if (!tile_queries_.empty())
            glDeleteQueries(GLsizei(tile_queries_.size()), tile_queries_.data());
        tile_queries_.assign(tiles, 0);
        glGenQueries(GLsizei(tiles), tile_queries_.data());
    }
    return a && b;
}

bool bloom::begin(int width, int height)
{
    active_ = false;
    if (!enabled_ || failed_ || width < 1 || height < 1)
        return false;
    if (build_shaders() && resize(width, height)) {
        active_ = true;
        frame_width_ = width;
        frame_height_ = height;
        glBindFramebuffer(GL_FRAMEBUFFER, scene_.framebuffer);
        glViewport(0, 0, width, height);
        clear_colour_depth_stencil();
        return true;
    }
    console_red({"bloom: giving up and drawing straight to the window"});
    failed_ = true;
    return false;
}

void bloom::end()
{
    if (!active_)
        return;
    active_ = false;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);

    // The bright pass writes only the texels above the threshold, over black, and
    // counts them.
    glBindFramebuffer(GL_FRAMEBUFFER, half_a_.framebuffer);
    glViewport(0, 0, half_a_.width, half_a_.height);
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glClearBufferfv(GL_COLOR, 0, black);
    bright_pass_->use();
    set_float(*bright_pass_, "u_threshold", threshold_);
    set_float(*bright_pass_, "u_softness", softness_);
    sampler(*bright_pass_, "u_source", 0, scene_.texture);
    glBeginQuery(GL_ANY_SAMPLES_PASSED, glow_query_);
    draw_fullscreen();
    glEndQuery(GL_ANY_SAMPLES_PASSED);

    // Blurring black gives black: when no texel was bright the blur is passed over
    // and A, all black, is the glow, which adds nothing to the scene. The GL waits for
    // the counts itself, so the CPU never does.
    const int across = tiles_along(half_a_.width);
    const int down = tiles_along(half_a_.height);
    auto scissor_tile = [&](int tile, int margin) {
        const int x = tile % across * tile_side, y = tile / across * tile_side;
        const int left = std::max(x - margin, 0), bottom = std::max(y - margin, 0);
        const int right = std::min(x + tile_side + margin, half_a_.width);
        const int top = std::min(y + tile_side + margin, half_a_.height);
        glScissor(left, bottom, right - left, top - bottom);
    };
    glBeginConditionalRender(glow_query_, GL_QUERY_WAIT);
    // A tile takes part when glow lies within the steps' reach of it, across or down:
    // every texel of one that does not is black after each step, and stays the black
    // its targets are cleared to.
    glBindFramebuffer(GL_FRAMEBUFFER, half_b_.framebuffer);
    glClearBufferfv(GL_COLOR, 0, black);
    glow_count_->use();
    sampler(*glow_count_, "u_source", 0, half_a_.texture);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_SCISSOR_TEST);
    const int reach = step_reach * passes_;
    for (int tile = 0; tile < across * down; ++tile) {
        scissor_tile(tile, reach);
        glBeginQuery(GL_ANY_SAMPLES_PASSED, tile_queries_[std::size_t(tile)]);
        draw_fullscreen();
        glEndQuery(GL_ANY_SAMPLES_PASSED);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEndConditionalRender();

    // Each step over the whole target, drawn tile by tile: a frame of no glow counts
    // none in every tile, and draws none of them.
    blur_->use();
    const float texel_x = 1.0f / float(half_a_.width);
    const float texel_y = 1.0f / float(half_a_.height);
    const int direction = blur_->uniform_location("u_direction");
    auto step = [&](const bloom_target& from, const bloom_target& to, float dx, float dy) {
        glBindFramebuffer(GL_FRAMEBUFFER, to.framebuffer);
        glViewport(0, 0, half_a_.width, half_a_.height);
        if (direction >= 0)
            glUniform2f(direction, dx, dy);
        sampler(*blur_, "u_source", 0, from.texture);
        for (int tile = 0; tile < across * down; ++tile) {
            scissor_tile(tile, 0);
            glBeginConditionalRender(tile_queries_[std::size_t(tile)], GL_QUERY_WAIT);
            draw_fullscreen();
            glEndConditionalRender();
        }
    };
    // Horizontal A to B, vertical B to A: the glow always ends in A.
    for (int pass = 0; pass < passes_; ++pass) {
        step(half_a_, half_b_, texel_x, 0.0f);
        step(half_b_, half_a_, 0.0f, texel_y);
    }
    glDisable(GL_SCISSOR_TEST);

    if (skip_composite_)
        glBeginConditionalRender(glow_query_, GL_QUERY_WAIT);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, frame_width_, frame_height_);
    composite_->use();
    set_float(*composite_, "u_intensity", intensity_);
    sampler(*composite_, "u_scene", 0, scene_.texture);
    sampler(*composite_, "u_glow", 1, half_a_.texture);
    draw_fullscreen();
    if (skip_composite_) {
        glEndConditionalRender();
        glBeginConditionalRender(glow_query_, GL_QUERY_WAIT_INVERTED);
        scene_only_->use();
        sampler(*scene_only_, "u_scene", 0, scene_.texture);
        draw_fullscreen();
        glEndConditionalRender();
    }

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
}

void bloom::draw_fullscreen()
{
    glBindVertexArray(fullscreen_vertex_array_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

} // namespace zorl
