#include "game/ui/line_overlay.h"

#include "engine/render/renderer_2d.h"

#include <algorithm>
#include <cmath>

namespace vessarine {

line_overlay::line_overlay(std::shared_ptr<zorl::renderer_2d> renderer) : renderer_(std::move(renderer)) {}

void line_overlay::draw(glm::vec2 viewport)
{
    if (!renderer_ || lines_.empty())
        return;
    renderer_->begin(viewport);
    for (const line& l : lines_) {
        // The interface renderer draws upright quads only: a line is one quad for each
        // pixel along its longer axis, as wide as the line across the shorter one.
        const glm::vec2 d = l.to - l.from;
        const bool steep = std::abs(d.y) > std::abs(d.x);
        const float along = std::max(std::abs(steep ? d.y : d.x), 1.0f);
        const int steps = static_cast<int>(std::ceil(along));
        const float width = std::max(l.width, 1.0f);
        const glm::vec2 size = steep ? glm::vec2(width, 1.0f) : glm::vec2(1.0f, width);
        for (int i = 0; i < steps; ++i) {
            const glm::vec2 at = l.from + d * ((static_cast<float>(i) + 0.5f) / static_cast<float>(steps));
            renderer_->rect(at - size * 0.5f, size, l.colour);
        }
    }
    renderer_->end();
}

} // namespace vessarine
