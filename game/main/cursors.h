// The game window's four mouse cursors, made from small pictures: the normal
// pointer, attack, question and cannot-use. ImGui is told not to change the
// cursor, so this set alone decides it.
//
// One instance, owned by start-up; main thread only. It must go before the
// window (GLFW owns the cursors and is terminated with the window).
#pragma once

#include <string>

struct GLFWwindow;
struct GLFWcursor;

namespace vessarine {

// Cursors are handed to the window system at most this large (pixels on the longer
// side): making one of 2100 x 2100 took 7.5 s, and no pointer needs more.
inline constexpr int max_cursor_side = 64;

enum class cursor_kind : int { normal = 0, attack = 1, question = 2, cannot_use = 3 };

class cursors {
public:
    // Loads the four pictures from <assets>/ui/magic-cursors-pack/24x24px/, hot spot
    // (2, 2). Selects none: the window keeps the system pointer until the first use.
    cursors(GLFWwindow* window, const std::string& assets_folder);
    ~cursors();
    cursors(const cursors&) = delete;
    cursors& operator=(const cursors&) = delete;

    // A GLFW cursor from an image file, or null (with a red console line). A picture
    // larger than max_cursor_side on its longer side is scaled down to it, and its hot
    // spot with it.
    static GLFWcursor* load_cursor(const std::string& path, int hot_x, int hot_y);

    // Shows the cursor of that kind (a kind without a picture shows the normal
    // pointer; without that, the system pointer). Repeating the current kind does
    // nothing, so it may be called every frame.
    void use(int kind);
    void use(cursor_kind kind) { use(static_cast<int>(kind)); }

    // True when at least one of the four cursors was made.
    bool any() const;

    // What the set last gave the window (null: the system pointer) and how many
    // times it has done so.
    GLFWcursor* shown() const { return shown_; }
    int changes() const { return changes_; }

private:
    GLFWwindow* window_ = nullptr;
    GLFWcursor* normal_ = nullptr;
    GLFWcursor* attack_ = nullptr;
    GLFWcursor* question_ = nullptr;
    GLFWcursor* cannot_use_ = nullptr;
    int current_ = 0;
    bool has_current_ = false;
    GLFWcursor* shown_ = nullptr;
    int changes_ = 0;
};

} // namespace vessarine
