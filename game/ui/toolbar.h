// The toolbar: a row of square picture buttons in the lower right corner (return to
// town, sit, run on, skills and stats, bag, letters, map, store, game master for game
// masters only, options). A press does not act: it records one pending action that
// the per-frame interface takes right after the draw (take_action) and carries out.
// The log window places itself on top of the toolbar from the rectangle the last
// draw left (window_position, window_size).
//
// One toolbar owned by play for the whole run; main thread only, inside the frame.
#pragma once

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace zorl {
class texture;
}

namespace vessarine {

enum toolbar_action : std::uint32_t {
    toolbar_none = 0,
    toolbar_town = 1,
    toolbar_rest = 2,
    toolbar_run_on = 3,
    toolbar_skills = 4,
    toolbar_letters = 5,
    toolbar_bag = 6,
    toolbar_map = 7,
    toolbar_game_master = 8,
    toolbar_store = 9,
    toolbar_options = 10,
};

// What the toolbar shows, built by the per-frame interface every frame.
struct toolbar_view {
    float return_progress = -1; // -1 while no return to town is under way, else 0..1
    bool resting = false;
    bool run_on = false;
    // Key hints of: return to town, sit, run on, skills and stats, bag, map, game
    // master, options; empty for none.
    std::array<std::string, 8> hints;
    bool game_master = false;
    bool points_waiting = false;
    bool unread_letters = false;
};

class toolbar {
public:
    static constexpr float button_side = 38; // pixels
    // Nine buttons, and the game master's window button for a game master.
    static int button_count(bool game_master) { return game_master ? 10 : 9; }

    // Icons come from <assets folder>/ui/fantasy-rpg-toolbar-icons/png-64/toolbar/;
    // with an empty folder every button shows its dark square.
    explicit toolbar(std::string assets_folder = "");
    ~toolbar();

    void draw(const glm::vec2& screen_size, const toolbar_view& view);
    // The pending action, which becomes toolbar_none.
    std::uint32_t take_action();
    glm::vec2 window_position() const { return position_; }
    // (0, 0) unless the toolbar was drawn earlier in the current frame.
    glm::vec2 window_size() const;
    std::shared_ptr<zorl::texture> icon(std::string_view file_name);
    // One button at the cursor; gauge -1 for none. True on the frame it was pressed.
    bool draw_button(const char* id, std::string_view icon_file, const std::string& tooltip, bool active, bool alert,
                     float gauge);

private:
    std::uint32_t pending_ = toolbar_none;
    glm::vec2 position_{0, 0};
    glm::vec2 size_{0, 0};
    std::int32_t frame_ = -1; // the interface's frame count when position and size were taken
    std::string assets_folder_;
    std::map<std::string, std::shared_ptr<zorl::texture>, std::less<>> icons_;
    std::string tooltip_; // reused for every button's tooltip text
};

} // namespace vessarine
