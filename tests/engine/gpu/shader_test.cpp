/*
 * Compiles small GLSL programs through the shader class and checks what it prints, which GL state
 * it leaves behind and how it answers uniform queries. Console output is captured around each
 * compile where messages matter: silence means success, and red lines must name the failing stages
 * in order. Other tests query GL directly for the current program and the sampler units. Tests
 * that provoke compile errors reset the context's recorded messages afterwards, and the one that
 * replaces a GLEW entry point puts it back, since both outlive a single test.
 */
#include "engine/gpu/shader.h"

#include "tests/support/console_capture.h"
#include "tests/support/gl_test.h"
#include "tests/support/paths.h"

#include <GL/glew.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The matrix takes part in the result, so the linker keeps it as an active uniform; an unused one
// could be dropped and would then have location -1.
const char* const vertex_source = R"(#version 330 core
layout(location = 0) in vec2 a_position;
uniform mat4 u_projection;
void main() { gl_Position = u_projection * vec4(a_position, 0.0, 1.0); }
)";

const char* const fragment_source = R"(#version 330 core
uniform sampler2D u_texture_0;
uniform sampler2DShadow u_shadow_map;
uniform vec4 u_tint;
out vec4 colour;
void main() { colour = u_tint * texture(u_texture_0, vec2(0.5)) * texture(u_shadow_map, vec3(0.5)); }
)";

const char* const broken_source = "#version 330 core\nvoid main() { this is not glsl }\n";

// A file that takes the engine's shared fog-bank text in.
const char* const fog_banks_fragment = R"(#version 330 core
#include "zorl/fog_banks.glsl"
uniform vec3 u_eye_position;
out vec4 colour;
void main() { colour = vec4(through_fog_banks(vec3(0.5), u_eye_position, vec3(0.0, 0.0, -9.0), 2.0, 1.0, false), 1.0); }
)";

class gl_shader : public zorl::test::gl_test {};

// Counts the calls that reach the driver by standing in for GLEW's entry point.
int location_calls = 0;
// Must be set before the counting function is installed, because that function forwards each call
// through it.
PFNGLGETUNIFORMLOCATIONPROC real_get_uniform_location = nullptr;
// GLAPIENTRY gives it the calling convention of the pointer type it is assigned to.
GLint GLAPIENTRY counting_get_uniform_location(GLuint program, const GLchar* name)
{
    ++location_calls;
    return real_get_uniform_location(program, name);
}

// The capture lives only around this compile, and its text is returned by value before it ends. An
// empty string means that nothing was printed.
std::string compile_and_capture(zorl::shader& program)
{
    zorl::test::console_capture capture;
    program.compile();
    return capture.text();
}

TEST_F(gl_shader, compiles_from_sources_and_from_files)
{
    zorl::shader from_strings(vertex_source, fragment_source, zorl::shader::source_strings);
    EXPECT_EQ(compile_and_capture(from_strings), "");
    EXPECT_NE(from_strings.id(), 0u);
    EXPECT_GE(from_strings.uniform_location("u_projection"), 0);

    // Declared before the shaders that name its files, so the directory is still there while they
    // are built and compiled.
    zorl::test::temp_dir dir;
    const auto vertex = dir.write("shader/a_vert.glsl", vertex_source).string();
    const auto fragment = dir.write("shader/a_frag.glsl", fragment_source).string();
    zorl::shader from_files(vertex, fragment, zorl::shader::source_files);
    EXPECT_EQ(compile_and_capture(from_files), "");
    GLint linked = GL_FALSE;
    glGetProgramiv(from_files.id(), GL_LINK_STATUS, &linked);
    EXPECT_TRUE(linked);
    EXPECT_GE(from_files.uniform_location("u_tint"), 0);

    // An include of the engine's shared text is replaced by it, in a file's source as
    // in a string.
    const auto banks = dir.write("shader/banks_frag.glsl", fog_banks_fragment).string();
    zorl::shader including(vertex, banks, zorl::shader::source_files);
    EXPECT_EQ(compile_and_capture(including), "");
    // Neither name occurs in fog_banks_fragment itself, so finding them shows that the shared text
    // was taken in and is in use.
    EXPECT_GE(including.uniform_location("u_fog_bank_count"), 0);
    EXPECT_GE(including.uniform_location("u_fog_noise"), 0);
}

// A failing stage does not stop the compile: the other stage is still tried and the link still
// reports its own error. Each row says which stages must complain, and a link error is expected in
// all of them.
TEST_F(gl_shader, failures_are_red_lines_in_order)
{
    const std::string red = "\x1b[31m";
    const std::string compiling_vertex = red + "error compiling vertex,";
    const std::string compiling_fragment = red + "error compiling fragment,";
    const std::string linking = red + "error linking shader program,";
    struct failure_case {
        const char* what;
        std::string vertex, fragment;
        int kind;
        bool vertex_fails, fragment_fails;
    };
    const failure_case cases[] = {
        {"a broken fragment source", vertex_source, broken_source, zorl::shader::source_strings, false, true},
        {"a missing vertex file", "/nonexistent/ui_vert.glsl", "", zorl::shader::source_files, true, true},
        {"an unknown source kind", vertex_source, fragment_source, 2, true, true},
        {"an include the engine does not have", vertex_source,
         "#version 330 core\n#include \"zorl/nowhere.glsl\"\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n",
         zorl::shader::source_strings, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zorl::shader program(c.vertex, c.fragment, c.kind);
        const std::string out = compile_and_capture(program);
        // The positions serve twice: npos tells that a message is absent, and the smaller of two
        // positions tells which was printed first.
        const auto vertex_at = out.find(compiling_vertex);
        const auto fragment_at = out.find(compiling_fragment);
        const auto link_at = out.find(linking);
        EXPECT_EQ(vertex_at != std::string::npos, c.vertex_fails) << out;
        EXPECT_EQ(fragment_at != std::string::npos, c.fragment_fails) << out;
        ASSERT_NE(link_at, std::string::npos) << out;
        // The order is compared only for a stage that failed. For one that did not, the position
        // is npos, the largest value, and the comparison would fail without reason.
        if (c.fragment_fails) {
            EXPECT_LT(fragment_at, link_at);
        }
        if (c.vertex_fails) {
            EXPECT_LT(vertex_at, fragment_at);
        }
        EXPECT_EQ(out.find("error validating"), std::string::npos) << "no validation after a failed link";
        EXPECT_EQ(program.uniform_location("u_projection"), -1);
        program.use(); // never a GL error: nothing is made current
        // Starts at -1 so that the expected 0 must come from the query.
        GLint current = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        EXPECT_EQ(current, 0);
    }
    // The driver reports the compiler's errors as high-severity messages; they are
    // what this test asked for.
    zorl::test::gl_context::get()->reset_messages();
}

// The compiler's log is the engine's own text: each of its lines is a red console
// line of its own, none cut, where it once came as one line cut at 200 characters.
TEST_F(gl_shader, a_compile_log_keeps_its_lines)
{
    // Longer than 200 characters, and used as an undeclared identifier so that the compiler's
    // message has to quote it.
    const std::string long_name(240, 'q');
    const std::string source = "#version 330 core\nout vec4 colour;\nvoid main() {\n    float a = first_unknown;\n"
                               "    float b = " +
        long_name + ";\n    colour = vec4(a, b, 0.0, 1.0);\n}\n";
    zorl::shader program(vertex_source, source, zorl::shader::source_strings);
    const std::string out = compile_and_capture(program);
    zorl::test::gl_context::get()->reset_messages(); // the compiler's errors, asked for

    std::vector<std::string> lines;
    // Splits the output at its newlines. The assertion also demands that the last line is
    // terminated, as text after the final newline would find no end.
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = out.find('\n', at);
        ASSERT_NE(end, std::string::npos) << out;
        lines.push_back(out.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_GE(lines.size(), 3u) << out; // the two errors, then the link's line
    for (const std::string& line : lines) {
        // rfind with position 0 can match only at the start, so this asks whether the line begins
        // with the red code. The check below wants the four-character reset code at its end, so
        // that no line leaves its colour on for the next.
        EXPECT_EQ(line.rfind("\x1b[31m", 0), 0u) << line;
        EXPECT_EQ(line.substr(line.size() - 4), "\x1b[0m") << line;
    }
    EXPECT_EQ(lines.front().rfind("\x1b[31merror compiling fragment,", 0), 0u) << lines.front();
    const auto line_with = [&](const std::string& text) {
        return std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    // Both searches give lines.end() when nothing matches, which is why they are asserted before
    // being compared. The strict comparison then also proves that the two errors are on different
    // lines.
    const auto first = line_with("first_unknown"), second = line_with(long_name);
    ASSERT_NE(first, lines.end()) << out;
    ASSERT_NE(second, lines.end()) << "the long name was cut: " << out;
    EXPECT_LT(first, second) << "one line each, in the log's order";
    EXPECT_NE(line_with("error linking shader program"), lines.end()) << out;
}

// Setting a sampler with glUniform works on the current program, so a compile that assigns units
// has to switch programs. Whatever was current before must be current again afterwards.
TEST_F(gl_shader, shadow_samplers_read_unit_15_and_the_current_program_is_kept)
{
    zorl::shader other(vertex_source, fragment_source, zorl::shader::source_strings);
    other.compile();
    other.use();

    zorl::shader program(vertex_source, fragment_source, zorl::shader::source_strings);
    program.compile();
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(GLuint(current), other.id());

    GLint shadow_unit = -1, colour_unit = -1;
    // Reads the unit stored in the linked program. Samplers start at unit 0, so 15 must have been
    // assigned during compile, while the ordinary texture keeps 0.
    glGetUniformiv(program.id(), program.uniform_location("u_shadow_map"), &shadow_unit);
    glGetUniformiv(program.id(), program.uniform_location("u_texture_0"), &colour_unit);
    EXPECT_EQ(shadow_unit, 15);
    EXPECT_EQ(colour_unit, 0);
    // Leaves no program current when the two shaders are destroyed.
    glUseProgram(0);
}

TEST_F(gl_shader, compiling_after_the_current_program_was_destroyed_leaves_no_error)
{
    {
        zorl::shader gone(vertex_source, fragment_source, zorl::shader::source_strings);
        gone.compile();
        gone.use();
    } // deleted while current: GL keeps it until another program is used
    zorl::shader program(vertex_source, fragment_source, zorl::shader::source_strings);
    // Once another program is made current, GL really frees the deleted one and its name is no
    // longer valid. Making it current again after the compile would raise GL_INVALID_VALUE, so the
    // expected state is no program at all.
    program.compile();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
}

TEST_F(gl_shader, uniform_locations_are_cached_misses_included)
{
    zorl::shader program(vertex_source, fragment_source, zorl::shader::source_strings);
    program.compile();

    // GLEW calls GL through function pointers, so assigning to this name redirects every later
    // call. The real pointer has to be saved first, or the counting function would have nothing to
    // forward to.
    real_get_uniform_location = glGetUniformLocation;
    glGetUniformLocation = counting_get_uniform_location;
    location_calls = 0;
    const int tint = program.uniform_location("u_tint");
    EXPECT_GE(tint, 0);
    EXPECT_EQ(program.uniform_location("u_tint"), tint);
    EXPECT_EQ(program.uniform_location("u_missing"), -1);
    EXPECT_EQ(program.uniform_location("u_missing"), -1);
    // Four queries for two names: the repeated ones, including the one for the name that does not
    // exist, are answered without the driver.
    EXPECT_EQ(location_calls, 2) << "one driver call per name";

    // Locations belong to one linked program, so values kept from before could be wrong for the
    // new one. Both names must reach the driver again.
    program.compile(); // a new program: the cache starts again
    location_calls = 0;
    EXPECT_EQ(program.uniform_location("u_missing"), -1);
    EXPECT_GE(program.uniform_location("u_tint"), 0);
    EXPECT_EQ(location_calls, 2);
    // The pointer is global and would go on counting in later tests. The checks above are EXPECTs,
    // which do not leave the function, so this line is reached even when one fails.
    glGetUniformLocation = real_get_uniform_location;
}

} // namespace

namespace {

// A feature-taking fragment stage: each kept feature adds its own uniform.
const char* const feature_fragment = R"(#version 330 core
#ifndef ZORL_VARIANT
#define ZORL_POINT_LIGHTS
#define ZORL_FOG_BANKS
#endif
uniform float u_base;
uniform float u_lights;
uniform float u_banks;
out vec4 colour;
void main()
{
    float x = u_base;
#ifdef ZORL_POINT_LIGHTS
    x += u_lights;
#endif
#ifdef ZORL_FOG_BANKS
    x += u_banks;
#endif
    colour = vec4(x);
}
)";

// With ZORL_VARIANT undefined, the fragment text switches on both features itself; once it is
// defined, only features defined separately take part. The uniforms are declared either way, but
// one that is never used is not active, so its location of -1 shows that the feature was left out.
TEST_F(gl_shader, variants_keep_only_their_features_and_are_built_once)
{
    zorl::shader full(vertex_source, feature_fragment, zorl::shader::source_strings);
    full.compile();
    ASSERT_TRUE(full.takes_features());
    EXPECT_EQ(&full.variant(zorl::shader_feature::all), &full) << "every feature: the program itself";

    // This reference is still used after the next variant is built, so adding a variant must not
    // move the earlier ones.
    zorl::shader& lights = full.variant(zorl::shader_feature::point_lights);
    zorl::shader& none = full.variant(0);
    EXPECT_NE(&lights, &full);
    EXPECT_NE(lights.id(), none.id());
    EXPECT_EQ(&full.variant(zorl::shader_feature::point_lights), &lights) << "built once";
    EXPECT_GE(full.uniform_location("u_lights"), 0);
    EXPECT_GE(full.uniform_location("u_banks"), 0);
    EXPECT_GE(lights.uniform_location("u_lights"), 0);
    EXPECT_EQ(lights.uniform_location("u_banks"), -1);
    EXPECT_EQ(none.uniform_location("u_lights"), -1);
    // u_base is used outside the feature blocks and so survives even with no feature kept.
    EXPECT_GE(none.uniform_location("u_base"), 0);

    // Sources that take no features have no variants.
    zorl::shader plain(vertex_source, fragment_source, zorl::shader::source_strings);
    plain.compile();
    EXPECT_FALSE(plain.takes_features());
    // Asking for no features still returns the program itself here, unlike for full, because there
    // is nothing to leave out.
    EXPECT_EQ(&plain.variant(0), &plain);
}

} // namespace
