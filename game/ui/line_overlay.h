// vessarine::line_overlay: straight lines over the world, in screen pixels (origin at
// the top left, y down), drawn each world frame by the per-frame interface with the
// interface renderer it shares with the HUD, under the HUD and the windows. It holds
// the lines it is given until they are cleared; with none it draws nothing.
//
// play makes one at start-up over its interface renderer and destroys it first at
// shutdown. Main thread only, with the GL context current.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <vector>

namespace zorl {
class renderer_2d;
}

namespace vessarine {

class line_overlay {
public:
    struct line {
        glm::vec2 from{0.0f}; // pixels
        glm::vec2 to{0.0f};
        glm::vec4 colour{1.0f};
        float width = 1; // pixels, across the line
    };

    explicit line_overlay(std::shared_ptr<zorl::renderer_2d> renderer);

    void add(const line& drawn) { lines_.push_back(drawn); }
    void clear() { lines_.clear(); }
    const std::vector<line>& lines() const { return lines_; }

    // Draws the lines into a viewport of that size (pixels); nothing without lines.
    void draw(glm::vec2 viewport);

private:
    std::shared_ptr<zorl::renderer_2d> renderer_;
    std::vector<line> lines_;
};

} // namespace vessarine
