#include "game/main/cursors.h"

#include "engine/console.h"
#include "engine/files.h"

#include <GLFW/glfw3.h>
#include <stb_image.h>

#include <climits>

namespace vessarine {

GLFWcursor* cursors::load_cursor(const std::string& path, int hot_x, int hot_y)
{
    const std::optional<std::string> bytes = zorl::files::read(path);
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = nullptr;
    if (bytes && bytes->size() <= static_cast<std::size_t>(INT_MAX))
        pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()), static_cast<int>(bytes->size()),
                                       &w, &h, &channels, 4);
    if (!pixels) {
        zorl::console_line(zorl::console_colour::red, {"cursors: could not load", path});
        return nullptr;
    }
    const GLFWimage image{w, h, pixels};
    GLFWcursor* cursor = glfwCreateCursor(&image, hot_x, hot_y);
    stbi_image_free(pixels);
    if (!cursor) zorl::console_line(zorl::console_colour::red, {"cursors: the window system would not take", path});
    return cursor;
}

cursors::cursors(GLFWwindow* window, const std::string& assets_folder) : window_(window)
{
    const std::string folder = assets_folder + "/" + "ui/magic-cursors-pack/24x24px" + "/";
    normal_ = load_cursor(folder + "Cursor Default.png", 2, 2);
    attack_ = load_cursor(folder + "Cursor Attack Red.png", 2, 2);
    question_ = load_cursor(folder + "Cursor Question Green.png", 2, 2);
    cannot_use_ = load_cursor(folder + "Cursor Cannot Use.png", 2, 2);
}

cursors::~cursors()
{
    for (GLFWcursor* cursor : {normal_, attack_, question_, cannot_use_})
        if (cursor) glfwDestroyCursor(cursor);
}

bool cursors::any() const { return normal_ || attack_ || question_ || cannot_use_; }

void cursors::use(int kind)
{
    if (!window_ || (has_current_ && kind == current_)) return;
    GLFWcursor* chosen = normal_;
    switch (static_cast<cursor_kind>(kind)) {
    case cursor_kind::attack: chosen = attack_ ? attack_ : normal_; break;
    case cursor_kind::question: chosen = question_ ? question_ : normal_; break;
    case cursor_kind::cannot_use: chosen = cannot_use_ ? cannot_use_ : normal_; break;
    default: break; // kind 0 and every unknown value
    }
    glfwSetCursor(window_, chosen);
    shown_ = chosen;
    ++changes_;
    current_ = kind;
    has_current_ = true;
}

} // namespace vessarine
