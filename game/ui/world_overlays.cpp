/*
 * Draws the text and marks that lie over the 3D view into ImGui's background draw list, later ones
 * covering earlier ones. World points go through the camera to pixels, and a point that cannot be
 * projected drops its label for that frame. Townsfolk names and statue lines are first measured
 * and moved clear of each other into the file-wide scratch, which the drawing steps then read by
 * the same index as the level's npcs and the statue labels. The layout therefore has to run in the
 * same frame, before the quest marks, names and statue lines. Portal labels are stacked among
 * themselves only, and speech bubbles are looked up by the speaker's name.
 */
#include "game/ui/world_overlays.h"

#include "engine/scene/camera.h"
#include "engine/scene/scene_3d.h"
#include "engine/terrain/terrain_3d.h"
#include "game/data/quests.h"
#include "game/items/chest_field.h"
#include "game/level/level.h"
#include "game/level/level_summaries.h"
#include "game/main/pad_controls.h"
#include "game/main/settings.h"
#include "game/main/ui/imgui_handles.h"
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_ornaments.h"
#include "game/main/ui/ui_outside_text.h"
#include "game/main/ui/ui_palette.h"
#include "game/net/client.h"
#include "game/net/remote_players.h"
#include "game/ui/frame_notices.h"
#include "game/ui/hud_layout.h"
#include "game/ui/hud_panel.h"
#include "game/ui/interface_frame.h"
#include "game/ui/key_hints.h"
#include "game/ui/player_label.h"
#include "game/world/ground_distance.h"
#include "game/world/player.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vessarine {

namespace {

constexpr float head_height = 1.9f; // metres above the feet where labels and marks hang

// False means the camera could not project the point; out is then left as it was, so callers test
// the result before they use the anchor.
bool on_screen(const zorl::camera& camera, const glm::vec3& point, const glm::vec2& size, ImVec2& out)
{
    glm::vec2 pixel;
    if (!camera.world_to_screen(point, size, pixel))
        return false;
    out = ImVec2(pixel.x, pixel.y);
    return true;
}

// With a terrain the point's own height is ignored and the mark stands on the ground under x and
// z; without one the stored y is used.
float ground_at(const zorl::terrain_3d* terrain, const glm::vec3& at)
{
    return terrain ? terrain->height_at(at.x, at.z) : at.y;
}

// A townsperson's name or a statue's two lines, laid out before any is drawn.
struct world_label {
    std::string text;    // a townsperson's: the hint and the name
    ImVec2 anchor{0, 0}; // x: its middle; y: its bottom edge, in pixels
    ImVec2 size{0, 0};   // pixels
    float distance = 0;  // metres on the ground from the hero: the nearer keeps its place
    float raise = 0;     // pixels it was moved up (below 0: down) to clear the ones placed before it
    bool shown = false;  // its anchor is on screen, within its range
};

// Scratch lists and texts kept from frame to frame, so that a warm frame allocates
// nothing for them. Main thread only.
struct overlay_scratch {
    std::vector<ImVec2> portal_corners;
    std::vector<world_label> townsfolk; // one per townsperson of the level, in its order
    std::vector<world_label> statues;   // one per statue label
    // Points into townsfolk and statues, so it holds only until either list is resized.
    // lay_out_labels empties it first and resizes each list before taking pointers into that list.
    std::vector<world_label*> placed;
    // Shared by the banner's lines, the chest hint and the portal labels. Each use overwrites it,
    // so no reference or c_str() may be kept from one to the next.
    std::string text;
    std::vector<std::string> closed_levels;
    net::warchief_state leaders;
    net::guild_info own_guild;
};
overlay_scratch scratch;

// The interact key's hint: the pad's button while a pad is connected, else the key's
// name while keyboard hints are on, else none.
std::string interact_hint(const interface_frame_context& c)
{
    if (c.gamepad_connected)
        return gamepad_button_name(2);
    if (c.keyboard_hints)
        return bound_key_name(c.record.keys, 13);
    // With an empty hint a townsperson's label is the name alone. draw_chest_hint tests the same
    // two flags itself and draws nothing.
    return {};
}

void draw_centre_banner(interface_frame_context& c, ImDrawList* list, const glm::vec2& size)
{
    const double left = c.banner_until - c.host.time();
    if (left <= 0 || c.banner_text.empty())
        return;
    // Follows the window's height between 20 and 40 px: a height of 1000 gives 32, anything under
    // 625 gives 20 and anything over 1250 gives 40.
    const float font_size = std::clamp(0.032f * size.y, 20.0f, 40.0f);
    ImFont* font = or_current(ui::fonts().heading);
    // Opaque until 1.5 is left on the host's clock, then a straight fade: with 0.75 left the alpha
    // is 127.
    const int alpha = left > 1.5 ? 255 : static_cast<int>(left / 1.5 * 255.0);
    // Broken between words into lines that keep 40 px from the screen's sides, each
    // centred: in one line an announcement of 255 characters ran off both sides.
    const float wrap = std::max(size.x - 80.0f, font_size);
    const char* text = c.banner_text.c_str();
    const char* const end = text + c.banner_text.size();
    float y = 0.17f * size.y;
    while (text < end) {
        // ImGui's word wrap takes a scale, not a size in pixels, hence the division by the font's
        // own size.
        const char* line_end = font->CalcWordWrapPositionA(font_size / font->FontSize, text, end, wrap);
        // If no byte were taken here, text would never advance and the outer loop would not end.
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the step runs on to the next
        // character's start instead of cutting one in half.
        if (line_end == text) // a character wider than the line: alone on it
            do
                ++line_end;
            while (line_end < end && (static_cast<unsigned char>(*line_end) & 0xc0) == 0x80);
        // The line is copied because the drawing call needs text that ends in a zero, and the
        // banner has none at a break. Trailing spaces are dropped so that they do not count in the
        // width and pull the centred line to the left.
        std::string& line = scratch.text;
        line.assign(text, line_end);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        const ImVec2 extent = font->CalcTextSizeA(font_size, FLT_MAX, 0, line.c_str());
        ui::draw_outlined_text(list, font, ImVec2((size.x - extent.x) / 2.0f, y), IM_COL32(250, 222, 150, alpha),
                               line.c_str(), font_size, 0.85f);
        y += font_size;
        text = line_end;
        // The spaces at a break belong to neither line. Skipping them also lets the loop end when
        // only spaces are left, without measuring an empty line.
        while (text < end && *text == ' ')
            ++text;
    }
}

void draw_quest_marks(interface_frame_context& c, ImDrawList* list, const zorl::camera& camera, const glm::vec2& size,
                      const glm::vec3& hero)
{
    ImFont* font = or_current(ui::fonts().heading);
    for (std::size_t i = 0; i < c.current_level.npcs.size(); ++i) {
        const level::npc& n = c.current_level.npcs[i];
        if (n.role != "quest")
            continue;
        // A townsperson whose quest is not found gets no mark, and neither does one whose quest
        // state gives an empty marker text below.
        const quest* q = find_quest(n.quest);
        if (!q)
            continue;
        const int state = quest_state(c.quests, *q);
        const std::string mark = quest_marker(state);
        // The straight distance, height included; the names use ground_distance instead, so a name
        // and its mark may come into range at different places.
        const float d = glm::distance(hero, n.position);
        if (mark.empty() || d > quest_mark_range)
            continue;
        ImVec2 anchor;
        const glm::vec3 head(n.position.x, ground_at(c.terrain.get(), n.position) + head_height, n.position.z);
        if (!on_screen(camera, head, size, anchor))
            continue;
        const float s = quest_mark_scale(d);
        const float r = 15.0f * s;
        // Over the name, wherever the name was moved to.
        const float raise = i < scratch.townsfolk.size() ? scratch.townsfolk[i].raise : 0.0f;
        // The pointer's tip is 1.45 r below the centre, so this puts the tip one text line and 8
        // px over the raised anchor whatever the scale. At scale 1, r is 15 and the disc's centre
        // is 21.75 px above the tip.
        const ImVec2 centre(anchor.x, anchor.y - raise - (ImGui::GetTextLineHeight() + 8.0f) - 1.45f * r);
        const bool waiting = state == 1; // accepted, not ready to hand in
        const ImU32 ring = waiting ? IM_COL32(150, 150, 150, 230) : ui::light_gold(0.95f);
        const ImU32 ink = waiting ? IM_COL32(170, 170, 170, 255) : IM_COL32(255, 214, 72, 255);
        const ImU32 dark = IM_COL32(20, 14, 8, 215);
        // The two upper corners are about 0.83 r from the centre, inside the disc, so the pointer
        // and the disc meet without a gap.
        list->AddTriangleFilled(ImVec2(centre.x, centre.y + 1.45f * r),
                                ImVec2(centre.x - 0.35f * r, centre.y + 0.75f * r),
                                ImVec2(centre.x + 0.35f * r, centre.y + 0.75f * r), dark);
        list->AddCircleFilled(centre, r, dark, 28);
        list->AddCircle(centre, r, ring, 28, 2.0f * s);
        const float text_size = 26.0f * s;
        const ImVec2 extent = font->CalcTextSizeA(text_size, FLT_MAX, 0, mark.c_str());
        const ImVec2 at(centre.x - extent.x / 2.0f, centre.y - extent.y / 2.0f);
        list->AddText(font, text_size, ImVec2(at.x + 1, at.y + 1), IM_COL32(0, 0, 0, 200), mark.c_str());
        list->AddText(font, text_size, at, ink, mark.c_str());
    }
}

void draw_townsfolk_names(interface_frame_context& c, ImDrawList* list)
{
    ImFont* font = or_current(ui::fonts().button);
    for (const world_label& label : scratch.townsfolk) {
        if (!label.shown)
            continue;
        const ImU32 colour = label.distance <= 17 ? ui::light_gold(1) : ui::parchment(0.9f);
        // The corner comes from the same sums as label_box. If one changes, the other must too, or
        // the names will be drawn outside the boxes that were kept apart.
        ui::draw_outlined_text(
            list, font, ImVec2(label.anchor.x - label.size.x / 2.0f, label.anchor.y - label.raise - label.size.y),
            colour, label.text.c_str(), 17, 0.85f);
    }
}

// A statue stands taller than anyone: close to it, its label hangs above the screen's
// top edge, where it was cut, and under the player frame and the target frame, whose
// translucent panels it showed through. The label is moved down until it is whole on
// screen and clear of those two. Returns how far, in pixels.
float statue_label_drop(const interface_frame_context& c, float left, float right, float top, float bottom)
{
    struct box {
        float min_x, min_y, max_x, max_y;
    };
    box pieces[2] = {{20.0f, 20.0f, 356.0f, hud::player_frame_bottom()}, {0, 0, 0, 0}};
    const hud_panel& h = c.hud;
    if (!h.target_name.empty())
        pieces[1] = {h.target_frame_position.x, h.target_frame_position.y,
                     h.target_frame_position.x + h.target_frame_size.x,
                     h.target_frame_position.y + h.target_frame_size.y};
    // Starts with just enough to bring the top edge to 0: a top of -30 gives 30. Each hit below
    // can only increase the drop, so the label is never pushed back off the top.
    float drop = std::max(0.0f, -top);
    // Twice: dropping below one piece may land on the other.
    for (int pass = 0; pass < 2; ++pass)
        for (const box& b : pieces) {
            const bool across = left < b.max_x && right > b.min_x;
            // The label ends 2 px under the piece it hit. With top at -30 and a frame whose bottom
            // is at 120, the drop becomes 120 + 2 + 30 = 152 and the top lands at 122.
            if (across && top + drop < b.max_y + 2.0f && bottom + drop > b.min_y)
                drop = b.max_y + 2.0f - top;
        }
    // A result of 0 means the box can stay where it is; place_labels uses it as that test and
    // ignores the amount.
    return drop;
}

void draw_statue_labels(interface_frame_context& c, ImDrawList* list)
{
    ImFont* font = or_current(ui::fonts().button);
    // Both lists are walked with one index, so the loop stops at the shorter one.
    for (std::size_t i = 0; i < scratch.statues.size() && i < c.statue_labels.size(); ++i) {
        const world_label& placed = scratch.statues[i];
        if (!placed.shown)
            continue;
        const statue_label& label = c.statue_labels[i];
        const float bottom = placed.anchor.y - placed.raise;
        // Measured again with the font and size that lay_out_labels used. The subtitle stands on
        // the bottom edge and the title 2 px above it, which fills the height of two title lines
        // and 2 px reserved there; a different size here would break out of that box.
        const ImVec2 name = font->CalcTextSizeA(17, FLT_MAX, 0, label.subtitle.c_str());
        const ImVec2 title = font->CalcTextSizeA(17, FLT_MAX, 0, label.title.c_str());
        ui::draw_outlined_text(list, font, ImVec2(placed.anchor.x - name.x / 2.0f, bottom - name.y),
                               ui::parchment(0.95f), label.subtitle.c_str(), 17, 0.85f);
        ui::draw_outlined_text(list, font, ImVec2(placed.anchor.x - title.x / 2.0f, bottom - 2.0f * title.y - 2.0f),
                               ui::light_gold(1), label.title.c_str(), 17, 0.85f);
    }
}

// The box a placed label takes on the screen.
void label_box(const world_label& label, ImVec2& min, ImVec2& max)
{
    // Screen y grows downwards, so a positive raise is subtracted to move the box up.
    min = ImVec2(label.anchor.x - label.size.x / 2.0f, label.anchor.y - label.raise - label.size.y);
    max = ImVec2(label.anchor.x + label.size.x / 2.0f, label.anchor.y - label.raise);
}

// Townsfolk standing close had their names drawn over each other ("Old Corvin" and
// "Aldric" read as one word) and a statue's two lines over a townsperson's: nearest
// first, each label keeps its place unless it meets one placed before it, and then
// goes up to stand just over that one (or just under it, where above would take it
// off the screen or under the player or target frame), at most 8 times.
void place_labels(const interface_frame_context& c, std::vector<world_label*>& order)
{
    // Only the pointers are sorted. The labels stay in their lists in index order, which the
    // drawing functions rely on.
    std::sort(order.begin(), order.end(),
              [](const world_label* a, const world_label* b) { return a->distance < b->distance; });
    for (std::size_t k = 0; k < order.size(); ++k) {
        world_label& label = *order[k];
        // A move may land on another placed label, so the test starts again after each one. The
        // limit also ends a back and forth between two neighbours; after the eighth move the label
        // stays where it is, even if it still meets something.
        for (int moves = 0; moves < 8; ++moves) {
            ImVec2 min, max;
            label_box(label, min, max);
            const world_label* met = nullptr;
            // Only labels earlier in the order are tested, and those are final, so a farther label
            // never shifts a nearer one.
            for (std::size_t j = 0; j < k && !met; ++j) {
                ImVec2 other_min, other_max;
                label_box(*order[j], other_min, other_max);
                // Boxes closer than 2 px count as meeting. The comparisons are strict, so the gap
                // of exactly 2 px that a move leaves counts as clear.
                if (min.x < other_max.x + 2 && other_min.x < max.x + 2 && min.y < other_max.y + 2 &&
                    other_min.y < max.y + 2)
                    met = order[j];
            }
            if (!met)
                break;
            const float met_bottom = met->anchor.y - met->raise;
            // The raise is always worked out from the label's own anchor and replaces the previous
            // one, so moves do not add up. With the met label's bottom at 300 and height 18, and
            // this anchor at 305, over is 25 and the new bottom is 280.
            const float over = label.anchor.y - (met_bottom - met->size.y - 2.0f);
            const float bottom = label.anchor.y - over;
            if (statue_label_drop(c, min.x, max.x, bottom - label.size.y, bottom) > 0)
                label.raise = label.anchor.y - (met_bottom + 2.0f + label.size.y);
            else
                label.raise = over;
        }
    }
}

// Where this frame's townsfolk names and statue labels stand, before the quest marks
// over the names are drawn.
void lay_out_labels(interface_frame_context& c, const zorl::camera& camera, const glm::vec2& size,
                    const glm::vec3& hero, const std::string& hint)
{
    ImFont* font = or_current(ui::fonts().button);
    std::vector<world_label*>& order = scratch.placed;
    // The old pointers are dropped before the resizes below can make them dangle.
    order.clear();
    scratch.townsfolk.resize(c.current_level.npcs.size());
    for (std::size_t i = 0; i < c.current_level.npcs.size(); ++i) {
        const level::npc& n = c.current_level.npcs[i];
        world_label& label = scratch.townsfolk[i];
        // The entries are kept from the last frame, perhaps from another level, so both fields are
        // reset before any continue. A stale shown would draw an old name, and a stale raise would
        // move the quest mark.
        label.shown = false;
        label.raise = 0;
        if (n.name.empty())
            continue;
        label.distance = ground_distance(hero, n.position);
        ImVec2 anchor;
        const glm::vec3 head(n.position.x, ground_at(c.terrain.get(), n.position) + head_height, n.position.z);
        if (label.distance > townsfolk_name_range || !on_screen(camera, head, size, anchor))
            continue;
        label.text.clear();
        // The hint is added only within this townsperson's own reach, and before measuring, so
        // that the hint and name are centred and kept clear as one piece.
        if (label.distance <= n.reach && !hint.empty()) {
            label.text += hint;
            label.text += "    ";
        }
        ui::append_outside_line(label.text, n.name, ui::name_characters);
        label.size = font->CalcTextSizeA(17, FLT_MAX, 0, label.text.c_str());
        label.anchor = ImVec2(anchor.x, anchor.y - 4.0f);
        label.shown = true;
        order.push_back(&label);
    }
    scratch.statues.resize(c.statue_labels.size());
    for (std::size_t i = 0; i < c.statue_labels.size(); ++i) {
        const statue_label& statue = c.statue_labels[i];
        world_label& label = scratch.statues[i];
        label.shown = false;
        label.raise = 0;
        label.distance = ground_distance(hero, statue.position);
        ImVec2 anchor;
        // A statue's position is projected as it stands, with no ground lookup or head height
        // added, unlike a townsperson's.
        if (label.distance > 70 || !on_screen(camera, statue.position, size, anchor))
            continue;
        const ImVec2 name = font->CalcTextSizeA(17, FLT_MAX, 0, statue.subtitle.c_str());
        const ImVec2 title = font->CalcTextSizeA(17, FLT_MAX, 0, statue.title.c_str());
        const float half = std::max(name.x, title.x) / 2.0f;
        label.size = ImVec2(2.0f * half, 2.0f * title.y + 2.0f);
        // The drop goes into the anchor and raise stays 0, so place_labels starts from a spot that
        // is already moved clear of the screen's top and the frames.
        anchor.y += statue_label_drop(c, anchor.x - half, anchor.x + half, anchor.y - label.size.y, anchor.y);
        label.anchor = anchor;
        label.shown = true;
        order.push_back(&label);
    }
    // Runs once for both kinds together, so that names and statue lines avoid each other, and only
    // after both lists have their final size.
    place_labels(c, order);
}

void draw_chest_hint(interface_frame_context& c, ImDrawList* list, const zorl::camera& camera, const glm::vec2& size,
                     const glm::vec3& hero, const std::string& hint)
{
    // With auto loot on, no hint is needed. Without a pad or keyboard hints the hint would be
    // empty and only the word "open" would show.
    if (c.record.auto_loot || !(c.keyboard_hints || c.gamepad_connected))
        return;
    const nearest_chest chest = c.chests.nearest_closed(hero);
    ImVec2 anchor;
    if (!chest.found || !on_screen(camera, chest.found->position() + glm::vec3(0, 1.2f, 0), size, anchor))
        return;
    std::string& text = scratch.text;
    text = hint;
    text += "  open";
    const ImVec2 extent = ImGui::CalcTextSize(text.c_str());
    list->AddText(ImVec2(anchor.x - extent.x / 2.0f, anchor.y - extent.y / 2.0f), IM_COL32(255, 226, 150, 240),
                  text.c_str());
}

// A player without an avatar entry, or with an empty one, counts as not hidden, so the label and
// bubble are still drawn at the listed position.
bool hidden_avatar(const interface_frame_context& c, std::uint32_t player_id)
{
    const auto found = c.avatars.avatars.find(player_id);
    return found != c.avatars.avatars.end() && found->second && found->second->hidden;
}

bool in_party(const net::client& client, std::uint32_t id)
{
    const auto& party = client.party();
    return std::any_of(party.begin(), party.end(), [&](const net::party_member& m) { return m.unit_id == id; });
}

// Labels and bubbles both take a player's place from here, which keeps a bubble over its speaker's
// label.
glm::vec3 listed_position(const net::player_entry& p) { return {p.shown_x, p.shown_y, p.shown_z}; }

void draw_player_labels(interface_frame_context& c, ImDrawList* list, const zorl::camera& camera, const glm::vec2& size,
                        const glm::vec3& hero, const std::string& own_guild)
{
    for (const net::player_entry& p : c.client.players()) {
        const glm::vec3 at = listed_position(p);
        if (hidden_avatar(c, p.id) || glm::distance(at, hero) > player_label_range)
            continue;
        ImVec2 anchor;
        if (!on_screen(camera, at + glm::vec3(0, head_height, 0), size, anchor))
            continue;
        // The player list carries no game-master mark for other players.
        draw_player_label(list, anchor, p.name, player_label_colour(false, in_party(c.client, p.id), p.side), false,
                          p.guild);
    }
    const std::string& own_name = c.client.own_character().name;
    ImVec2 anchor;
    // c.hero is used without a test because draw_world_overlays returns before this when there is
    // none. The hero's own label goes while the hero is dead or the character's name is empty.
    if (c.hero->is_alive() && !own_name.empty() && on_screen(camera, hero + glm::vec3(0, head_height, 0), size, anchor))
        draw_player_label(list, anchor, own_name, player_label_colour(true, false, ""), c.client.is_game_master(),
                          own_guild);
}

void draw_bubbles(interface_frame_context& c, ImDrawList* list, const zorl::camera& camera, const glm::vec2& size,
                  const glm::vec3& hero, const std::string& own_guild)
{
    const double now = c.host.time();
    // Done before the early return, so ended bubbles leave the map even when nobody who spoke is
    // on screen.
    erase_ended_bubbles(c.bubbles, now);
    if (c.bubbles.empty())
        return;
    for (const net::player_entry& p : c.client.players())
        if (!hidden_avatar(c, p.id))
            draw_speech_bubble(c.bubbles, camera, size, now, p.guild, list, p.name, listed_position(p));
    if (c.hero->is_alive())
        draw_speech_bubble(c.bubbles, camera, size, now, own_guild, list, c.client.own_character().name, hero);
}

void draw_portal_labels(interface_frame_context& c, ImDrawList* list, const zorl::camera& camera, const glm::vec2& size,
                        const glm::vec3& hero)
{
    // Cleared before the early return, so that corners from another frame are never stacked
    // against.
    scratch.portal_corners.clear();
    if (c.current_level.portals.empty())
        return;
    ImFont* font = or_current(ui::fonts().button);
    std::vector<std::string>& closed = scratch.closed_levels;
    c.client.level_access_into(closed);
    for (const level::portal& portal : c.current_level.portals) {
        const float d = ground_distance(hero, portal.position);
        if (d > portal_label_range)
            continue;
        ImVec2 anchor;
        const glm::vec3 top(portal.position.x, ground_at(c.terrain.get(), portal.position) + portal.height + 0.25f,
                            portal.position.z);
        if (!on_screen(camera, top, size, anchor))
            continue;
        std::string& text = scratch.text;
        if (!portal.label.empty())
            text = portal.label;
        else
            text = "to " + (portal.target_level.empty() ? std::string("nowhere") : portal.target_level);
        // An empty reason means the way is open. Any other text is added to the label, and turns
        // it red further down.
        const std::string reason =
            travel_block_reason(true, closed, static_cast<int>(c.client.level()), c.summaries, portal.target_level);
        if (!reason.empty())
            text += "  -- " + reason;
        const ImVec2 extent = font->CalcTextSizeA(17, FLT_MAX, 0, text.c_str());
        // The wanted corner centres the text on the anchor with its bottom edge there. Portals are
        // taken in the level's order, not by distance, so the earlier one keeps its place and
        // later ones move up.
        const ImVec2 corner = stack_portal_label(scratch.portal_corners,
                                                 ImVec2(anchor.x - extent.x / 2.0f, anchor.y - extent.y), extent.y);
        // The corner after stacking is stored, not the wanted one, so the next label avoids where
        // this one is really drawn.
        scratch.portal_corners.push_back(corner);
        // Fades only a little with distance: 255 at the portal, 220 at half the range and 185 at
        // its edge, so a label in range stays readable.
        const int a = static_cast<int>((1.0f - d / portal_label_range) * 70.0f) + 185;
        list->AddRectFilled(ImVec2(corner.x - 6, corner.y - 3),
                            ImVec2(corner.x + extent.x + 6, corner.y + extent.y + 3), IM_COL32(0, 0, 0, a / 2), 3.0f);
        // Mixes the portal's colour with 62% white so that dark colours can be read: a channel of
        // 0 becomes 158 and one of 0.5 becomes 206.
        const auto light = [](float channel) { return static_cast<int>((channel * 0.38f + 0.62f) * 255.0f); };
        const ImU32 colour = reason.empty()
            ? IM_COL32(light(portal.color.r), light(portal.color.g), light(portal.color.b), a)
            : IM_COL32(255, 90, 75, a);
        ui::draw_outlined_text(list, font, corner, colour, text.c_str(), 17, a / 255.0f);
        // The first test keeps a portal without a target from matching an empty travel_target. The
        // bar belongs to the level, not the portal, so two portals to the same level both show it.
        if (!portal.target_level.empty() && c.travel_target == portal.target_level && c.travel_share > 0) {
            const float y = corner.y + extent.y + 4;
            list->AddRectFilled(ImVec2(corner.x, y), ImVec2(corner.x + extent.x, y + 3), IM_COL32(255, 255, 255, 60));
            list->AddRectFilled(ImVec2(corner.x, y),
                                ImVec2(corner.x + extent.x * std::min(1.0f, c.travel_share), y + 3),
                                IM_COL32(255, 255, 255, 220));
        }
    }
}

} // namespace

// At 14 the scale is 1; it reaches its upper limit of 1.25 at 11.2 and nearer, and its lower limit
// of 0.6 from about 23.3 on. The early return keeps a distance of 0 out of the division.
float quest_mark_scale(float distance)
{
    if (distance < 1)
        return 1.25f;
    return std::clamp(14.0f / distance, 0.6f, 1.25f);
}

// Compares top left corners, not whole boxes: two labels clash when they are under 150 px apart
// sideways and under a text height plus 2 px in height. If eight moves do not clear it, the last
// corner is returned as it is.
ImVec2 stack_portal_label(const std::vector<ImVec2>& drawn, ImVec2 corner, float text_height)
{
    for (int moves = 0; moves < 8; ++moves) {
        const bool clash = std::any_of(drawn.begin(), drawn.end(), [&](const ImVec2& other) {
            return std::fabs(other.y - corner.y) < text_height + 2 && std::fabs(other.x - corner.x) < 150;
        });
        if (!clash)
            break;
        // One pixel more than the clash distance, so a single move clears a label at the same
        // height: with text 17 px high, a corner at 100 goes to 80, and 20 is no longer under 19.
        corner.y -= text_height + 3;
    }
    return corner;
}

// A bubble whose end equals now is already erased, so those left have time remaining when they are
// drawn with the same now.
void erase_ended_bubbles(std::map<std::string, speech_bubble>& bubbles, double now)
{
    std::erase_if(bubbles, [&](const auto& entry) { return entry.second.until <= now; });
}

void draw_speech_bubble(const std::map<std::string, speech_bubble>& bubbles, const zorl::camera& camera,
                        const glm::vec2& screen_size, double now, const std::string& speaker_guild, ImDrawList* list,
                        const std::string& speaker, const glm::vec3& position)
{
    const auto found = bubbles.find(speaker);
    ImVec2 anchor;
    if (found == bubbles.end() || !on_screen(camera, position + glm::vec3(0, head_height, 0), screen_size, anchor))
        return;
    const speech_bubble& bubble = found->second;
    // Opaque until the last 0.5 on the clock, then fading: with 0.25 left, a is 0.5. The fill,
    // border and text all scale with it.
    const float a = std::clamp(static_cast<float>((bubble.until - now) * 2.0), 0.0f, 1.0f);
    ImFont* font = ImGui::GetFont();
    const float font_size = ImGui::GetFontSize();
    // The wrap width of 240 must match the one passed to AddText below, or the text will break
    // differently from the box measured for it.
    const ImVec2 text = font->CalcTextSizeA(font_size, FLT_MAX, 240, bubble.text.c_str());
    const float raise = speaker_guild.empty() ? 0.0f : 0.85f * font_size + 1.0f;
    // Leaves room for the name under the bubble, and for the guild line when there is one. With a
    // 16 px font the bottom is 41 px above the head's point, or 55.6 px with a guild.
    const float bottom = anchor.y - (15.0f + font_size + 10.0f) - raise;
    // 9 px of padding on each side and 5 px above and below the text; the text's corner below uses
    // the same 9 and 5.
    const ImVec2 box_min(anchor.x - text.x / 2.0f - 9.0f, bottom - text.y - 10.0f);
    const ImVec2 box_max(anchor.x + text.x / 2.0f + 9.0f, bottom);
    const ImU32 fill = IM_COL32(20, 15, 12, static_cast<int>(0.86f * a * 255.0f));
    list->AddRectFilled(box_min, box_max, fill, 8.0f);
    list->AddRect(box_min, box_max, IM_COL32(214, 178, 98, static_cast<int>(0.7f * a * 255.0f)), 8.0f);
    list->AddTriangleFilled(ImVec2(anchor.x - 6.0f, bottom), ImVec2(anchor.x + 6.0f, bottom),
                            ImVec2(anchor.x, bottom + 7.0f), fill);
    list->AddText(font, font_size, ImVec2(box_min.x + 9.0f, box_min.y + 5.0f),
                  IM_COL32(244, 232, 208, static_cast<int>(a * 255.0f)), bubble.text.c_str(), nullptr, 240.0f);
}

void draw_world_overlays(interface_frame_context& c)
{
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const glm::vec2 size = c.host.window_size();
    // Drawn before the tests for hero, scene and camera, because it needs none of them and so
    // still shows while they are missing.
    draw_centre_banner(c, list, size);
    if (!c.hero || !c.scene)
        return;
    // The shared pointer is held to the end of the function, so the camera passed on by reference
    // lives through every call below.
    const std::shared_ptr<zorl::camera> camera = c.scene->camera();
    if (!camera)
        return;
    const glm::vec3 hero = c.hero->position();
    const std::string hint = interact_hint(c);
    lay_out_labels(c, *camera, size, hero, hint);
    draw_quest_marks(c, list, *camera, size, hero);
    draw_townsfolk_names(c, list);
    draw_statue_labels(c, list);
    net::warchief_state& leaders = scratch.leaders;
    c.client.warchiefs_into(leaders);
    draw_election_banner(list, size.x, leaders);
    draw_warchief_line(list, leaders, c.client.own_character().side);
    draw_chest_hint(c, list, *camera, size, hero, hint);
    c.client.guild_into(scratch.own_guild);
    // A reference into scratch, valid for the calls below because none of them fills own_guild
    // again.
    const std::string& own_guild = scratch.own_guild.name;
    draw_player_labels(c, list, *camera, size, hero, own_guild);
    draw_bubbles(c, list, *camera, size, hero, own_guild);
    draw_portal_labels(c, list, *camera, size, hero);
}

} // namespace vessarine
