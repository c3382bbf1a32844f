/*
 * Plays a timed overlay: draw adds dt to the elapsed time, turns the fraction shown into an
 * opacity and paints veil and image with it. The constructor loads the image up front, and a
 * failure there leaves the duration at 0 and no texture, which finished reads as done. The caller
 * repeats draw until it returns false.
 */
#include "engine/render/splash.h"

#include "engine/console.h"
#include "engine/render/renderer_2d.h"
#include "engine/gpu/texture.h"

#include <algorithm>
#include <exception>

namespace zorl {

float splash_alpha(float t)
{
    if (t < 0.0f || t > 1.0f)
        return 0.0f;
    if (t < 0.18f)
        return std::clamp(t / 0.18f, 0.0f, 1.0f);
    if (t > 0.7f)
        return std::clamp((1.0f - t) / 0.3f, 0.0f, 1.0f);
    return 1.0f;
}

splash::splash(std::shared_ptr<renderer_2d> renderer, const std::string& path, float seconds)
    : renderer_(std::move(renderer))
{
    if (seconds <= 0.0f || !renderer_)
        return;
    duration_ = seconds;
    try {
        texture_ = std::make_shared<zorl::texture>(path, false, 0);
        image_width_ = texture_->width();
        image_height_ = texture_->height();
    } catch (const std::exception& e) {
        console_red({"splash: could not load", path, ":", e.what()});
        texture_.reset();
        duration_ = 0.0f;
    }
}

splash::~splash()
{
    // The texture before the renderer that drew it.
    texture_.reset();
    renderer_.reset();
}

bool splash::finished() const { return elapsed_ >= duration_ || !texture_; }

bool splash::draw(const glm::vec2& viewport, float dt)
{
    if (finished())
        return false;
    elapsed_ += dt;
    // The frame that overruns the duration gets a fraction above 1 and so opacity 0, and the next
    // call returns false.
    const float alpha = splash_alpha(elapsed_ / duration_);

    renderer_->begin(viewport);
    renderer_->rect(glm::vec2(0.0f), viewport, glm::vec4(0.0f, 0.0f, 0.0f, alpha));
    if (image_width_ > 0 && image_height_ > 0) {
        // The smaller ratio fits the whole image: 1000x1000 in 1920x1080 gives 1.08, so 1080x1080
        // placed at x = 420.
        const float s = std::min(viewport.x / float(image_width_), viewport.y / float(image_height_));
        const glm::vec2 size(float(image_width_) * s, float(image_height_) * s);
        const glm::vec2 position = (viewport - size) * 0.5f;
        renderer_->image(position, size, texture_, glm::vec4(1.0f, 1.0f, 1.0f, alpha), glm::vec2(0.0f),
                         glm::vec2(1.0f));
    }
    renderer_->end();
    return true;
}

} // namespace zorl
