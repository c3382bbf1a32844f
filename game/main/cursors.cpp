/*
 * Turns picture files into GLFW cursors and shows one of them on the window. The constructor makes
 * all four through load_cursor, and a picture that fails leaves a null pointer instead of stopping
 * start-up. After that, use picks by kind and calls GLFW only when the kind changes.
 */
#include "game/main/cursors.h"

#include "engine/console.h"
#include "engine/files.h"
#include "engine/gpu/image_file.h"
#include "game/main/ui/ui_picture.h"

#include <GLFW/glfw3.h>

#include <cstdint>

namespace vessarine {

GLFWcursor* cursors::load_cursor(const std::string& path, int hot_x, int hot_y)
{
    const std::optional<std::string> bytes = zorl::files::read(path);
    zorl::decoded_image picture;
    if (bytes)
        picture = zorl::decode_image(bytes->data(), bytes->size(), 4);
    // The hot spot must lie on the picture: the X server refuses a cursor whose hot
    // spot is outside it (BadMatch).
    if (!picture.pixels || hot_x < 0 || hot_y < 0 || hot_x >= picture.width || hot_y >= picture.height) {
        zorl::console_line(zorl::console_colour::red, {"cursors: could not load", path});
        return nullptr;
    }
    ui::icon_pixels fitted = ui::fit_icon(picture.pixels.get(), picture.width, picture.height, max_cursor_side);
    const GLFWimage image{fitted.width, fitted.height, fitted.rgba.data()};
    // The hot spot shrinks with the picture: at 128 pixels wide fitted to 64, x = 2 becomes 2 * 64
    // / 128 = 1. Rounding down keeps it inside the fitted picture, and the 64-bit product cannot
    // overflow.
    GLFWcursor* cursor = glfwCreateCursor(&image, int(std::int64_t(hot_x) * fitted.width / picture.width),
                                          int(std::int64_t(hot_y) * fitted.height / picture.height));
    if (!cursor)
        zorl::console_line(zorl::console_colour::red, {"cursors: the window system would not take", path});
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
        if (cursor)
            glfwDestroyCursor(cursor);
}

bool cursors::any() const { return normal_ || attack_ || question_ || cannot_use_; }

void cursors::use(int kind)
{
    // current_ starts at 0, which is also the normal kind, so has_current_ is needed to let a
    // first use(0) through.
    if (!window_ || (has_current_ && kind == current_))
        return;
    GLFWcursor* chosen = normal_;
    switch (static_cast<cursor_kind>(kind)) {
    case cursor_kind::attack:
        chosen = attack_ ? attack_ : normal_;
        break;
    case cursor_kind::question:
        chosen = question_ ? question_ : normal_;
        break;
    case cursor_kind::cannot_use:
        chosen = cannot_use_ ? cannot_use_ : normal_;
        break;
    default:
        break; // kind 0 and every unknown value
    }
    glfwSetCursor(window_, chosen);
    shown_ = chosen;
    ++changes_;
    // The kind asked for is remembered, not the cursor chosen, so going between two kinds that
    // both fall back to normal still counts as a change.
    current_ = kind;
    has_current_ = true;
}

} // namespace vessarine
