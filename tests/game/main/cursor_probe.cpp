// A stand-in for the client's cursor set, run as a separate process by the cursor
// tests on an X server of their own (on the shared screen, moving the pointer would
// move it under the other tests' windows): it opens a window, makes the cursor set
// from ./assets as start-up does, and shows each of the four kinds in turn with the
// pointer over the window. For each it prints the cursor the X server shows, one line
// "<kind>: <width> x <height>, hot spot <x>, <y>".
#include "game/main/cursors.h"

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main()
{
    if (!glfwInit())
        return 1;
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    GLFWwindow* window = glfwCreateWindow(200, 200, "cursor probe", nullptr, nullptr);
    Display* display = glfwGetX11Display();
    int event_base = 0, error_base = 0, major = 5, minor = 0;
    if (!window || !XFixesQueryExtension(display, &event_base, &error_base) ||
        !XFixesQueryVersion(display, &major, &minor))
        return 1;
    {
        vessarine::cursors set(window, "assets");
        XWarpPointer(display, None, glfwGetX11Window(window), 0, 0, 0, 0, 100, 100);
        for (int kind = 0; kind < 4; ++kind) {
            set.use(kind);
            XSync(display, False);
            if (XFixesCursorImage* shown = XFixesGetCursorImage(display)) {
                std::printf("%d: %d x %d, hot spot %d, %d\n", kind, shown->width, shown->height, shown->xhot,
                            shown->yhot);
                XFree(shown);
            }
        }
        std::fflush(stdout);
    }
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
