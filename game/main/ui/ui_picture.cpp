#include "game/main/ui/ui_picture.h"

#include "engine/console.h"
#include "engine/files.h"
#include "game/data/asset_source.h"
#include "engine/gpu/texture.h"
#include "game/main/ui/ui_palette.h"

#include <GLFW/glfw3.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <exception>

namespace vessarine::ui {

cover_uv cover_coordinates(ImVec2 rect_size, int picture_width, int picture_height, float focus)
{
    const float ra = rect_size.y < 1.0f ? rect_size.x : rect_size.x / rect_size.y;
    const float pa = static_cast<float>(picture_width) / static_cast<float>(picture_height);
    if (pa > ra) {
        const float u = (1.0f - ra / pa) / 2.0f;
        return {ImVec2(u, 0.0f), ImVec2(1.0f - u, 1.0f)};
    }
    const float k = pa / ra;
    const float v = (1.0f - k) * std::clamp(focus, 0.0f, 1.0f);
    return {ImVec2(0.0f, v), ImVec2(1.0f, v + k)};
}

picture::picture(const std::string& path)
{
    if (path.empty() || !asset_exists(path)) return;
    const std::optional<std::string> bytes = zorl::files::read(path);
    int w = 0, h = 0, channels = 0;
    if (!bytes || bytes->size() > static_cast<std::size_t>(INT32_MAX) ||
        !stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()), static_cast<int>(bytes->size()), &w,
                               &h, &channels)) {
        zorl::console_line(zorl::console_colour::red, {"ui: could not read", path});
        return;
    }
    width = w;
    height = h;
    try {
        texture = std::make_shared<zorl::texture>(path, false, 0);
        // A file whose header reads but whose pixels do not decode gets no GL name
        // (the texture says so itself); it must not pass for a loaded picture.
        if (texture->id() == 0) texture.reset();
    } catch (const std::exception& error) {
        zorl::console_line(zorl::console_colour::red, {"ui: could not load", path, ":", error.what()});
        texture.reset();
    }
}

unsigned picture::texture_id() const { return is_loaded() ? texture->id() : 0; }

void picture::draw_cover(ImVec2 p_min, ImVec2 p_max, float dim, float focus, float alpha) const
{
    if (!is_loaded() || !(alpha > 0.0f)) return;
    alpha = std::min(alpha, 1.0f);
    const cover_uv uv = cover_coordinates(ImVec2(p_max.x - p_min.x, p_max.y - p_min.y), width, height, focus);
    ImDrawList* draw_list = ImGui::GetBackgroundDrawList();
    const ImTextureID id = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture->id()));
    draw_list->AddImage(id, p_min, p_max, uv.uv0, uv.uv1, IM_COL32(255, 255, 255, alpha_byte(alpha)));
    const unsigned overlay = alpha_byte(alpha * std::clamp(dim, 0.0f, 1.0f));
    if (overlay >= 1) draw_list->AddRectFilled(p_min, p_max, IM_COL32(0, 0, 0, overlay));
}

void picture::draw_backdrop(ImVec2 screen_size, float dim, float alpha) const
{
    draw_cover(ImVec2(0.0f, 0.0f), screen_size, dim, 0.5f, alpha);
}

void set_window_icon(GLFWwindow* window, const std::string& assets_folder)
{
    if (!window) return;
    const std::optional<std::string> bytes = read_asset(assets_folder + "/ui/app-icon.png");
    if (!bytes || bytes->size() > static_cast<std::size_t>(INT32_MAX)) return;
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                            static_cast<int>(bytes->size()), &w, &h, &channels, 4);
    if (!pixels) return;
    const GLFWimage icon{w, h, pixels};
    glfwSetWindowIcon(window, 1, &icon);
    stbi_image_free(pixels);
}

} // namespace vessarine::ui
