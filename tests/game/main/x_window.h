// The client's window as another X client sees it: found by its title on the display
// of DISPLAY, its size, and the window manager's request to close it
// (WM_DELETE_WINDOW), which the tests send as a window manager would. There is no
// window manager on the test screens.
#pragma once

#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <optional>
#include <string>

namespace vessarine::test {

struct x_window_found {
    unsigned long id = 0;
    int width = 0, height = 0;
};

class x_display {
public:
    x_display() : display_(XOpenDisplay(nullptr)) {}
    // That display (":N"), whatever DISPLAY says.
    explicit x_display(const std::string& name) : display_(XOpenDisplay(name.c_str())) {}
    ~x_display()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    x_display(const x_display&) = delete;
    x_display& operator=(const x_display&) = delete;

    bool open() const { return display_ != nullptr; }

    // The window below the root whose name is exactly `title`: of those, the first,
    // depth first, that this process made (by its _NET_WM_PID, which GLFW sets), else
    // the first. Tests that run side by side on one display each show a window of the
    // same title, and each must find its own.
    std::optional<x_window_found> find(const std::string& title)
    {
        std::optional<x_window_found> first;
        std::optional<x_window_found> own = find_below(DefaultRootWindow(display_), title, first);
        return own ? own : first;
    }

    // WM_PROTOCOLS with WM_DELETE_WINDOW, as a window manager sends when the player
    // closes the window.
    bool ask_to_close(unsigned long window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        const bool sent = XSendEvent(display_, window, False, NoEventMask, &event) != 0;
        XFlush(display_);
        return sent;
    }

    // Gives the window the keyboard focus, as a window manager would when the player
    // clicks it (the interface reads the pointer only while its window has the focus).
    void focus(unsigned long window)
    {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable)
            return; // not shown yet: the server would refuse
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        XFlush(display_);
    }

    // Puts the window above every other, so that the pointer's moves over it are its
    // own and not those of a window of another test at the same place.
    void raise(unsigned long window)
    {
        XRaiseWindow(display_, window);
        XFlush(display_);
    }

    bool has_focus(unsigned long window)
    {
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(display_, &focused, &revert);
        return focused == window;
    }

    // The pointer moved to (x, y) in the window: warped there (GLFW asks the server
    // where it is), and the motion reported as the X server would.
    void move_to(unsigned long window, int x, int y)
    {
        XWarpPointer(display_, None, window, 0, 0, 0, 0, x, y);
        motion(window, x, y);
    }

    // The pointer's motion to (x, y) in the window as the X server reports it, sent to
    // that window alone; the pointer itself stays where it is, over whichever window.
    void motion(unsigned long window, int x, int y)
    {
        XEvent event{};
        event.xmotion.type = MotionNotify;
        event.xmotion.display = display_;
        event.xmotion.window = window;
        event.xmotion.root = DefaultRootWindow(display_);
        event.xmotion.x = x;
        event.xmotion.y = y;
        event.xmotion.same_screen = True;
        XSendEvent(display_, window, False, PointerMotionMask, &event);
        XFlush(display_);
    }

    // The pointer moved by (dx, dy) from wherever it is, as a mouse moves it: the X
    // server reports the motion as it does a mouse's. While the client hides its
    // cursor (the camera turning), it brings the pointer back to its window's middle
    // after each frame and takes every such move in full, however many come in a
    // frame, so that a run of small moves adds up exactly.
    void nudge_pointer(int dx, int dy)
    {
        XWarpPointer(display_, None, None, 0, 0, 0, 0, dx, dy);
        XFlush(display_);
    }

    // A press or a release of the pointer's button (1 the left one) at (x, y).
    void button(unsigned long window, int x, int y, bool press, unsigned button_number = 1)
    {
        XEvent event{};
        event.xbutton.type = press ? ButtonPress : ButtonRelease;
        event.xbutton.display = display_;
        event.xbutton.window = window;
        event.xbutton.root = DefaultRootWindow(display_);
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.button = button_number;
        event.xbutton.same_screen = True;
        XSendEvent(display_, window, False, press ? ButtonPressMask : ButtonReleaseMask, &event);
        XFlush(display_);
    }

    // A key going down or up; `shift` adds the modifier, so letters come out capital.
    void key(unsigned long window, KeySym symbol, bool press, bool shift = false)
    {
        XKeyEvent event{};
        event.type = press ? KeyPress : KeyRelease;
        event.display = display_;
        event.window = window;
        event.root = DefaultRootWindow(display_);
        event.time = CurrentTime;
        event.same_screen = True;
        event.state = shift ? ShiftMask : 0;
        event.keycode = XKeysymToKeycode(display_, symbol);
        XSendEvent(display_, window, False, press ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
        XFlush(display_);
    }

    // Whether this process made the window, by its _NET_WM_PID.
    bool made_here(unsigned long window)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        unsigned long pid = 0;
        const Atom property = XInternAtom(display_, "_NET_WM_PID", False);
        if (XGetWindowProperty(display_, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success &&
            data) {
            if (type == XA_CARDINAL && format == 32 && count == 1)
                pid = *reinterpret_cast<unsigned long*>(data); // 32-bit items come as longs
            XFree(data);
        }
        return pid == static_cast<unsigned long>(getpid());
    }

    // Waits until the X server has taken every event sent so far, so that a burst of
    // them reaches the client together, between two of its frames.
    void sync() { XSync(display_, False); }

private:
    // The first window of the title at or below `at` that this process made; the first
    // of the title at all is kept in `first`.
    std::optional<x_window_found> find_below(Window at, const std::string& title, std::optional<x_window_found>& first)
    {
        char* name = nullptr;
        if (XFetchName(display_, at, &name) && name) {
            const bool same = title == name;
            XFree(name);
            if (same) {
                XWindowAttributes attributes{};
                XGetWindowAttributes(display_, at, &attributes);
                const x_window_found found{at, attributes.width, attributes.height};
                if (!first)
                    first = found;
                if (made_here(at))
                    return found;
            }
        }
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, at, &root, &parent, &children, &count))
            return std::nullopt;
        std::optional<x_window_found> own;
        for (unsigned i = 0; i < count && !own; ++i)
            own = find_below(children[i], title, first);
        if (children)
            XFree(children);
        return own;
    }

    Display* display_;
};

} // namespace vessarine::test
