// The boxes scene of bench/renderer_boxes.cpp drawn by the least a program can do
// with OpenGL 3.3 itself, no engine: one program whose vertex stage lights each
// vertex by the sun (ambient plus diffuse, the material's colour for both) and hands
// the rasteriser one output, the lit colour, which the fragment stage writes; one
// vertex array of the same 24-vertex cube; per box its model matrix and colour as two
// uniforms and one glDrawElements. Back faces are culled, as the engines cull a
// closed mesh's. The window is the other programs' (1280 by 800, 24 bits of depth
// and 8 of stencil, vertical sync off), and a frame is the clear, the draws, the
// swap and glFinish. It shows what the software rasteriser needs for the picture at
// the least, beside what the engines spend on it.
//
// Usage: bench_plain_gl_boxes [frames [boxes materials]] (without boxes and
// materials every arrangement in turn). Prints one line per arrangement, as the peer
// engines do: the median frame time in milliseconds and the CPU time of all threads
// and of the drawing thread a frame.
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#define GLM_FORCE_CTOR_INIT
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "peer_timing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int width = 1280;
constexpr int height = 800;

const char* const vertex_text = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
uniform mat4 u_view_projection;
uniform mat4 u_model;
uniform vec3 u_colour;
uniform vec3 u_to_sun;
uniform float u_ambient;
out vec3 v_lit;
void main()
{
    vec3 normal = normalize(mat3(u_model) * a_normal);
    v_lit = u_colour * (u_ambient + max(dot(normal, u_to_sun), 0.0));
    gl_Position = u_view_projection * (u_model * vec4(a_position, 1.0));
}
)";

const char* const fragment_text = R"(#version 330 core
in vec3 v_lit;
out vec4 frag_colour;
void main() { frag_colour = vec4(v_lit, 1.0); }
)";

GLuint stage(GLenum kind, const char* text)
{
    const GLuint made = glCreateShader(kind);
    glShaderSource(made, 1, &text, nullptr);
    glCompileShader(made);
    GLint ok = GL_FALSE;
    glGetShaderiv(made, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(made, sizeof log, nullptr, log);
        std::fprintf(stderr, "plain_gl: %s\n", log);
    }
    return made;
}

// The unit cube centred on the origin, a normal of its own on each face, its front
// faces wound counter-clockwise: position and normal a vertex.
struct cube {
    GLuint vertex_array = 0, vertices = 0, indices = 0;
    GLsizei count = 0;
};

cube make_cube()
{
    std::vector<float> data;
    std::vector<unsigned> order;
    const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        // Two axes across the face with u x v = n, so the corners below run
        // counter-clockwise seen from outside.
        const glm::vec3 u = n.x != 0 ? glm::vec3(0, n.x, 0) : n.y != 0 ? glm::vec3(0, 0, n.y) : glm::vec3(n.z, 0, 0);
        const glm::vec3 v = glm::cross(n, u);
        const auto first = unsigned(data.size() / 6);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            const glm::vec3 p = (n + u * c[0] + v * c[1]) * 0.5f;
            data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        }
        for (unsigned i : {0u, 1u, 2u, 0u, 2u, 3u})
            order.push_back(first + i);
    }
    cube made;
    made.count = GLsizei(order.size());
    glGenVertexArrays(1, &made.vertex_array);
    glBindVertexArray(made.vertex_array);
    glGenBuffers(1, &made.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, made.vertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &made.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, made.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(order.size() * sizeof(unsigned)), order.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    return made;
}

void run(GLFWwindow* window, GLuint program, const cube& box, int count, int materials, int frames)
{
    // The grid, camera and sun of the other programs, in their right-handed, y-up space.
    const int side = std::max(1, int(std::ceil(std::sqrt(double(count)))));
    const float spacing = 1.6f;
    const float half = 0.5f * spacing * float(side - 1);
    std::vector<glm::mat4> models;
    std::vector<glm::vec3> colours;
    for (int i = 0; i < count; ++i) {
        models.push_back(glm::translate(
            glm::mat4(1.0f), glm::vec3(float(i % side) * spacing - half, 0.0f, float(i / side) * spacing - half)));
        glm::vec3 c(0.0f);
        peer_timing::material_colour(i % materials, materials, c.r, c.g, c.b);
        colours.push_back(c);
    }
    const float reach = half * 2.2f + 6.0f;
    const glm::vec3 eye(0.0f, reach * 0.8f, reach * 0.75f);
    const float pitch = glm::radians(48.0f);
    const glm::mat4 view = glm::lookAt(eye, eye + glm::vec3(0.0f, -std::sin(pitch), -std::cos(pitch)), {0, 1, 0});
    const glm::mat4 projection = glm::perspective(glm::radians(45.0f), float(width) / float(height), 0.1f, reach * 4);
    glm::vec3 to_sun(0.0f);
    peer_timing::unit_towards_sun(to_sun.x, to_sun.y, to_sun.z);

    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "u_view_projection"), 1, GL_FALSE,
                       glm::value_ptr(projection * view));
    glUniform3fv(glGetUniformLocation(program, "u_to_sun"), 1, glm::value_ptr(to_sun));
    glUniform1f(glGetUniformLocation(program, "u_ambient"), peer_timing::sun_ambient);
    const GLint model_at = glGetUniformLocation(program, "u_model");
    const GLint colour_at = glGetUniformLocation(program, "u_colour");
    const auto draw = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glBindVertexArray(box.vertex_array);
        for (int i = 0; i < count; ++i) {
            glUniformMatrix4fv(model_at, 1, GL_FALSE, glm::value_ptr(models[std::size_t(i)]));
            glUniform3fv(colour_at, 1, glm::value_ptr(colours[std::size_t(i)]));
            glDrawElements(GL_TRIANGLES, box.count, GL_UNSIGNED_INT, nullptr);
        }
    };

    double cpu_ms = 0.0, main_ms = 0.0;
    const double ms = peer_timing::median_frame_ms(
        frames, cpu_ms, main_ms, [&] { return !glfwWindowShouldClose(window); },
        [&] {
            draw();
            glfwSwapBuffers(window);
            glfwPollEvents();
        });
    if (std::getenv("PEER_PICTURES")) {
        draw();
        peer_timing::save_drawn_frame("plain_gl", count, materials, width, height);
        glfwSwapBuffers(window);
    }
    std::printf("plain_gl boxes:%d materials:%d frame_ms=%.2f cpu_ms=%.2f main_ms=%.2f draws=%d\n", count, materials,
                ms, cpu_ms, main_ms, count);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (!glfwInit()) {
        std::fprintf(stderr, "plain_gl: no GLFW (run under xvfb-run)\n");
        return 1;
    }
    // The other programs' context and framebuffer: GL 3.3 core, 24 bits of depth and 8
    // of stencil.
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);
    GLFWwindow* window = glfwCreateWindow(width, height, "plain gl boxes", nullptr, nullptr);
    if (!window) {
        std::fprintf(stderr, "plain_gl: no window\n");
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(0);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) {
        std::fprintf(stderr, "plain_gl: no GLEW\n");
        return 1;
    }
    while (glGetError() != GL_NO_ERROR) {}
    std::fprintf(stderr, "plain_gl: depth 24 bits, stencil 8 bits (asked)\n");

    const GLuint program = glCreateProgram();
    glAttachShader(program, stage(GL_VERTEX_SHADER, vertex_text));
    glAttachShader(program, stage(GL_FRAGMENT_SHADER, fragment_text));
    glLinkProgram(program);
    const cube box = make_cube();
    glViewport(0, 0, width, height);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);

    peer_timing::run_rows(
        argc, argv, [&](int count, int materials, int frames) { run(window, program, box, count, materials, frames); });
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
