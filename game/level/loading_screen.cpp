/*
 * Shows a picture, a level name, a message and a progress line while a level loads, as complete
 * frames outside the game's own ImGui frame. choose_picture sets the picture; each draw call then
 * decides whether a new frame is due, clears the window, fills a loading_frame for
 * draw_loading_frame and swaps the buffers. The last draw time, the last message stem and the
 * pictures already looked up are kept between calls.
 */
#include "game/level/loading_screen.h"

#include "engine/console.h"
#include "engine/platform/imgui_layer.h"
#include "engine/platform/window_glfw.h"
#include "game/data/asset_source.h"
#include "game/data/level_name.h"
#include "game/main/ui/imgui_handles.h"
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_ornaments.h"
#include "game/main/ui/ui_outside_text.h"
#include "game/main/ui/ui_palette.h"
#include "game/main/ui/ui_title_logo.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

namespace vessarine {

namespace {

constexpr double throttle_seconds = 1.0 / 30.0;
constexpr float shadow_depth = 18.0f; // window units of the shade under and over the band
constexpr const char* fallback_picture = "dorazid";

ImU32 background_fill(glm::vec3 colour)
{
    const auto byte = [](float c) { return static_cast<int>(std::clamp(c * 0.35f, 0.0f, 1.0f) * 255.0f); };
    return IM_COL32(byte(colour.r), byte(colour.g), byte(colour.b), 255);
}

void text_at(ImDrawList* list, ImFont* font, ImVec2 at, ImU32 colour, const std::string& text)
{
    list->AddText(font, font->FontSize, at, colour, text.data(), text.data() + text.size());
}

} // namespace

// Height of each black band: what is left when the middle has a ratio of 2.39 to 1, but at least
// an eighth of the window. 1920 by 1080 gives about 138; 2560 by 1080 would give about 4 and gets
// 135.
float loading_bar_height(float width, float height)
{
    return std::max((height - width / 2.39f) / 2.0f, 0.125f * height);
}

int loading_percentage(float fraction)
{
    // The negated test also sends a NaN to 0. Halves round up below, so 0.625 gives 63.
    if (!(fraction >= 0.0f))
        return 0;
    if (fraction > 1.0f)
        return 100;
    return static_cast<int>(std::lround(fraction * 100.0f));
}

// Dots are added only after an ASCII letter and before the end: "Loading props" at 0.5 becomes
// "Loading props...", while "Prop 3/10" and a message at 1 stay as they are.
std::string loading_message_text(std::string_view message, float fraction)
{
    std::string shown(message);
    const auto last = static_cast<unsigned char>(shown.empty() ? '\0' : shown.back());
    const bool letter = (last >= 'a' && last <= 'z') || (last >= 'A' && last <= 'Z');
    if (letter && fraction < 1.0f)
        shown += "...";
    return shown;
}

// Cuts the message at its first digit, so "prop 3 of 10" and "prop 4 of 10" share the stem "prop "
// and count as the same step for the throttle.
std::string_view loading_message_stem(std::string_view message)
{
    const auto digit = message.find_first_of("0123456789");
    return digit == std::string_view::npos ? message : message.substr(0, digit);
}

bool loading_draw_throttled(std::string_view stem, std::string_view last_stem, bool force, double now,
                            double last_draw_time)
{
    return stem == last_stem && !force && now - last_draw_time < throttle_seconds;
}

void draw_loading_frame(ImDrawList* list, const loading_frame& frame)
{
    const float w = frame.width, h = frame.height;
    const float bar = loading_bar_height(w, h);

    if (frame.picture && frame.picture->is_loaded())
        frame.picture->draw_cover(ImVec2(0.0f, bar), ImVec2(w, h - bar), 0.08f, 0.8f, 1.0f);
    else
        list->AddRectFilled(ImVec2(0.0f, bar), ImVec2(w, h - bar), background_fill(frame.background_colour));

    const ImU32 black = IM_COL32(0, 0, 0, 255);
    list->AddRectFilled(ImVec2(0.0f, 0.0f), ImVec2(w, bar), black);
    list->AddRectFilled(ImVec2(0.0f, h - bar), ImVec2(w, h), black);

    const ImU32 shade = IM_COL32(0, 0, 0, 120), clear = IM_COL32(0, 0, 0, 0);
    // ImGui takes the corner colours clockwise from the top left, so the upper shade starts dark
    // at the band and fades downwards, and the lower one the other way round.
    list->AddRectFilledMultiColor(ImVec2(0.0f, bar), ImVec2(w, bar + shadow_depth), shade, shade, clear, clear);
    list->AddRectFilledMultiColor(ImVec2(0.0f, h - bar - shadow_depth), ImVec2(w, h - bar), clear, clear, shade, shade);

    ui::draw_title_logo(list, ImVec2(w / 2.0f, bar / 2.0f), std::min(0.62f * bar, 96.0f), 1.0f);

    const ui::font_set& kit = ui::fonts();
    ImFont* heading = or_current(kit.heading);
    ImFont* large_body = or_current(kit.large_body);
    ImFont* small = or_current(kit.small);

    const float m = std::max(0.06f * w, 32.0f);
    const float y0 = h - bar + 0.16f * bar;
    // Names and steps may come from level files or the server: drawn as text, cleaned and bounded.
    text_at(list, heading, ImVec2(m, y0), ui::light_gold(1.0f), ui::outside_line(frame.name, ui::name_characters));
    const float y1 = y0 + heading->FontSize + 2.0f;
    text_at(list, large_body, ImVec2(m, y1), ui::faded(1.0f),
            loading_message_text(ui::outside_line(frame.message), frame.fraction));
    // The line sits 14 units under the message, but no lower than 16 units above the window's
    // edge, which matters when the fonts are tall for the band.
    const float y = std::min(y1 + large_body->FontSize + 14.0f, h - 16.0f);

    char percent[16];
    std::snprintf(percent, sizeof percent, "%d%%", loading_percentage(frame.fraction));
    const ImVec2 size = small->CalcTextSizeA(small->FontSize, FLT_MAX, 0.0f, percent);
    list->AddText(small, small->FontSize, ImVec2(w - m - size.x, y - size.y - 8.0f), ui::gold(1.0f), percent);

    list->AddRectFilled(ImVec2(m, y), ImVec2(w - m, y + 2.0f), ui::bronze(0.35f));
    // Same limits as in loading_percentage, NaN included, so the line and the number agree.
    const float f = frame.fraction >= 0.0f ? std::min(frame.fraction, 1.0f) : 0.0f;
    const float x_f = m + (w - 2.0f * m) * f;
    const ImU32 left = ui::gold(0.5f), right = ui::light_gold(1.0f);
    list->AddRectFilledMultiColor(ImVec2(m, y - 0.5f), ImVec2(x_f, y + 2.5f), left, right, right, left);
    list->AddCircleFilled(ImVec2(x_f, y + 1.0f), 9.0f, ui::light_gold(0.12f), 24);
    ui::draw_diamond(list, ImVec2(x_f, y + 1.0f), ui::light_gold(1.0f), 6.0f);
}

loading_screen::loading_screen(std::shared_ptr<zorl::window_glfw> window_, std::shared_ptr<zorl::imgui_layer> imgui_,
                               std::string picture_folder_)
    : window(std::move(window_))
    , imgui(std::move(imgui_))
    , picture_folder(std::move(picture_folder_))
{
}

const ui::picture* loading_screen::find_picture(const std::string& level_name)
{
    // The name may come from the server or a portal: it makes a path only once checked.
    if (picture_folder.empty() || !is_valid_level_name(level_name))
        return nullptr;
    auto found = pictures.find(level_name);
    if (found == pictures.end()) {
        const std::string stem = picture_folder + "/" + level_name;
        std::string path;
        if (asset_exists(stem + ".png"))
            path = stem + ".png";
        else if (asset_exists(stem + ".jpg"))
            path = stem + ".jpg";
        // Stored even when neither file exists, so the disk is not asked again for the same name.
        // The pointer returned below points into pictures, so the entry has to stay in place while
        // current_picture uses it.
        found = pictures.emplace(level_name, ui::picture(path)).first;
    }
    return found->second.is_loaded() ? &found->second : nullptr;
}

void loading_screen::choose_picture(const std::string& level_name)
{
    current_picture = find_picture(level_name);
    if (!current_picture)
        current_picture = find_picture(fallback_picture);
}

void loading_screen::draw(const std::string& name, const std::string& message, bool force, float fraction)
{
    // Inside the game's own frame nothing is drawn: ImGui frames do not nest.
    if (!window || !imgui || imgui->frame_started())
        return;
    const double now = window->time();
    const std::string_view stem = loading_message_stem(message);
    if (loading_draw_throttled(stem, last_stem, force, now, last_draw_time))
        return;
    // Noted only for frames that are really drawn; if skipped calls counted too, a quick run of
    // calls would keep putting off the next frame.
    last_draw_time = now;
    last_stem = std::string(stem);

    // The window's sizes are refreshed by the main loop, which is not running while a
    // level loads before the first frame: then they are asked for here.
    int width = window->width, height = window->height;
    if (width <= 0 || height <= 0)
        glfwGetWindowSize(window->glfw_window(), &width, &height);
    // Window units and framebuffer pixels differ on high-density screens: the viewport and the
    // screenshot need pixels, the layout needs window units.
    int fb_width = 0, fb_height = 0;
    glfwGetFramebufferSize(window->glfw_window(), &fb_width, &fb_height);
    if (fb_width <= 0)
        fb_width = width;
    if (fb_height <= 0)
        fb_height = height;

    // The 3D renderer relies on the clear colour and viewport it set: both are put back.
    GLfloat saved_clear[4] = {0, 0, 0, 1};
    GLint saved_viewport[4] = {0, 0, 0, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, saved_clear);
    glGetIntegerv(GL_VIEWPORT, saved_viewport);
    glViewport(0, 0, fb_width, fb_height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(saved_clear[0], saved_clear[1], saved_clear[2], saved_clear[3]);

    imgui->begin_frame();
    loading_frame frame;
    frame.width = static_cast<float>(width);
    frame.height = static_cast<float>(height);
    frame.picture = current_picture;
    frame.background_colour = background_colour;
    frame.name = name;
    frame.message = message;
    frame.fraction = fraction;
    draw_loading_frame(ImGui::GetBackgroundDrawList(), frame);
    imgui->end_frame();

    // Taken before swap_buffers, since the content of the back buffer is undefined after a swap.
    if (!screenshot_path.empty() && fraction >= 0.5f)
        save_screenshot(fb_width, fb_height);
    glViewport(saved_viewport[0], saved_viewport[1], saved_viewport[2], saved_viewport[3]);
    window->swap_buffers();
}

void loading_screen::save_screenshot(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    std::vector<unsigned char> pixels(w * h * 3), rows(w * h * 3);
    GLint saved_alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &saved_alignment);
    // The buffer has exactly w * 3 bytes a row, so rows must come without padding. With an
    // alignment of 4, a width of 101 would take 304 bytes a row instead of 303 and run past the
    // end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, saved_alignment);
    // GL rows run bottom-up; a picture's top-down.
    const std::size_t stride = w * 3;
    for (std::size_t y = 0; y < h; ++y)
        std::copy_n(pixels.data() + (h - 1 - y) * stride, stride, rows.data() + y * stride);
    if (stbi_write_png(screenshot_path.c_str(), width, height, 3, rows.data(), width * 3) == 0)
        zorl::console_red({"level: could not write the loading screen's picture to", screenshot_path});
    // Cleared whether or not the file was written, so one path gives one attempt.
    screenshot_path.clear();
}

} // namespace vessarine
