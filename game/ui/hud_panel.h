// The heads-up display a player looks at all the time: the player frame with its
// health and mana, the target frame, the cast bar, the action bar with its slots,
// cooldowns and key labels, the experience meter, the crosshair of an aimed ground
// spell, the strip of status effects and the nameplates over units.
//
// The HUD draws in two layers: draw_2d paints every picture in one pass of the UI
// renderer, then the readouts, the strip and the slot labels lay small borderless
// interface windows (or the foreground draw list) exactly over those pictures. The
// per-frame interface refreshes the record with the setters every frame, then calls
// the draws in this order: draw_2d, draw_health_readout, draw_effects (then
// take_take_off), draw_level_readout, draw_target_readout, draw_slot_labels.
//
// One hud_panel is owned by play for the whole run. Main thread only, inside a frame.
// Texts from outside (unit names, effect labels) are drawn as they are, never as a
// format or an interface id.
#pragma once

#include "game/ui/status_strip.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zorl {
class camera;
class renderer_2d;
} // namespace zorl

namespace vessarine {

class bag;
class icon_cache;
class player;
class unit;
class world_units;

// What is printed over one shown slot of the action bar.
struct hud_slot_label {
    glm::vec2 name_anchor{0, 0}; // the slot's horizontal centre, 16 px above its top
    std::string name;
    bool usable = true;
    glm::vec2 slot_corner{0, 0}; // the slot's top-left corner
    std::string key_label;
};

// A nameplate's scale at d metres from the camera: 1 nearer than 1 m, else 28 / d held
// to 0.45..1.
float nameplate_scale(float camera_distance);
// Whether a unit's plate is drawn at these distances (metres): monsters up to the
// monster range from the camera; others up to the other range from the camera and,
// unless they are the target, no more than 60 m from the player.
bool nameplate_in_range(bool is_monster, bool is_target, float camera_distance, float player_distance,
                        float monster_range, float other_range);

class hud_panel {
public:
    explicit hud_panel(std::shared_ptr<zorl::renderer_2d> ui_renderer);

    // Setters, every frame before the draws.
    void set_draw_ranges(float monster, float other);
    // Copies the entries (the first eight are the ids of the shown page).
    void set_bar(const std::vector<std::string>& entries, icon_cache* icons);
    // Copies the labels into the kept list, whose strings keep their storage.
    void set_key_labels(const std::vector<std::string>& labels);
    void set_bag(const vessarine::bag* b) { bag = b; }
    void set_drink_cooldown(float share); // held to 0..1
    void set_level(std::int32_t level, std::int64_t experience, std::int64_t experience_needed);
    void set_name(const std::string& own_name);
    void set_portrait(std::uint64_t texture_name) { portrait = texture_name; }
    void set_honour_protected(bool on) { pity = on; }
    // Moves the blessing the player double-clicked this frame out ("" when none).
    std::string take_take_off();

    // The 2D pass (begin, nameplates when the camera exists, player frame, target
    // frame, cast bar, action bar, experience meter, crosshair when aiming_slot >= 0,
    // end). target may be null.
    void draw_2d(const glm::vec2& screen_size, const player& hero, const world_units& units,
                 const std::shared_ptr<zorl::camera>& camera, const unit* target, std::int32_t aiming_slot);
    // A glossy meter: fraction held to 0..1; the bright edge only below 1.
    void draw_meter(const glm::vec2& position, const glm::vec2& size, const glm::vec4& colour, float fraction);
    void draw_player_frame(const player& hero);
    // Clears the target readout values, then draws the frame and refills them.
    void draw_target_frame(const glm::vec2& screen_size, const player& hero, const unit* target);
    void draw_cast_bar(const glm::vec2& screen_size, const player& hero);
    // Rebuilds the eight slot labels and paints the bar.
    void draw_action_bar(const glm::vec2& screen_size, const player& hero, std::int32_t aiming_slot);
    void draw_experience_bar(const glm::vec2& screen_size);
    void draw_nameplates(const glm::vec2& screen_size, const world_units& units,
                         const std::shared_ptr<zorl::camera>& camera, const unit* target, const player& hero);

    // Interface windows and draw lists, after the 2D pass.
    void draw_health_readout(const player& hero);
    void draw_effects(const unit& hero, icon_cache* icons);
    void draw_level_readout(const glm::vec2& screen_size);
    void draw_target_readout();
    void draw_slot_labels();

    // The record, as the readouts and the bar read it.
    std::shared_ptr<zorl::renderer_2d> renderer;
    float monster_range = 140; // metres from the camera
    float other_range = 160;   // metres from the camera
    std::vector<std::string> bar_entries = std::vector<std::string>(32);
    float drink_cooldown = 0;   // share 0..1 still to run
    std::uint64_t portrait = 0; // GL texture name, 0 = none
    std::string name;           // empty: the player unit's own name
    std::string take_off_request;
    icon_cache* icons = nullptr;
    const vessarine::bag* bag = nullptr;
    bool pity = false;
    std::vector<std::string> key_labels;
    std::vector<hud_slot_label> slot_labels;
    std::int32_t level = 1;
    std::string target_name;
    std::int32_t target_level = 0; // 0 = none given
    float target_health = 0;
    float target_max_health = 0;
    std::int32_t target_band = 2;
    bool target_boss = false;
    glm::vec2 target_frame_position{0, 0};
    glm::vec2 target_frame_size{0, 0};
    std::int64_t experience = 0;
    std::int64_t experience_needed = 0; // 0 hides the experience meter and level readout

private:
    void draw_effect_icon(const unit& hero, std::size_t index, float x, bool take_off_allowed, icon_cache* icons);
    void draw_effect_overflow(const unit& hero, const strip_piece& box, icon_cache* icons);

    strip_layout strip_; // kept, so a frame allocates nothing once warm
    std::string name_lines_[2];
};

} // namespace vessarine
