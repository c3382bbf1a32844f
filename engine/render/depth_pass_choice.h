// Whether a frame's main pass lays down the depth of its opaque draws before it
// shades them (draw_state::play_depth). The depth pass draws every opaque draw a
// second time, depth alone, so that the lit pass shades each covered pixel once: it
// pays where the opaque draws truly cover the drawing several times over (walls one
// behind another), and costs where they lie side by side (boxes on a grid seen from
// above) or cover one another far less than their spheres do (terrain, grass and
// props seen low across a field), since every draw and every vertex is paid twice.
//
// The renderer asks each frame, from what it recorded: the opaque drawables' spheres
// on screen give the pixels they cover together, the opaque draws what the depth
// pass would draw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorl {

struct draw_command;
struct draw_context;
class render_object_3d;

struct depth_pass_estimate {
    double drawing_pixels = 0.0; // width times height
    double covered_pixels = 0.0; // the opaque draws' spheres on screen, added up
    std::uint64_t draws = 0;     // GL draws the depth pass would make
    std::uint64_t vertices = 0;  // indices it would draw, every instance's
};

// What the depth pass would draw of the opaque draws among the first `count`
// commands, and the pixels the opaque drawables cover, in a drawing of width x
// height pixels seen through the context's camera: each its sphere's (position and
// bounding radius); one without a radius, or whose sphere reaches the near plane,
// the whole drawing.
depth_pass_estimate estimate_depth_pass(const std::vector<draw_command>& commands, std::size_t count,
                                        const std::vector<render_object_3d*>& opaque, const draw_context& context,
                                        int width, int height);

// True when the pixels shaded more than once (those covered beyond the drawing)
// outweigh what drawing everything twice costs, in pixels of lit shading.
bool depth_pass_pays(const depth_pass_estimate& estimate);

} // namespace zorl
