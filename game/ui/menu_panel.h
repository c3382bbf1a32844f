// vessarine::menu_panel: the in-game "Menu" window (Resume, Options, Disconnect,
// Exit) and its "Options" pages: draw distances, window mode, frame cap, vsync,
// bloom, volumes, opening chests by walking onto them, key bindings and, while a
// controller is connected, the controller's layout. The panel edits the settings
// record in place and raises requests that the per-frame interface takes in the
// same frame: apply the settings (every frame a control changes them), save them
// (once the change is complete: a slider is saved when it is let go, not on every
// frame of the drag), disconnect, exit, show the release notes again. While a key
// binding waits for its key, the key handler hands keys to capture_key.
// One instance owned by play; main thread only.
#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zorl {
class renderer_3d;
class window_glfw;
} // namespace zorl

namespace vessarine {

struct settings;

// The "frames a second" entries for a monitor of refresh_rate Hz and the record's
// max_fps: the caps 30, 60, 75, 90, 100, 120, 144, 165, 240, 360 not above the
// refresh rate, the refresh rate itself and a positive max_fps when they are not
// among them, sorted, then 0 (unlimited) last. Fills out, which keeps its room.
void frame_cap_entries(std::int32_t refresh_rate, std::int32_t max_fps, std::vector<std::int32_t>& out);

class menu_panel {
public:
    enum request : std::int32_t { no_action = 0, disconnect = 1, exit = 2, show_notes = 3 };

    // Closing also closes the options.
    void set_open(bool open);
    void toggle();
    bool is_open() const { return menu_open_; }
    bool options_open() const { return options_open_; }
    // Opens the options with the page of that label in front.
    void open_options_at(const std::string& page_label);
    void set_controller_connected(bool connected) { controller_connected_ = connected; }
    // Hz; 0 or less is taken as 60.
    void set_refresh_rate(std::int32_t hz) { refresh_rate_ = hz > 0 ? hz : 60; }

    // Every frame; nothing while the menu is closed.
    void draw(glm::vec2 display_size, settings& record);

    // Each hands out its request and resets it.
    std::int32_t take_action();
    // The record changed since the last take: apply it now.
    bool take_settings_changed();
    // A change is complete (no control that made it is still held): save now.
    bool take_save_due();

    // The Keys page waits for a key (the menu and the options open).
    bool is_capturing_key() const { return menu_open_ && options_open_ && capturing_ >= 0; }
    // The key handler's key (a GLFW key code) while is_capturing_key: Escape ends the
    // waiting; a key the game keeps leaves the row waiting with a message.
    void capture_key(int key, settings& record);
    std::int32_t capturing_row() const { return capturing_; }
    const std::string& key_message() const { return key_message_; }

private:
    void draw_menu();
    void draw_options(settings& record);
    bool draw_graphics(settings& record, float control_width);
    bool draw_sound(settings& record, float control_width);
    void draw_gameplay(settings& record);
    bool draw_keys(settings& record);
    void draw_controller();
    void changed();

    bool menu_open_ = false;
    bool options_open_ = false;
    std::int32_t action_ = no_action;
    bool settings_changed_ = false;
    std::int32_t capturing_ = -1; // the key-binding row waiting for a key
    std::string key_message_;
    std::int32_t refresh_rate_ = 60; // Hz
    bool controller_connected_ = false;
    std::string tab_to_select_; // used once
    bool save_pending_ = false;
    bool control_held_ = false; // a control that edits the record is held this frame
    float page_height_ = 0;     // pixels: the options page shown last frame, whole; 0 before
    float page_shown_ = 0;      // pixels of it in view
    float page_room_ = 400;     // pixels a page may take, from last frame's window
    float drawn_height_ = 0;    // pixels: the window as last drawn
    std::vector<std::int32_t> caps_;
};

// What the per-frame interface does with the panel's settings requests after its
// draw: a changed record is applied to the renderer and the window (draw distances,
// bloom, shadow map; caps and vsync; the window mode when it differs); a complete
// change is saved to settings_path, a failed save leaving one red console line
// ("vessarine-vevoze: could not save settings:" and the reason) while the changed
// settings stay in effect. Empty engine pointers are skipped.
void honour_settings_requests(menu_panel& menu, const std::shared_ptr<zorl::window_glfw>& window,
                              const std::shared_ptr<zorl::renderer_3d>& renderer, const settings& record,
                              const std::string& settings_path);

} // namespace vessarine
