/*
 * Draws the world map window: a square plan of the level with its marks, the hero's arrow and a
 * legend. set_map and set_marks store the level's data, while the party marks, hero position and
 * facing come fresh with each draw. draw first settles the side L of the square, derives the scale
 * k from it, and then sends each world position through the same conversion. Painting runs from
 * back to front, so the order of the steps decides what covers what.
 */
#include "game/ui/world_map_panel.h"

#include "engine/gpu/texture.h"
#include "game/main/ui/imgui_handles.h"
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_ornaments.h"
#include "game/main/ui/ui_palette.h"
#include "game/main/ui/ui_window.h"
#include "game/ui/hud_layout.h"
#include "game/ui/map_view.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <utility>

namespace vessarine {

namespace {

ImVec2 im(glm::vec2 v) { return ImVec2(v.x, v.y); }

// Shared by draw_mark and draw_legend, so a colour changed here stays the same on the map and in
// its key.
constexpr ImU32 monster_colour = IM_COL32(200, 60, 50, 230);
constexpr ImU32 people_colour = IM_COL32(96, 208, 224, 255);
constexpr ImU32 portal_colour = IM_COL32(224, 224, 96, 255);
constexpr ImU32 party_colour = IM_COL32(112, 224, 112, 255);

void draw_mark(ImDrawList* draw_list, ImVec2 at, const world_map_mark& mark)
{
    switch (mark.kind) {
    case 0:
        draw_list->AddCircleFilled(at, 3.5f, monster_colour);
        draw_list->AddCircle(at, 3.5f, IM_COL32(20, 10, 10, 200), 0, 1.0f);
        break;
    case 1:
        // The larger dark diamond goes first and remains visible as a rim around the smaller one.
        // The portal mark is built the same way.
        ui::draw_diamond(draw_list, at, IM_COL32(20, 10, 10, 220), 7.0f);
        ui::draw_diamond(draw_list, at, ui::ember(1.0f), 5.5f);
        break;
    case 2:
        ui::draw_skull_mark(draw_list, at, 16.0f);
        break;
    case 3:
        draw_list->AddCircleFilled(at, 3.0f, people_colour);
        draw_list->AddCircle(at, 3.0f, IM_COL32(10, 20, 24, 200), 0, 1.0f);
        break;
    case 4:
        ui::draw_diamond(draw_list, at, IM_COL32(20, 20, 10, 220), 7.5f);
        ui::draw_diamond(draw_list, at, portal_colour, 6.0f);
        // Portals alone have their label written on the plan; the labels of other marks appear
        // only as tooltips.
        if (!mark.label.empty())
            ui::draw_centred_text(draw_list, ui::fonts().body, ImVec2(at.x, at.y + 7.0f), mark.label.c_str(),
                                  ui::parchment(0.95f));
        break;
    case 5:
        draw_list->AddCircleFilled(at, 5.0f, party_colour);
        draw_list->AddCircle(at, 5.0f, IM_COL32(10, 30, 10, 220), 0, 1.5f);
        break;
    default: // not drawn
        break;
    }
}

// The legend's row, each symbol centred at the running point.
void draw_legend(ImDrawList* draw_list, ImVec2 start)
{
    ImFont* font = or_current(ui::fonts().body);
    const float size = font->FontSize;
    const char* labels[] = {"You", "Party", "Monsters", "Boss", "World boss", "People", "Portal"};
    float x = start.x;
    const float y = start.y;
    // The count, the labels array and the cases below must agree, because entry picks both the
    // symbol and its text.
    for (int entry = 0; entry < 7; ++entry) {
        const ImVec2 at(x, y);
        switch (entry) {
        case 0:
            draw_list->AddTriangleFilled(ImVec2(x + 5.0f, y + 4.0f), ImVec2(x - 5.0f, y + 4.0f), ImVec2(x, y - 6.0f),
                                         IM_COL32(255, 255, 255, 255));
            break;
        case 1:
            draw_list->AddCircleFilled(at, 4.5f, party_colour);
            break;
        case 2:
            draw_list->AddCircleFilled(at, 3.5f, monster_colour);
            break;
        case 3:
            ui::draw_diamond(draw_list, at, ui::ember(1.0f), 5.5f);
            break;
        case 4:
            ui::draw_skull_mark(draw_list, at, 12.0f);
            break;
        case 5:
            draw_list->AddCircleFilled(at, 3.0f, people_colour);
            break;
        default:
            ui::draw_diamond(draw_list, at, portal_colour, 6.0f);
            break;
        }
        draw_list->AddText(font, size, ImVec2(x + 12.0f, y - size / 2.0f), ui::faded(0.9f), labels[entry]);
        // Steps past the 12 pixels to the text, the text itself and a gap of 22, so a label 40
        // pixels wide puts the next symbol 74 pixels further on.
        x += 12.0f + font->CalcTextSizeA(size, FLT_MAX, 0.0f, labels[entry]).x + 22.0f;
    }
}

} // namespace

// Replaces the picture and the measures but leaves marks_ alone, so a change of level also needs
// set_marks. The picture may be null and the title empty; draw copes with both.
void world_map_panel::set_map(std::shared_ptr<zorl::texture> picture, const glm::vec3& centre, std::string title,
                              float size, float bounds_radius)
{
    picture_ = std::move(picture);
    centre_ = centre;
    title_ = std::move(title);
    size_ = size;
    bounds_radius_ = bounds_radius;
}

void world_map_panel::set_marks(std::vector<world_map_mark> marks) { marks_ = std::move(marks); }

void world_map_panel::draw(glm::vec2 display_size, const glm::vec3& hero,
                           const std::vector<world_map_mark>& party_marks, float facing_degrees)
{
    // A closed map submits nothing to ImGui, so Begin and End are both skipped.
    if (!open_)
        return;
    // The plan no taller than leaves the window in the room above the bar, the window
    // raised where it would reach the bar.
    const float chrome = ImGui::GetFrameHeight() + 2.0f * ImGui::GetStyle().WindowPadding.y;
    const float room = hud::window_room(display_size).max.y;
    // The plan is square, so the tightest limit sets both sides. On a 1920 by 1080 display the
    // first two limits are 1152 and 756, and L is 756 unless the room leaves less. Flooring keeps
    // the side a whole number of pixels.
    const float L = std::floor(std::min({0.6f * display_size.x, 0.7f * display_size.y, room - chrome}));
    ImGui::SetNextWindowPos(
        ImVec2(0.5f * display_size.x, hud::fit_middle(display_size, 0.47f * display_size.y, L + chrome)),
        ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // The name is level data: shown in full, never part of the window's identity.
    const char* title = title_.empty() ? "Map" : title_.c_str();
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
        ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize;
    if (ui::begin_window_named("world_map", title, &open_, flags)) {
        const ImVec2 p0 = ImGui::GetCursorScreenPos();
        // Claims the whole square, which gives the auto-sized window its width and makes the plan
        // one item to hover. What follows is painted over it through the draw list and takes up no
        // layout space.
        ImGui::InvisibleButton("##whole_plan", ImVec2(L, L));
        // Has to follow the button directly, since IsItemHovered asks about the last item
        // submitted.
        const bool hovered = ImGui::IsItemHovered();
        const ImVec2 p1(p0.x + L, p0.y + L);
        const glm::vec2 centre(p0.x + L / 2.0f, p0.y + L / 2.0f);
        const ImVec2 O = im(centre);
        // The plan looks straight down: world x and z are used and height is dropped.
        const glm::vec2 world_centre(centre_.x, centre_.z);
        const float span = world_map_span(bounds_radius_, size_);
        // Pixels per world unit. A side of 756 over a span of 300 gives 2.52. The span must be
        // above zero for this to make sense.
        const float k = L / span;
        ImDrawList* draw_list = ImGui::GetWindowDrawList();
        const ImU32 frame_colour = ImGui::GetColorU32(ImGuiCol_TitleBgActive);

        draw_list->AddRectFilled(p0, p1, IM_COL32(14, 16, 20, 255));
        if (picture_ && size_ > 0.0f) {
            // Cut with the same span that k comes from, which keeps the picture and the marks at
            // one scale.
            const map_cut cut = world_map_cut(span, size_);
            draw_list->AddImage(texture_of(picture_->id()), p0, p1, im(cut.uv_min), im(cut.uv_max),
                                IM_COL32(255, 255, 255, 255));
        }
        if (bounds_radius_ > 0.0f) {
            // A ring wide enough to reach the square's corners darkens what lies outside.
            const float R = k * bounds_radius_;
            // A stroke is centred on its radius, so a width of W at R + W / 2 covers R to R + W.
            // With L 756 and R 300, W is about 236.6 and the ring ends at 536.6, just past the
            // corner at 534.6. When the bounds already lie beyond the corners W is not positive
            // and no ring is needed.
            const float W = (L / 2.0f) * 1.4143f - R + 2.0f;
            // The ring extends past the square's sides, and without the clip it would darken the
            // rest of the window.
            draw_list->PushClipRect(p0, p1, true);
            if (W > 0.0f)
                draw_list->AddCircle(O, R + W / 2.0f, IM_COL32(10, 12, 16, 170), 160, W);
            draw_list->AddCircle(O, R, ui::bronze(0.7f), 160, 1.5f);
            draw_list->PopClipRect();
        }
        draw_list->AddRect(p0, p1, frame_colour, 0.0f, 0, 3.0f);
        draw_list->AddRect(ImVec2(p0.x + 4.0f, p0.y + 4.0f), ImVec2(p1.x - 4.0f, p1.y - 4.0f), ui::bronze(0.5f), 0.0f,
                           0, 1.0f);

        ui::draw_diamond(draw_list, ImVec2(O.x, p0.y + 14.0f), ui::gold(0.9f), 5.0f);
        ui::draw_centred_text(draw_list, ui::fonts().button, ImVec2(O.x, p0.y + 22.0f), "N", ui::light_gold(1.0f));

        // Marks, tooltips and the hero all use this conversion, so the pointer test matches what
        // is drawn.
        const auto screen_of = [&](const glm::vec3& position) {
            return im(map_to_screen(centre, world_centre, k, position));
        };
        // Three passes set the layers: monsters, bosses and people lowest, portals above them,
        // party members on top. The kind tests also keep a party mark in the level's list, or a
        // level mark in the party's, from being drawn.
        for (const world_map_mark& m : marks_)
            if (m.kind >= 0 && m.kind <= 3)
                draw_mark(draw_list, screen_of(m.position), m);
        for (const world_map_mark& m : marks_)
            if (m.kind == 4)
                draw_mark(draw_list, screen_of(m.position), m);
        for (const world_map_mark& m : party_marks)
            if (m.kind == 5)
                draw_mark(draw_list, screen_of(m.position), m);

        if (hovered) {
            const ImVec2 mouse = ImGui::GetIO().MousePos;
            const std::string* nearest = nullptr;
            // Squared, like the distances compared with it. A mark 5 and 6 pixels away gives 61
            // and is named; one 6 and 6 away gives 72 and is not.
            float best = 8.0f * 8.0f;
            const auto consider = [&](const std::vector<world_map_mark>& list) {
                for (const world_map_mark& m : list) {
                    if (m.label.empty())
                        continue;
                    const ImVec2 at = screen_of(m.position);
                    const float dx = at.x - mouse.x, dy = at.y - mouse.y;
                    const float d2 = dx * dx + dy * dy;
                    if (d2 < best) {
                        best = d2;
                        // Points into the mark's own string, which stays valid because neither
                        // list changes during the draw.
                        nearest = &m.label;
                    }
                }
            };
            // Both lists share best, so a party member is named over a level mark only when
            // strictly nearer to the pointer.
            consider(marks_);
            consider(party_marks);
            if (nearest)
                ImGui::SetTooltip("%s", nearest->c_str());
        }

        // The hero comes after all the marks and is therefore never hidden by one. The arrow is
        // filled first and outlined second, so its dark edge stays visible on bright ground.
        const ImVec2 Q = screen_of(hero);
        draw_list->AddCircle(Q, 14.0f, ui::gold(0.55f), 32, 1.5f);
        const map_arrow arrow = hero_arrow(glm::vec2(Q.x, Q.y), facing_degrees, 11.0f, 4.2f, 7.0f);
        draw_list->AddTriangleFilled(im(arrow.tip), im(arrow.left), im(arrow.right), IM_COL32(255, 255, 255, 255));
        draw_list->AddTriangle(im(arrow.tip), im(arrow.left), im(arrow.right), IM_COL32(30, 30, 30, 220), 1.5f);

        ImGui::Dummy(ImVec2(L, 2.0f));
        const ImVec2 cursor = ImGui::GetCursorScreenPos();
        // Centred 8 pixels down, the middle of the 16 pixel row that the Dummy below reserves. The
        // legend goes through the draw list, so without that Dummy the window would not grow to
        // hold it.
        draw_legend(draw_list, ImVec2(cursor.x + 10.0f, cursor.y + 8.0f));
        ImGui::Dummy(ImVec2(L, 16.0f));
    }
    // Called whether or not the window's contents were drawn, to close what the begin call opened.
    ImGui::End();
}

} // namespace vessarine
