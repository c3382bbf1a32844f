// vessarine::minimap: the round map in the HUD's top-right corner, always shown
// while the hero exists. It follows the hero over the level's map picture (shared
// with the world map), shows the marks the per-frame interface gives it each frame
// (units, party members, townsfolk, portals; flying bosses as skulls), the hero's
// arrow, the server's clock and the hero's coordinates. Entering a level gives it
// the picture, the world point at the picture's centre and the world size the
// picture covers. One instance owned by play; main thread only.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zorl {
class texture;
}

namespace vessarine {

class minimap {
public:
    struct mark {
        glm::vec3 position{0.0f}; // x and z used
        std::uint32_t colour = 0; // ImGui packed colour (IM_COL32)
        float size = 3;           // pixels
        bool keeps_to_edge = false;
        bool boss = false; // drawn as a skull
    };

    // An empty picture and size 0 mean: no map for this level.
    void set_map(std::shared_ptr<zorl::texture> picture, const glm::vec3& centre, float size);

    // The marks are filled anew every frame; the list keeps its room.
    void clear_marks() { marks_.clear(); }
    void add_mark(const glm::vec3& position, std::uint32_t colour, bool keeps_to_edge, float size);
    // A white skull of size 6 that keeps to the edge.
    void add_boss_mark(const glm::vec3& position);
    // Both shown under the map while not empty.
    void set_texts(std::string time_text, std::string place_text);

    // The window "##minimap": the hero at the centre, a window of span world units
    // across (the per-frame interface passes 110), facing in degrees.
    void draw(const glm::vec3& hero, float facing_degrees, float span);
    // The window's bottom edge and width as last drawn, in screen pixels (0 before).
    float window_bottom() const { return window_bottom_; }
    float window_width() const { return window_width_; }

    const std::shared_ptr<zorl::texture>& picture() const { return picture_; }
    const glm::vec3& centre() const { return centre_; }
    float size() const { return size_; } // world units
    const std::vector<mark>& marks() const { return marks_; }

private:
    std::vector<mark> marks_;
    std::string time_text_;
    std::string place_text_;
    std::shared_ptr<zorl::texture> picture_;
    glm::vec3 centre_{0.0f};
    float size_ = 0;
    float window_bottom_ = 0;
    float window_width_ = 0;
};

} // namespace vessarine
