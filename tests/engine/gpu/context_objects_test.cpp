// What the process keeps of a GL context goes with that context: the releases run
// once, while it is still current, and the objects every particle emitter and every
// sky share are made anew in the next context, where the old names mean nothing (a
// test program that makes a window of its own ends the shared test context so). A
// program deleted while in use leaves no name behind for whoever saved it.
#include "engine/gpu/context_objects.h"

#include "engine/gpu/boxmesh.h"
#include "engine/gpu/shader.h"
#include "engine/render/draw_context.h"
#include "engine/render/draw_list.h"
#include "engine/scene/particle_emitter.h"
#include "engine/scene/sky.h"
#include "tests/support/gl_test.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Ends the shared test context (as a window test does) and makes the next one.
void end_the_context_and_make_another()
{
    zorl::test::gl_context::release();
    ASSERT_NE(zorl::test::gl_context::get(), nullptr);
}

// The program and the vertex array a drawable recorded, held weakly: a test that
// kept the program past its context would delete a name of the next one.
struct recorded {
    std::weak_ptr<zorl::shader> program;
    std::uint32_t vertex_array = 0;
};
recorded recording_of(zorl::render_object_3d& drawable)
{
    zorl::draw_list list;
    drawable.draw(list, zorl::draw_context{});
    recorded out;
    for (const zorl::draw_command& c : list.commands()) {
        if (const auto* p = std::get_if<std::shared_ptr<zorl::shader>>(&c.payload); p && out.program.expired())
            out.program = *p;
        if (const auto* d = std::get_if<zorl::draw_args>(&c.payload))
            out.vertex_array = d->vertex_array;
        if (const auto* d = std::get_if<zorl::instanced_draw_args>(&c.payload))
            out.vertex_array = d->vertex_array;
    }
    return out;
}

// Whether the program's name is a linked program in the current context.
bool links_here(const zorl::shader& program)
{
    if (program.id() == 0 || !glIsProgram(program.id()))
        return false;
    GLint linked = GL_FALSE;
    glGetProgramiv(program.id(), GL_LINK_STATUS, &linked);
    return linked == GL_TRUE;
}

// The kept objects outlive each test on purpose; this suite ends contexts besides.
class gl_context_objects : public zorl::test::gl_test {
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        allow_cached_gpu_objects();
    }
};

TEST_F(gl_context_objects, releases_run_once_in_reverse_order_while_their_context_is_current)
{
    std::vector<std::string> ran;
    GLFWwindow* const ending = glfwGetCurrentContext();
    zorl::release_with_context([&] { ran.push_back(glfwGetCurrentContext() == ending ? "first" : "first, too late"); });
    zorl::release_with_context(
        [&] { ran.push_back(glfwGetCurrentContext() == ending ? "second" : "second, too late"); });
    zorl::release_with_context(nullptr); // nothing to run
    ASSERT_NO_FATAL_FAILURE(end_the_context_and_make_another());
    EXPECT_EQ(ran, (std::vector<std::string>{"second", "first"}));
    zorl::release_context_objects();
    EXPECT_EQ(ran.size(), 2u) << "a release runs once";
}

TEST_F(gl_context_objects, the_shared_particle_and_sky_objects_are_made_again_in_the_next_context)
{
    zorl::particle_emitter emitter;
    auto sky = std::make_shared<zorl::sky>(std::make_shared<zorl::boxmesh>());
    const recorded particles_before = recording_of(emitter);
    const recorded sky_before = recording_of(*sky);
    ASSERT_FALSE(particles_before.program.expired() || sky_before.program.expired());

    sky.reset(); // its mesh belongs to the ending context too
    ASSERT_NO_FATAL_FAILURE(end_the_context_and_make_another());
    // Both kept programs were deleted with their context, not left to dangle.
    EXPECT_TRUE(particles_before.program.expired());
    EXPECT_TRUE(sky_before.program.expired());

    sky = std::make_shared<zorl::sky>(std::make_shared<zorl::boxmesh>());
    const recorded particles_after = recording_of(emitter);
    const recorded sky_after = recording_of(*sky);
    ASSERT_FALSE(particles_after.program.expired() || sky_after.program.expired());
    EXPECT_TRUE(links_here(*particles_after.program.lock()));
    EXPECT_TRUE(links_here(*sky_after.program.lock()));
    EXPECT_TRUE(glIsVertexArray(particles_after.vertex_array));
}

TEST_F(gl_context_objects, a_program_deleted_while_in_use_leaves_no_name_to_put_back)
{
    const char* vertex = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
    const char* fragment = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    auto first = std::make_unique<zorl::shader>(vertex, fragment, zorl::shader::source_strings);
    first->compile();
    first->use();
    first.reset();
    // As the interface's renderer does: save the program in use, draw with its own,
    // put the saved one back.
    GLint saved = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &saved);
    zorl::shader own(vertex, fragment, zorl::shader::source_strings);
    own.compile();
    own.use();
    glUseProgram(static_cast<GLuint>(saved));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(saved, 0);

    // Compiling again deletes the old program the same way.
    own.compile();
    glGetIntegerv(GL_CURRENT_PROGRAM, &saved);
    EXPECT_EQ(saved, 0);
}

} // namespace
