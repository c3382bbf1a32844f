// zorl::bloom: the glow post-process around the 3D renderer's frame. begin sends
// the frame into an off-screen half-float target of the window's size; end picks
// out the bright parts at half resolution, blurs them with a separable Gaussian
// ping-ponged between two half-size targets, and draws scene plus glow onto the
// window. Off, or once its targets could not be made, begin answers false and the
// renderer draws straight to the window.
//
// A frame with nothing above the threshold has a black glow: the bright pass counts
// the texels it keeps, and when there are none the GL passes over the blur and, where
// it can draw on a count of none (ARB_conditional_render_inverted), draws the scene
// alone in place of the composite. The picture is the same either way; the blur's
// taps are read in pairs by the targets' linear filter, five fetches for nine taps.
//
// A frame with a little glow blurs only near it: the half-size targets are cut into
// tiles, each counting the glow within the blur's reach of it (four texels a step,
// across and down), and each step draws only the tiles whose count is some. A tile
// left out is black in both targets, as the blur of the black around it would be.
//
// Its programs are built-in GLSL 330, compiled on first use. Main thread
// only, with the GL context current for begin, end and destruction.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace zorl {

class shader;

// One off-screen framebuffer; every id is 0 when not made.
struct bloom_target {
    std::uint32_t framebuffer = 0;
    std::uint32_t texture = 0; // colour, RGBA half-float
    std::uint32_t depth = 0;   // depth-stencil renderbuffer; 0 for targets without depth
    std::int32_t width = 0;    // pixels
    std::int32_t height = 0;   // pixels
};

class bloom {
public:
    bloom() = default;
    ~bloom();
    bloom(const bloom&) = delete;
    bloom& operator=(const bloom&) = delete;

    void set_enabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    // Brightness where the glow starts; at least 0.
    void set_threshold(float x);
    float threshold() const { return threshold_; }
    // Width of the fade-in above the threshold; at least 0.
    void set_softness(float x);
    float softness() const { return softness_; }
    // Strength of the glow in the composite; at least 0.
    void set_intensity(float x);
    float intensity() const { return intensity_; }
    // Blur passes, 1..16.
    void set_passes(int n);
    int passes() const { return passes_; }

    // Starts a bloomed frame of the window's framebuffer size: binds and clears the
    // scene target. False, printing nothing, when off, given up, or of no area.
    bool begin(int width, int height);
    // Composites onto the window (framebuffer 0); nothing unless begin succeeded
    // since the last end. Leaves the depth test and blending on, the scissor test off.
    void end();

    bool failed() const { return failed_; }
    const bloom_target& scene_target() const { return scene_; }
    const bloom_target& half_target() const { return half_a_; }

private:
    bool build_shaders();
    bool resize(int width, int height);
    bool make_target(bloom_target& target, int width, int height, bool with_depth);
    void release_target(bloom_target& target);
    void draw_fullscreen();

    bool enabled_ = true;
    float threshold_ = 1.0f;
    float softness_ = 0.6f;
    float intensity_ = 0.65f;
    std::int32_t passes_ = 4;
    bool active_ = false;
    bool failed_ = false; // for good: bloom stays off for the life of the object
    std::int32_t frame_width_ = 0;
    std::int32_t frame_height_ = 0;
    bloom_target scene_;
    bloom_target half_a_;
    bloom_target half_b_;
    std::shared_ptr<shader> bright_pass_;
    std::shared_ptr<shader> blur_;
    std::shared_ptr<shader> composite_;
    std::shared_ptr<shader> scene_only_; // the composite of a frame without glow
    std::shared_ptr<shader> glow_count_; // passes the glowing texels, writing nothing
    bool skip_composite_ = false;        // the GL draws for a count of none too
    std::uint32_t fullscreen_vertex_array_ = 0;
    std::uint32_t glow_query_ = 0;            // whether the bright pass found anything to blur
    std::vector<std::uint32_t> tile_queries_; // whether glow is within reach, tile by tile
};

} // namespace zorl
