// vessarine::loading_screen: the frame shown while a level is entered. The game loop
// does not run then, so the screen draws a complete frame by itself whenever it is
// told of progress (the level's picture in a wide band between two black bars, the
// title logo above, the level's name, the current step, a progress bar with its
// percentage below) and swaps the window's buffers itself.
//
// play makes one at start-up and keeps it for the whole run; entering a level picks
// its picture and draws its steps, and the level scene's progress reports draw the
// rest. Main thread only (GL and ImGui).
#pragma once

#include "game/main/ui/ui_picture.h"

#include <glm/vec3.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>

struct ImDrawList;

namespace zorl {
class imgui_layer;
class window_glfw;
} // namespace zorl

namespace vessarine {

// Height of each black bar in window units: the band between them is 2.39 : 1 when
// the window allows, and each bar is at least an eighth of the height.
float loading_bar_height(float width, float height);
// The fraction as a whole percentage: 0 below 0 (and for a value that is not a
// number), 100 above 1, else rounded with halves away from zero.
int loading_percentage(float fraction);
// The step as shown: "..." follows a message ending in a letter while the fraction is below 1.
std::string loading_message_text(std::string_view message, float fraction);
// The message up to its first decimal digit (all of it without one): counted steps
// of one kind share it.
std::string_view loading_message_stem(std::string_view message);
// Whether a draw is skipped: the same stem as the last drawn one, not forced, and
// less than 1/30 s (window seconds) since the last draw.
bool loading_draw_throttled(std::string_view stem, std::string_view last_stem, bool force, double now,
                            double last_draw_time);

// What one loading frame shows; the texts are drawn as given (never as formats).
struct loading_frame {
    float width = 0; // window units
    float height = 0;
    const ui::picture* picture = nullptr; // none: the band in the background colour
    glm::vec3 background_colour{0.05f, 0.05f, 0.07f};
    std::string name;
    std::string message;
    float fraction = 0;
};
// Paints the frame onto the draw list (the background list inside a frame).
void draw_loading_frame(ImDrawList* draw_list, const loading_frame& frame);

class loading_screen {
public:
    // picture_folder is the folder of the level pictures (the asset root followed by
    // "/loading-screens").
    loading_screen(std::shared_ptr<zorl::window_glfw> window, std::shared_ptr<zorl::imgui_layer> imgui,
                   std::string picture_folder);

    void set_background_colour(glm::vec3 colour) { background_colour = colour; }
    // The next draw at a fraction of 0.5 or more saves the screen there as a PNG,
    // once; an empty path cancels.
    void set_screenshot_path(std::string path) { screenshot_path = std::move(path); }

    // <folder>/<name>.png, else .jpg, looked up once per name; null when the name is
    // not a valid level name, there is no such file, or it did not load.
    const ui::picture* find_picture(const std::string& level_name);
    // The level's picture, else the picture of "dorazid", else none.
    void choose_picture(const std::string& level_name);

    // Draws and shows one frame, unless throttled (see loading_draw_throttled) or the
    // game's own ImGui frame is open. name is the level's title.
    void draw(const std::string& name, const std::string& message, bool force, float fraction);

    std::shared_ptr<zorl::window_glfw> window;
    std::shared_ptr<zorl::imgui_layer> imgui;
    glm::vec3 background_colour{0.05f, 0.05f, 0.07f};
    std::string picture_folder;
    std::map<std::string, ui::picture> pictures;  // by level name, failed ones included
    const ui::picture* current_picture = nullptr; // into pictures
    double last_draw_time = 0;                    // window seconds of the last complete draw
    std::string screenshot_path;
    std::string last_stem;

private:
    void save_screenshot(int width, int height);
};

} // namespace vessarine
