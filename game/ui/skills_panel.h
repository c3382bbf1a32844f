// The "skills and stats" window: the hero's sheet, the school ladders and attributes
// where levelling's points are spent, the mentor's resets, and the editor of the
// 32-slot action bar. It never talks to the server: what the player asks for is kept
// as requests that the per-frame interface takes once per frame (take_requests) and
// sends.
//
// The bar-slot drag source and drop target are shared with the HUD action bar
// (hud_bar_controls.h), so a slot can be dragged between this window and the HUD bar;
// both use this panel's one drag state. Drag payloads: "skill" (the id with its
// terminating zero), "bar_slot" (the slot index as 8 bytes), "bag_slot" (72 bytes:
// the bag slot index as 8 bytes, then the item id in 64 zero-terminated bytes).
//
// Calling order in a frame: draw, the HUD bar controls (which end with
// end_bar_drag), take_requests. One instance owned by play; main thread only.
#pragma once

#include "game/ui/character_sheet.h"
#include "game/world/skill_bar.h"

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>
#include <optional>
#include <string>

namespace vessarine {

class icon_cache;
struct skill;

class skills_panel {
public:
    struct requests {
        bool add_stat = false;
        std::uint8_t stat = 0; // 0 health, 1 strength, 2 dexterity, 3 intelligence
        bool learn = false;
        std::string school;
        bool bar_changed = false;
        skill_bar bar;
        bool reset_stats = false;
        bool reset_skills = false;
    };

    void set_open(bool on) { open = on; }
    void toggle() { open = !open; }
    bool is_open() const { return open; }
    bool is_bar_locked() const { return bar_locked; }
    void set_bar_locked(bool on) { bar_locked = on; }
    // Controller page names ("I".."IV") instead of "F1".."F4" for the bar editor.
    void set_gamepad_connected(bool on) { gamepad_connected_ = on; }

    // Every frame; returns at once while closed.
    void draw(const glm::vec2& display_size, const character_sheet& sheet, icon_cache* icons);
    // Right after a bar slot's item was drawn, by this window and by the HUD bar.
    void drag_bar_slot(const character_sheet& sheet, int slot, icon_cache* icons);
    void drop_on_bar_slot(const character_sheet& sheet, int slot);
    // Once per frame after every bar was drawn: a bar-slot drag that ended on no slot
    // takes its slot off the bar.
    void end_bar_drag(const character_sheet& sheet);
    // Right-click on a bar slot: empties it when it holds something.
    void empty_bar_slot(const character_sheet& sheet, int slot);
    requests take_requests();
    // The same into a record the caller keeps: its bar's storage is reused, so taking
    // the requests every frame allocates nothing. out.bar holds a bar only while
    // out.bar_changed is set.
    void take_requests(requests& out);

    // The bar as the player last edited it: the local edit while the server has not
    // answered it, else the sheet's (server's) bar. Both bars draw from this.
    const skill_bar& shown_bar(const character_sheet& sheet);

    // Where this frame's window drew the bar editor's slots and the skill cells (screen
    // pixels, top-left corners of 44 px squares), for whoever points at them (hints,
    // tests). False when it drew no such thing.
    bool editor_slot_corner(int slot, glm::vec2& out) const;
    bool skill_cell_corner(const std::string& skill_id, glm::vec2& out) const;

    bool open = false;
    bool bar_locked = true; // the HUD bar takes things but gives none up
    std::int32_t drag_source_slot = -1;
    bool add_stat = false;
    std::uint8_t stat = 0;
    bool learn = false;
    std::string school;
    bool bar_changed = false;
    skill_bar new_bar;
    bool reset_stats = false;
    bool reset_skills = false;

private:
    // Starts an edit: new_bar becomes the shown bar, and stays shown until the
    // server's bar changes.
    skill_bar& edit_bar(const character_sheet& sheet);
    void draw_skills_page(const character_sheet& sheet, icon_cache* icons);
    void draw_bar_editor(const character_sheet& sheet, icon_cache* icons);
    void draw_stats_page(const character_sheet& sheet);
    void draw_skill_cell(const skill& s, bool learned, bool next, int level, icon_cache* icons);

    // A bar-slot payload was delivered to a slot during the drag that is under way.
    bool drag_taken_ = false;
    bool gamepad_connected_ = false;
    // The local edit and the server's bar it was made against.
    std::optional<skill_bar> pending_;
    skill_bar pending_base_;
    std::array<glm::vec2, skill_bar::slot_count> editor_slots_{};
    std::array<bool, skill_bar::slot_count> editor_slot_drawn_{};
    std::vector<std::pair<const skill*, glm::vec2>> cells_; // kept: cleared every frame
};

} // namespace vessarine
