/*
 * Makes one hidden OpenGL window on the first request, keeps it or the reason it could not be had,
 * and makes it current again on later requests. The helpers below it draw, read and delete in
 * whatever context is current, so get has to come before them. Driver messages reach a callback
 * that adds to a process-wide counter, which tests reset and read through the context object. GL
 * hands rows back from the bottom, and the read functions turn them over so that callers and the
 * PNG writer count from the top.
 */
#include "tests/support/gl_context.h"

#include "engine/gpu/context_objects.h"
#include "tests/support/paths.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <stb_image_write.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string_view>
#if defined(__SANITIZE_ADDRESS__)
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#endif

namespace zorl::test {

namespace {
// One count for the process: release leaves it as it is, so a new context starts with the old
// number until reset_messages is called.
std::atomic<int> high_messages{0};

// Just high severity raises the counter. A lesser message of type error is printed but not
// counted, and the rest are dropped.
void GLAPIENTRY on_debug_message(GLenum, GLenum type, GLuint, GLenum severity, GLsizei, const GLchar* message,
                                 const void*)
{
    if (severity == GL_DEBUG_SEVERITY_HIGH) {
        ++high_messages;
        std::fprintf(stderr, "GL debug (high): %s\n", message);
    } else if (type == GL_DEBUG_TYPE_ERROR) {
        std::fprintf(stderr, "GL debug error: %s\n", message);
    }
}

// Kept between calls, since a later get does not try again but still has to tell its caller why
// there is no context.
std::string failure_reason;
} // namespace

// uint8_t is a character type to a stream, so without the int casts 65 would print as "A".
std::ostream& operator<<(std::ostream& out, const rgba8& c)
{
    return out << "rgba(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}

// The channels widen to int before the subtraction, so 3 - 5 is -2 and counts as a difference of 2
// instead of wrapping.
bool near(rgba8 a, rgba8 b, int tolerance)
{
    auto close = [tolerance](int x, int y) { return std::abs(x - y) <= tolerance; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b) && close(a.a, b.a);
}

namespace {
gl_context* made_context = nullptr;
// Tells "not attempted yet" from "attempted and failed"; made_context is null in both cases.
bool tried = false;
} // namespace

gl_context* gl_context::get(std::string* why_not)
{
    // The flag is set before the attempt, so a failure is remembered as well and each later test
    // gets the stored reason without another try.
    if (!tried) {
        tried = true;
        made_context = []() -> gl_context* {
            if (!glfwInit()) {
                failure_reason = "glfwInit failed (no display?)";
                return nullptr;
            }
            glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
            glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
            glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
            // macOS gives a core context of version 3 only when forward compatibility is asked
            // for.
            glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
            glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);
            glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
            GLFWwindow* window = glfwCreateWindow(640, 480, "zorl tests", nullptr, nullptr);
            glfwDefaultWindowHints(); // hints are global: leave none behind for other windows
            if (!window) {
                failure_reason = "no OpenGL 3.3 core context";
                return nullptr;
            }
            glfwMakeContextCurrent(window);
            // Makes GLEW look up entry points even where the extension string, which a core
            // context does not offer in the old way, fails to announce them.
            glewExperimental = GL_TRUE;
            if (glewInit() != GLEW_OK) {
                failure_reason = "glewInit failed";
                return nullptr;
            }
            glGetError(); // GLEW's probe on a core context leaves an error behind
#if defined(__SANITIZE_ADDRESS__)
            // As the engine's window does: the GL driver stays loaded to the end, so that
            // leak reports at exit can name it and its suppressions apply.
            dl_iterate_phdr(
                [](dl_phdr_info* info, size_t, void*) {
                    const char* name = info->dlpi_name;
                    // RTLD_NOLOAD matches a library already in memory and loads nothing new;
                    // RTLD_NODELETE then pins it, so the returned handle need not be kept.
                    if (name &&
                        (std::strstr(name, "_dri.so") || std::strstr(name, "libLLVM") || std::strstr(name, "libglapi")))
                        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
                    // Zero goes on to the next library; another value would end the walk.
                    return 0;
                },
                nullptr);
#endif
            // A plain 3.3 driver may offer neither; then no callback is set and the message count
            // stays at zero.
            if (GLEW_KHR_debug || GLEW_VERSION_4_3) {
                glEnable(GL_DEBUG_OUTPUT);
                // Messages arrive inside the GL call that caused them, so the count is complete
                // when a test reads it.
                glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
                glDebugMessageCallback(on_debug_message, nullptr);
            }
            auto* made = new gl_context;
            made->window_ = window;
            return made;
        }();
    }
    // Done on each call, since another window's context may have become current in the meantime.
    if (made_context)
        glfwMakeContextCurrent(made_context->window_);
    if (!made_context && why_not)
        *why_not = failure_reason;
    return made_context;
}

// Without a context this just clears tried, which lets the next get attempt creation again after a
// failure.
void gl_context::release()
{
    if (made_context) {
        glfwMakeContextCurrent(made_context->window_);
        // Has to run while the context is still current and its window exists, as deleting GL
        // objects needs a context.
        release_context_objects();
        glfwDestroyWindow(made_context->window_);
        delete made_context;
        made_context = nullptr;
    }
    tried = false;
}

int gl_context::high_severity_messages() const { return high_messages.load(); }
void gl_context::reset_messages() { high_messages = 0; }

framebuffer::framebuffer(int width, int height) : width_(width), height_(height)
{
    glGenTextures(1, &colour_);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter reads mipmaps, and with level 0 alone the texture would be
    // incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    glViewport(0, 0, width, height);
}

// Needs the context that made the objects to be current, so a framebuffer must go before
// gl_context::release is called.
framebuffer::~framebuffer()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &depth_);
    glDeleteTextures(1, &colour_);
}

void framebuffer::bind() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
}

std::vector<rgba8> read_pixels(int width, int height)
{
    std::vector<rgba8> bottom_up(size_t(width) * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    std::vector<rgba8> top_down(bottom_up.size());
    for (int y = 0; y < height; ++y) {
        // With a height of 4, row 0 of the result is GL's row 3 and row 3 is GL's row 0.
        std::copy_n(bottom_up.begin() + size_t(height - 1 - y) * width, width, top_down.begin() + size_t(y) * width);
    }
    return top_down;
}

// height is the full height of the bound framebuffer: at 480, y = 0 reads GL row 479.
rgba8 read_pixel(int x, int y, int height)
{
    rgba8 pixel;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    return pixel;
}

std::string save_png(const std::string& name, int width, int height, const std::vector<rgba8>& pixels)
{
    const auto path = (output_dir() / (name + ".png")).string();
    // The stride of width * 4 bytes means rows without padding, so pixels must hold width * height
    // entries.
    stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4);
    return path;
}

std::string save_framebuffer_png(const std::string& name, int width, int height)
{
    return save_png(name, width, height, read_pixels(width, height));
}

bool gl_skip_allowed()
{
    const char* allowed = std::getenv("ZORL_ALLOW_NO_GL");
    // The value must be exactly "1"; unset, empty or "true" keeps the failure.
    return allowed && std::string_view(allowed) == "1";
}

} // namespace zorl::test
