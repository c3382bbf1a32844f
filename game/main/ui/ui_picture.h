// The interface kit's pictures: an image file loaded once into a GL texture and
// drawn every frame behind all windows, cropped to cover its rectangle, faded by
// an alpha and darkened by a dim factor. Also the window's icon.
//
// Main thread only (it owns the GL context). A picture is copyable; copies share
// the texture, which goes with the last copy.
#pragma once

#include <imgui.h>

#include <memory>
#include <string>
#include <vector>

struct GLFWwindow;

namespace zorl {
class texture;
}

namespace vessarine::ui {

// Texture coordinates that crop a picture to cover a rectangle and keep its aspect.
struct cover_uv {
    ImVec2 uv0; // top-left
    ImVec2 uv1; // bottom-right
};
// A wider picture loses equal strips left and right; a taller one loses top and
// bottom by focus (0 keeps the top, 1 the bottom, 0.5 the middle). A rectangle
// under 1 px high counts as having aspect = its width. Sizes in pixels.
cover_uv cover_coordinates(ImVec2 rect_size, int picture_width, int picture_height, float focus);

class picture {
public:
    picture() = default;
    // Loads the file; never throws. Any failure leaves an empty picture.
    explicit picture(const std::string& path);

    bool is_loaded() const { return texture && width > 0 && height > 0; }
    unsigned texture_id() const; // GL name, 0 when not loaded

    // Draws on ImGui's background draw list into p_min..p_max (screen pixels).
    // alpha 0..1 fades the picture; dim 0..1 lays black over it.
    void draw_cover(ImVec2 p_min, ImVec2 p_max, float dim, float focus, float alpha) const;
    // draw_cover over the whole screen with focus 0.5.
    void draw_backdrop(ImVec2 screen_size, float dim, float alpha) const;

    std::shared_ptr<zorl::texture> texture; // null when the picture did not load
    int width = 0;                          // pixels, 0 until known
    int height = 0;
};

// Gives the window <assets folder>/ui/app-icon.png as its icon; silent when the
// handle is null or the icon is missing or undecodable.
// An icon larger than max_icon_side on its longer side is scaled down to it.
void set_window_icon(GLFWwindow* window, const std::string& assets_folder);

// Icons are sent to the window system at most this large (pixels on the longer side):
// 256 x 256 RGBA fits in one X request where the server takes big requests.
inline constexpr int max_icon_side = 256;

struct icon_pixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

// RGBA pixels scaled down by area averaging so that neither side exceeds max_side,
// keeping the aspect; copied unchanged when they already fit.
icon_pixels fit_icon(const unsigned char* rgba, int width, int height, int max_side);

} // namespace vessarine::ui
