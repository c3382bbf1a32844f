// zorl::splash: the engine's start-up overlay, a black veil with the splash image
// fitted and centred on top, fading in over the first 18 % of its time and out over
// the last 30 %. The engine object draws it over the game's interface until it is
// finished. Needs the GL context current.
#pragma once

#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace zorl {

class renderer_2d;
class texture;

// The overlay's opacity at t, the fraction of its time shown (0..1); 0 outside.
float splash_alpha(float t);

class splash {
public:
    // Seconds of 0 or less, or no 2D renderer, finish it at once. An image that
    // cannot be made prints a red line and finishes it too; a missing file leaves
    // an empty texture and only the veil for the whole time.
    splash(std::shared_ptr<renderer_2d> renderer, const std::string& path, float seconds);
    ~splash();

    bool finished() const;
    // False, drawing nothing, when finished; else advances by dt seconds and draws
    // over a viewport of that many pixels.
    bool draw(const glm::vec2& viewport, float dt);

    float elapsed() const { return elapsed_; }
    float duration() const { return duration_; }

private:
    std::shared_ptr<renderer_2d> renderer_;
    std::shared_ptr<::zorl::texture> texture_;
    float elapsed_ = 0.0f;  // seconds
    float duration_ = 0.0f; // seconds
    int image_width_ = 0;   // pixels
    int image_height_ = 0;  // pixels
};

} // namespace zorl
