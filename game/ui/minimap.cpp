/*
 * Draws a round picture of the hero's surroundings into a borderless ImGui window pinned to the
 * top right of the work area. The setters store the level's picture, the marks and the two texts;
 * draw reads them and paints in layers: dark disc, picture, rim, marks, arrow, texts. Positions
 * come from map_view's helpers, measured from the disc's centre. Marks stay in the list until they
 * are cleared, so a caller clears and refills them before draw.
 */
#include "game/ui/minimap.h"

#include "engine/gpu/texture.h"
#include "game/main/ui/imgui_handles.h"
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_ornaments.h"
#include "game/main/ui/ui_palette.h"
#include "game/ui/map_view.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <utility>

namespace vessarine {

namespace {

ImVec2 im(glm::vec2 v) { return ImVec2(v.x, v.y); }

// Both edges count as inside. This is plain geometry that knows nothing of windows lying on top,
// so draw combines it with IsWindowHovered.
bool mouse_in(ImVec2 min, ImVec2 max)
{
    const ImVec2 m = ImGui::GetIO().MousePos;
    return m.x >= min.x && m.x <= max.x && m.y >= min.y && m.y <= max.y;
}

} // namespace

// The three values describe one picture and are replaced together: draw cuts the picture by centre
// and size, so a new picture with the old centre would show the wrong ground.
void minimap::set_map(std::shared_ptr<zorl::texture> picture, const glm::vec3& centre, float size)
{
    picture_ = std::move(picture);
    centre_ = centre;
    size_ = size;
}

void minimap::add_mark(const glm::vec3& position, std::uint32_t colour, bool keeps_to_edge, float size)
{
    // The braces follow mark's field order, where size comes before keeps_to_edge, unlike the
    // parameters.
    marks_.push_back({position, colour, size, keeps_to_edge, false});
}

void minimap::add_boss_mark(const glm::vec3& position)
{
    // The colour and size are stored but do not shape the skull: draw chooses 14 or 11 by where
    // the mark falls.
    marks_.push_back({position, IM_COL32(255, 255, 255, 255), 6.0f, true, true});
}

void minimap::set_texts(std::string time_text, std::string place_text)
{
    time_text_ = std::move(time_text);
    place_text_ = std::move(place_text);
}

// Changes nothing of the panel but window_bottom_ and window_width_, which keep their last values
// when Begin returns false.
void minimap::draw(const glm::vec3& hero, float facing_degrees, float span)
{
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // The pivot (1, 0) holds the window's top right corner 12 pixels in from the work area's
    // corner, so a growing window extends left and down.
    ImGui::SetNextWindowPos(ImVec2(viewport->WorkPos.x + viewport->WorkSize.x - 12.0f, viewport->WorkPos.y + 12.0f),
                            ImGuiCond_Always, ImVec2(1.0f, 0.0f));
    ImGui::SetNextWindowBgAlpha(0.0f);
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoBackground |
        ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize |
        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    if (ImGui::Begin("##minimap", nullptr, flags)) {
        // Taken before the button moves the cursor; the drawing below is placed from this corner.
        const ImVec2 p0 = ImGui::GetCursorScreenPos();
        // Draw-list shapes take no room in the layout, so this item gives the auto-sized window
        // its square.
        ImGui::InvisibleButton("##plan", ImVec2(minimap_side, minimap_side));
        const float half = minimap_side / 2.0f;
        const glm::vec2 centre(p0.x + half, p0.y + half);
        const ImVec2 O = im(centre);
        ImDrawList* draw_list = ImGui::GetWindowDrawList();
        const ImU32 rim_colour = ImGui::GetColorU32(ImGuiCol_TitleBgActive);

        draw_list->AddCircleFilled(O, half, IM_COL32(14, 16, 20, 190), 64);
        // Without a picture or a size the dark disc stays bare, while marks, arrow and texts are
        // still drawn.
        if (picture_ && size_ > 0.0f) {
            const map_cut cut = minimap_cut(hero, span, centre_, size_);
            // A corner radius of half the side rounds the square picture into a circle.
            draw_list->AddImageRounded(texture_of(picture_->id()), p0, ImVec2(p0.x + minimap_side, p0.y + minimap_side),
                                       im(cut.uv_min), im(cut.uv_max), IM_COL32(255, 255, 255, 255), half);
        }
        // Drawn after the picture so that the 4 pixel line covers its edge.
        draw_list->AddCircle(O, half, rim_colour, 64, 4.0f);

        const float scale = minimap_scale(span);
        // A mark that is neither inside nor on the rim is not drawn. Later marks cover earlier
        // ones.
        for (const mark& m : marks_) {
            const minimap_place place = place_on_minimap(centre, hero, m.position, scale, m.keeps_to_edge);
            if (place.spot == minimap_spot::inside) {
                if (m.boss)
                    ui::draw_skull_mark(draw_list, im(place.at), 14.0f);
                else
                    draw_list->AddCircleFilled(im(place.at), m.size, m.colour);
            } else if (place.spot == minimap_spot::rim) {
                // On the rim a mark looks different, to show that its place is out of view: a
                // smaller skull, or a hollow ring one pixel less in radius but at least 2. Size
                // 4.5 gives 3.5; size 2.5 gives 2.
                if (m.boss)
                    ui::draw_skull_mark(draw_list, im(place.at), 11.0f);
                else
                    draw_list->AddCircle(im(place.at), std::max(m.size - 1.0f, 2.0f), m.colour, 0, 1.5f);
            }
        }

        // Drawn after the marks so that none of them hides the hero's arrow.
        const map_arrow arrow = hero_arrow(centre, facing_degrees, 7.0f, 2.7f, 4.5f);
        draw_list->AddTriangleFilled(im(arrow.tip), im(arrow.left), im(arrow.right), IM_COL32(255, 255, 255, 255));
        draw_list->AddTriangle(im(arrow.tip), im(arrow.left), im(arrow.right), IM_COL32(30, 30, 30, 200), 1.0f);

        if (!time_text_.empty() || !place_text_.empty()) {
            // Reserves a strip below the disc for the texts, which go straight to the draw list
            // and would not enlarge the window themselves.
            ImGui::Dummy(ImVec2(minimap_side, 34.0f));
            const bool hovered = ImGui::IsWindowHovered();
            const float bottom = p0.y + minimap_side;
            if (!time_text_.empty()) {
                ImFont* font = or_current(ui::fonts().button);
                const ImVec2 text_size = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, time_text_.c_str());
                const ImVec2 h(text_size.x / 2.0f, text_size.y / 2.0f);
                // The plate is centred one pixel above the disc's bottom, so it straddles the rim.
                // A text of 40 by 14 gives a plate of 80 by 22 whose corner radius, 7 + 4 = 11, is
                // half its height and makes round ends.
                const ImVec2 plate_min(O.x - h.x - 20.0f, bottom - 1.0f - h.y - 4.0f);
                const ImVec2 plate_max(O.x + h.x + 20.0f, bottom - 1.0f + h.y + 4.0f);
                draw_list->AddRectFilled(plate_min, plate_max, IM_COL32(14, 16, 20, 235), h.y + 4.0f);
                draw_list->AddRect(plate_min, plate_max, rim_colour, h.y + 4.0f, 0, 2.0f);
                // Inset by 3 with a radius 3 smaller, which keeps this inner line parallel to the
                // outer one.
                draw_list->AddRect(ImVec2(plate_min.x + 3.0f, plate_min.y + 3.0f),
                                   ImVec2(plate_max.x - 3.0f, plate_max.y - 3.0f), ui::bronze(0.55f), h.y + 1.0f, 0,
                                   1.0f);
                const float middle = (plate_min.y + plate_max.y) / 2.0f;
                // The diamonds sit within the 20 pixels of side padding, clear of the text.
                ui::draw_diamond(draw_list, ImVec2(plate_min.x + 9.0f, middle), ui::gold(0.9f), 3.0f);
                ui::draw_diamond(draw_list, ImVec2(plate_max.x - 9.0f, middle), ui::gold(0.9f), 3.0f);
                draw_list->AddText(font, font->FontSize, ImVec2(O.x - h.x, bottom - 1.0f - h.y), ui::light_gold(1.0f),
                                   time_text_.c_str());
                if (hovered && mouse_in(plate_min, plate_max))
                    ImGui::SetTooltip("Server time");
            }
            if (!place_text_.empty()) {
                ImFont* font = or_current(ui::fonts().body);
                const ImVec2 text_size = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, place_text_.c_str());
                // Ends 2 pixels above the strip's bottom. With both texts 14 high this one starts
                // at bottom + 18, and the plate ends at bottom + 10.
                const ImVec2 at(O.x - text_size.x / 2.0f, bottom + 34.0f - text_size.y - 2.0f);
                draw_list->AddText(font, font->FontSize, at, ui::faded(0.95f), place_text_.c_str());
                if (hovered && mouse_in(at, ImVec2(at.x + text_size.x, at.y + text_size.y)))
                    ImGui::SetTooltip("Where you stand on the map");
            }
        }
        // ImGui sized this window at Begin from the previous frame's contents, so a strip that has
        // just appeared counts here one frame later.
        window_bottom_ = ImGui::GetWindowPos().y + ImGui::GetWindowSize().y;
        window_width_ = ImGui::GetWindowSize().x;
    }
    // ImGui needs End even when Begin returned false.
    ImGui::End();
}

} // namespace vessarine
