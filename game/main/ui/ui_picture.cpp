/*
 * Loads a picture, crops and draws it behind the windows, and prepares the window's icon. The
 * constructor takes the size from the file's header before it creates the texture, and drawing
 * does nothing unless both succeeded. draw_backdrop goes through draw_cover, which gets its crop
 * from cover_coordinates. The icon takes a separate path: decoded to pixels, shrunk by fit_icon
 * and handed to GLFW without a texture.
 */
#include "game/main/ui/ui_picture.h"

#include "engine/console.h"
#include "engine/files.h"
#include "engine/gpu/image_file.h"
#include "game/data/asset_source.h"
#include "engine/gpu/texture.h"
#include "game/main/ui/ui_palette.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdint>
#include <exception>

namespace vessarine::ui {

// Compares the two aspects and cuts the picture along the axis where it is relatively longer. The
// picture's sides must be above 0, as they are divided by.
cover_uv cover_coordinates(ImVec2 rect_size, int picture_width, int picture_height, float focus)
{
    const float ra = rect_size.y < 1.0f ? rect_size.x : rect_size.x / rect_size.y;
    const float pa = static_cast<float>(picture_width) / static_cast<float>(picture_height);
    if (pa > ra) {
        // A 200 × 100 picture in a square rectangle has aspects 2 and 1, so u is 0.25 and the
        // middle half shows.
        const float u = (1.0f - ra / pa) / 2.0f;
        return {ImVec2(u, 0.0f), ImVec2(1.0f - u, 1.0f)};
    }
    // The share of the picture's height that stays visible. A 100 × 200 picture in a square gives
    // 0.5; focus 0.5 then shows 0.25 to 0.75.
    const float k = pa / ra;
    const float v = (1.0f - k) * std::clamp(focus, 0.0f, 1.0f);
    return {ImVec2(0.0f, v), ImVec2(1.0f, v + k)};
}

picture::picture(const std::string& path)
{
    if (path.empty() || !asset_exists(path))
        return;
    const std::optional<std::string> bytes = zorl::files::read(path);
    const std::optional<zorl::image_size> size =
        bytes ? zorl::read_image_header(bytes->data(), bytes->size()) : std::nullopt;
    if (!size) {
        zorl::console_line(zorl::console_colour::red, {"ui: could not read", path});
        return;
    }
    // Set before the texture exists and kept if it fails, so a known size alone does not mean a
    // loaded picture.
    width = size->width;
    height = size->height;
    try {
        texture = std::make_shared<zorl::texture>(path, false, 0);
        // A file whose header reads but whose pixels do not decode gets no GL name
        // (the texture says so itself); it must not pass for a loaded picture.
        if (texture->id() == 0)
            texture.reset();
    } catch (const std::exception& error) {
        zorl::console_line(zorl::console_colour::red, {"ui: could not load", path, ":", error.what()});
        texture.reset();
    }
}

unsigned picture::texture_id() const { return is_loaded() ? texture->id() : 0; }

void picture::draw_cover(ImVec2 p_min, ImVec2 p_max, float dim, float focus, float alpha) const
{
    // The negated test turns NaN away as well.
    if (!is_loaded() || !(alpha > 0.0f))
        return;
    alpha = std::min(alpha, 1.0f);
    const cover_uv uv = cover_coordinates(ImVec2(p_max.x - p_min.x, p_max.y - p_min.y), width, height, focus);
    ImDrawList* draw_list = ImGui::GetBackgroundDrawList();
    // The GL name travels as a number inside ImGui's texture handle; it is not an address.
    const ImTextureID id = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture->id()));
    draw_list->AddImage(id, p_min, p_max, uv.uv0, uv.uv1, IM_COL32(255, 255, 255, alpha_byte(alpha)));
    // Scaled by alpha so that the darkening fades with the picture: dim 0.5 at alpha 0.5 gives 63.
    const unsigned overlay = alpha_byte(alpha * std::clamp(dim, 0.0f, 1.0f));
    if (overlay >= 1)
        draw_list->AddRectFilled(p_min, p_max, IM_COL32(0, 0, 0, overlay));
}

void picture::draw_backdrop(ImVec2 screen_size, float dim, float alpha) const
{
    draw_cover(ImVec2(0.0f, 0.0f), screen_size, dim, 0.5f, alpha);
}

void set_window_icon(GLFWwindow* window, const std::string& assets_folder)
{
    if (!window)
        return;
    const std::optional<std::string> bytes = read_asset(assets_folder + "/ui/app-icon.png");
    if (!bytes)
        return;
    const zorl::decoded_image image = zorl::decode_image(bytes->data(), bytes->size(), 4);
    if (!image.pixels)
        return;
    // The icon travels to the X server in one request, which a large picture
    // overflows (BadLength); window managers show icons far smaller anyway.
    icon_pixels fitted = fit_icon(image.pixels.get(), image.width, image.height, max_icon_side);
    // Only points at the pixels in fitted, which must outlive the call below; GLFW copies them
    // before it returns.
    const GLFWimage icon{fitted.width, fitted.height, fitted.rgba.data()};
    glfwSetWindowIcon(window, 1, &icon);
}

// Returns an empty result for null pixels or a size below 1.
icon_pixels fit_icon(const unsigned char* rgba, int width, int height, int max_side)
{
    icon_pixels out;
    if (!rgba || width < 1 || height < 1 || max_side < 1)
        return out;
    const int longer = std::max(width, height);
    if (longer <= max_side) {
        out.width = width;
        out.height = height;
        out.rgba.assign(rgba, rgba + std::size_t(width) * std::size_t(height) * 4);
        return out;
    }
    // The product is 64-bit so that large sides cannot overflow. 1024 × 512 at 256 gives 256 ×
    // 128; 2000 × 3 would give a height of 0, raised to 1.
    out.width = std::max(1, int(std::int64_t(width) * max_side / longer));
    out.height = std::max(1, int(std::int64_t(height) * max_side / longer));
    out.rgba.resize(std::size_t(out.width) * std::size_t(out.height) * 4);
    // Each new pixel is the mean of the source pixels its area covers.
    for (int y = 0; y < out.height; ++y) {
        // Each range ends where the next begins, so no source row is skipped or counted twice: 5
        // rows into 2 give 0..2 and 2..5, ends excluded.
        const int y0 = int(std::int64_t(y) * height / out.height);
        const int y1 = std::max(y0 + 1, int(std::int64_t(y + 1) * height / out.height));
        for (int x = 0; x < out.width; ++x) {
            const int x0 = int(std::int64_t(x) * width / out.width);
            const int x1 = std::max(x0 + 1, int(std::int64_t(x + 1) * width / out.width));
            std::uint64_t sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    const unsigned char* pixel = rgba + (std::size_t(sy) * std::size_t(width) + std::size_t(sx)) * 4;
                    for (int c = 0; c < 4; ++c)
                        sum[c] += pixel[c];
                }
            }
            const std::uint64_t count = std::uint64_t(y1 - y0) * std::uint64_t(x1 - x0);
            for (int c = 0; c < 4; ++c)
                out.rgba[(std::size_t(y) * std::size_t(out.width) + std::size_t(x)) * 4 + std::size_t(c)] =
                    static_cast<unsigned char>(sum[c] / count);
        }
    }
    return out;
}

} // namespace vessarine::ui
