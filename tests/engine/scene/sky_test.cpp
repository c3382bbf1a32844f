/*
 * Checks the sky at three levels: the commands it records, the pixels those commands produce, and
 * whole frames drawn by the renderer. For pixels, a view is turned into a draw context, the sky
 * records into a list, a fresh draw state plays it into a small framebuffer, and the picture is
 * read back. The same context gives the direction of view through each pixel, from which a CPU
 * copy of the fragment stage works out the expected colour. That copy repeats the shader's
 * constants, so a change to the sky's colour model has to be made in both places.
 */
#include "engine/scene/sky.h"

#include "engine/gpu/boxmesh.h"
#include "engine/scene/camera.h"
#include "engine/render/draw_context.h"
#include "engine/render/draw_list.h"
#include "engine/render/draw_state.h"
#include "engine/scene/material.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/scene_3d.h"
#include "engine/gpu/shader.h"
#include "tests/support/draw_list_text.h"
#include "tests/support/fog_bank_reference.h"
#include "tests/support/gl_test.h"
#include "tests/support/lit_scene.h"
#include "tests/support/renderer_test.h"
#include "tests/support/window_test.h"

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using strings = std::vector<std::string>;
using zorl::test::rgba8;

// Every sky shares one program, made on first use and kept for the process.
class gl_sky : public zorl::test::gl_test {
protected:
    // The base set-up comes first; the allowance for cached objects follows because the shared
    // program stays alive after the test that first made it.
    void SetUp() override
    {
        gl_test::SetUp();
        allow_cached_gpu_objects();
    }
};

// Gives the first uniform of that name, or nothing if the list has none; an empty result never
// equals an expected value, so an unsent uniform fails the comparison. Asking for the wrong type
// throws from std::get.
template <class T>
std::optional<T> sky_uniform_of(const zorl::draw_list& list, const std::string& name)
{
    for (const zorl::draw_command& c : list.commands())
        if (const auto* u = std::get_if<zorl::uniform_value>(&c.payload); u && u->name == name)
            return std::get<T>(u->value);
    return std::nullopt;
}

// The GLSL function of the same name. The edges must differ, since their distance is the divisor;
// the callers here pass e0 below e1.
float smoothstep(float e0, float e1, float x)
{
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// ---------------------------------------------------------------- recording

TEST_F(gl_sky, a_sky_without_a_mesh_records_nothing)
{
    zorl::sky sky(nullptr);
    zorl::draw_list list;
    sky.draw(list, {});
    EXPECT_TRUE(list.commands().empty());
}

TEST_F(gl_sky, records_the_program_its_settings_and_one_draw_without_depth_writes)
{
    auto box = std::make_shared<zorl::boxmesh>();
    zorl::sky sky(box);
    zorl::draw_context context;
    // The eye stands away from the origin, so this view matrix has a translation and differs from
    // the rotation that should be sent.
    context.view = glm::lookAt(glm::vec3(4, 5, 6), glm::vec3(0, 5, 0), glm::vec3(0, 1, 0));
    context.projection = glm::perspective(1.0f, 1.5f, 0.1f, 100.0f);
    context.time = 12.5f;
    context.eye_position = {4, 5, 6};
    // The length of 2 is deliberate: the sky must send the direction as a unit vector, 0 0 1.
    context.light.direction = {0, 0, 2};
    zorl::draw_list list;
    sky.draw(list, context);
    strings lines = zorl::test::describe(list);
    ASSERT_EQ(lines.size(), 20u);

    glm::mat4 rotation = context.view;
    // Replacing the last column drops the translation and keeps the turn, which leaves the eye at
    // the centre of the sky.
    rotation[3] = glm::vec4(0, 0, 0, 1);
    EXPECT_EQ(sky_uniform_of<glm::mat4>(list, "u_view_rotation"), rotation);
    EXPECT_EQ(sky_uniform_of<glm::mat4>(list, "u_projection"), context.projection);
    // The two matrices were compared by value above, so their lines are cut down to the command
    // and the name.
    for (std::size_t i : {1u, 2u})
        lines[i] = lines[i].substr(0, lines[i].find(" mat4"));
    // 36 indices make the box: six faces of two triangles with three corners each. The 4 is
    // GL_TRIANGLES.
    const std::string draw =
        "draw_elements 4 " + std::to_string(box->vertex_array()) + " " + std::to_string(box->index_buffer()) + " 36 1";
    // The default sun has a radius of 1.6 degrees, and its full brightness begins at three
    // quarters of that, 1.2 degrees. Both cosines are close to 1, so they are printed with %g to
    // agree digit for digit with the text of the list.
    char cosines[96];
    std::snprintf(cosines, sizeof cosines, "%g|%g", std::cos(1.6f * 0.017453292f), std::cos(1.2f * 0.017453292f));
    const std::string outer = std::string(cosines).substr(0, std::string(cosines).find('|'));
    const std::string inner = std::string(cosines).substr(std::string(cosines).find('|') + 1);
    const strings expected = {
        "use_shader shader",
        "set_mat4 u_view_rotation",
        "set_mat4 u_projection",
        "set_vec3 u_zenith 0.16 0.32 0.62",
        "set_vec3 u_horizon 0.62 0.72 0.82",
        "set_vec3 u_ground 0.3 0.3 0.32",
        "set_float u_horizon_falloff 0.45",
        "set_vec3 u_sun_direction 0 0 1",
        "set_vec3 u_sun_color 1 0.93 0.78",
        "set_float u_sun_cos_outer " + outer,
        "set_float u_sun_cos_inner " + inner,
        "set_float u_sun_glow 0.35",
        "set_float u_stars 0",
        "set_float u_time 12.5",
        "set_vec3 u_eye_position 4 5 6",
        "set_int u_fog_bank_count 0",
        "set_int u_fog_noise 13",
        "depth_mask false",
        draw,
        "depth_mask true",
    };
    // The order matters as well as the content: depth writes are off for the sky's one draw and on
    // again right after it, so that whatever is played next can write depth.
    EXPECT_EQ(lines, expected);

    // The sky's own place, size and turn do not matter: it is always around the eye.
    sky.set_position({100, -3, 7});
    sky.set_scale({5, 5, 5});
    sky.set_rotation({10, 20, 30});
    zorl::draw_list moved;
    sky.draw(moved, context);
    EXPECT_EQ(zorl::test::describe(moved), zorl::test::describe(list));
}

// Settings and light are sent with their floors and fallbacks.
TEST_F(gl_sky, settings_are_sent_with_their_limits)
{
    zorl::sky sky(std::make_shared<zorl::boxmesh>());
    zorl::sky_settings look;
    look.horizon_falloff = 0.0f;
    look.sun_size = 0.0f;
    look.sun_glow = -1.0f;
    look.stars = -2.0f;
    sky.set_settings(look);
    zorl::draw_context context;
    context.light.direction = {0, 0, 0};
    context.light.enabled = false;
    zorl::draw_list list;
    sky.draw(list, context);
    EXPECT_EQ(sky_uniform_of<float>(list, "u_horizon_falloff"), 0.01f);
    // 0.0008726646 is 0.05 degrees in radians, the smallest sun radius that is sent. With a radius
    // of 0 the inner and outer cosines would be equal, and the soft edge between them would have
    // no width.
    EXPECT_EQ(sky_uniform_of<float>(list, "u_sun_cos_outer"), std::cos(0.0008726646f));
    EXPECT_EQ(sky_uniform_of<float>(list, "u_sun_cos_inner"), std::cos(0.75f * 0.0008726646f));
    EXPECT_EQ(sky_uniform_of<float>(list, "u_sun_glow"), 0.0f);
    EXPECT_EQ(sky_uniform_of<float>(list, "u_stars"), 0.0f);
    // A light of no length puts the sun straight up; a disabled one leaves no sun.
    EXPECT_EQ(sky_uniform_of<glm::vec3>(list, "u_sun_direction"), glm::vec3(0, 1, 0));
    EXPECT_EQ(sky_uniform_of<glm::vec3>(list, "u_sun_color"), glm::vec3(0));

    // 0.049 lies just under the limit of 0.05 and is still raised to it, while a star strength of
    // 0.5 is above its floor of 0 and goes through unchanged.
    sky.settings().sun_size = 0.049f;
    sky.settings().stars = 0.5f;
    // The lookup returns the first match, so without this the values of the earlier draw would be
    // found again.
    list.clear();
    sky.draw(list, context);
    EXPECT_EQ(sky_uniform_of<float>(list, "u_sun_cos_outer"), std::cos(0.0008726646f));
    EXPECT_EQ(sky_uniform_of<float>(list, "u_stars"), 0.5f);
}

// At most sixteen banks, each converted as every sender converts it.
TEST_F(gl_sky, banks_are_sent_converted_and_at_most_sixteen)
{
    zorl::sky sky(std::make_shared<zorl::boxmesh>());
    zorl::draw_context context;
    context.fog_noise_unit = 9;
    // The fields are chosen to meet each conversion: radius 0.5 is raised to 1, inner -3 to 0,
    // billow 0 to 1, and a spin of 90 degrees becomes 1.5708 radians. The negative bottom is a
    // height and stays as it is.
    for (int i = 0; i < 20; ++i) {
        zorl::fog_bank_data bank;
        // Odd banks are disabled. They are still sent and still take a slot, which is why bank 15
        // appears with all its fields and the count is 16.
        bank.enabled = i % 2 == 0;
        bank.centre = {float(i), 1, 2};
        bank.radius = 0.5f;
        bank.inner = -3.0f;
        bank.bottom = -1.0f;
        bank.top = 4.0f;
        bank.density = 0.25f;
        bank.color = {0.5f, 0.6f, 0.7f};
        bank.billow = 0.0f;
        bank.spin = 90.0f;
        context.fog.banks.push_back(bank);
    }
    zorl::draw_list list;
    sky.draw(list, context);
    EXPECT_EQ(sky_uniform_of<std::int32_t>(list, "u_fog_bank_count"), 16);
    EXPECT_EQ(sky_uniform_of<std::int32_t>(list, "u_fog_noise"), 9);
    // Index 16 would be the seventeenth bank; nothing may be recorded for it.
    EXPECT_FALSE(sky_uniform_of<std::int32_t>(list, "u_fog_banks[16].enabled"));

    const strings lines = zorl::test::describe(list);
    const auto first = std::find(lines.begin(), lines.end(), "set_int u_fog_banks[15].enabled 0");
    ASSERT_NE(first, lines.end());
    // A bank takes ten commands in a row, starting with its enabled flag. The assertion above
    // ensures that there is such a start.
    const strings bank_15(first, first + 10);
    const strings expected = {
        "set_int u_fog_banks[15].enabled 0",          "set_vec3 u_fog_banks[15].centre 15 1 2",
        "set_float u_fog_banks[15].radius 1",         "set_float u_fog_banks[15].inner 0",
        "set_float u_fog_banks[15].bottom -1",        "set_float u_fog_banks[15].top 4",
        "set_float u_fog_banks[15].density 0.25",     "set_float u_fog_banks[15].billow 1",
        "set_vec3 u_fog_banks[15].color 0.5 0.6 0.7", "set_float u_fog_banks[15].spin 1.5708",
    };
    EXPECT_EQ(bank_15, expected);
    EXPECT_EQ(sky_uniform_of<std::int32_t>(list, "u_fog_banks[14].enabled"), 1);
    // The context's own records keep their values.
    EXPECT_EQ(context.fog.banks[15].radius, 0.5f);
}

// ---------------------------------------------------------------- drawing

constexpr int sky_width = 96;
// Together with the width of 96 this gives an aspect ratio of 1.5. Both sizes are even, so the
// optical axis falls between pixels.
constexpr int sky_height = 64;

// The forward and up vectors must not be parallel, because glm::lookAt builds its axes from their
// cross product. Views that look straight up or almost straight down therefore bring an up vector
// of their own.
struct view {
    glm::vec3 eye{0.0f};
    glm::vec3 forward{0, 0, -1};
    glm::vec3 up{0, 1, 0};
    float fov_degrees = 70.0f;

    zorl::draw_context context() const
    {
        zorl::draw_context c;
        c.eye_position = eye;
        c.view = glm::lookAt(eye, eye + forward, up);
        c.projection = glm::perspective(glm::radians(fov_degrees), float(sky_width) / sky_height, 0.1f, 100.0f);
        return c;
    }
};

// The direction of view through a pixel's centre (x from the left, y from the top).
glm::vec3 direction_of(const zorl::draw_context& c, int x, int y)
{
    // The half steps aim at pixel centres: column 0 gives about -0.990 across, and row 0 gives
    // about 0.984 upwards. The second term is turned round because rows count from the top and the
    // device axis points up.
    const glm::vec2 ndc((x + 0.5f) / sky_width * 2.0f - 1.0f, 1.0f - (y + 0.5f) / sky_height * 2.0f);
    // Taking only the 3x3 part of the view leaves the eye at the origin, so the point found on the
    // far plane is already a direction from the eye.
    const glm::mat4 to_world = glm::inverse(c.projection * glm::mat4(glm::mat3(c.view)));
    const glm::vec4 far_point = to_world * glm::vec4(ndc, 1.0f, 1.0f);
    return glm::normalize(glm::vec3(far_point) / far_point.w);
}

// The fragment stage without stars.
glm::vec3 expected_sky(const zorl::sky_settings& s, const zorl::draw_context& c, const glm::vec3& d,
                       const zorl::test::noise_sampler& noise)
{
    const float up = d.y;
    // Both branches give the plain horizon colour at height 0, so there is no seam. Below it the
    // ground colour is complete once the direction's height reaches -0.25; above it the falloff
    // exponent shapes the way to the zenith.
    glm::vec3 colour = up >= 0.0f ? glm::mix(s.horizon, s.zenith, std::pow(up, std::max(0.01f, s.horizon_falloff)))
                                  : glm::mix(s.horizon, s.ground, smoothstep(0.0f, 0.25f, -up));
    const float length = glm::length(c.light.direction);
    // A direction without length cannot be normalised, so the sun is then put straight up.
    const glm::vec3 sun = length > 0.0f ? c.light.direction / length : glm::vec3(0, 1, 0);
    const glm::vec3 sun_colour = c.light.enabled ? s.sun_color : glm::vec3(0.0f);
    // Sizes under 0.05 degrees use the radius of 0.05 degrees, the same floor that the recording
    // test expects.
    const float a = s.sun_size < 0.05f ? 0.0008726646f : s.sun_size * 0.017453292f;
    const float toward = glm::dot(d, sun);
    const float disc = smoothstep(std::cos(a), std::cos(0.75f * a), toward);
    const float glow_strength = std::max(0.0f, s.sun_glow);
    // A stronger glow is also a wider one: the exponent falls from 600 at strength 0 to 18 at
    // strength 1, and the default 0.35 gives about 396. Beyond 1 the width stays and only the
    // brightness grows.
    const float exponent = glm::mix(600.0f, 18.0f, std::clamp(glow_strength, 0.0f, 1.0f));
    // Directions facing away from the sun count as 0, which keeps the power defined and leaves
    // them without glow.
    const float facing = std::max(toward, 0.0f);
    const float glow = glow_strength * std::pow(facing, exponent);
    // The halo is broad, following the cube of the cosine. It is at its full strength at and below
    // the horizon and fades to nothing at the zenith.
    const float halo = glow_strength * 0.35f * facing * facing * facing * (1.0f - std::clamp(up, 0.0f, 1.0f));
    colour += sun_colour * (2.5f * disc + glow + halo);
    // The first sixteen entries are taken before looking at their flags, so a disabled bank uses
    // up a place here just as it does in what is sent.
    const int banks = std::min<int>(16, int(c.fog.banks.size()));
    for (int i = 0; i < banks; ++i) {
        // The march expects the converted values, such as the spin in radians, and not those
        // written in the context.
        const zorl::fog_bank_data bank = zorl::fog_bank_as_sent(c.fog.banks[std::size_t(i)]);
        if (!bank.enabled)
            continue;
        // Banks are laid one after another over the result so far, so where two overlap their
        // order in the list shows.
        const glm::vec4 cover = zorl::test::fog_bank_cover(bank, c.eye_position,
                                                           zorl::test::sky_ray(bank, c.eye_position, d), c.time, noise);
        colour = glm::mix(colour, glm::vec3(cover), cover.a);
    }
    // The clamp comes last. Near the sun the colour can exceed 1, and fog is mixed into that
    // unclamped value, so clamping earlier would darken a sun seen through thin fog.
    return glm::clamp(colour, 0.0f, 1.0f);
}

// Rounds to the nearest step as the framebuffer does: 0.8 becomes 204 and 0.5 becomes 128.
rgba8 as_pixel(const glm::vec3& c)
{
    const auto byte = [](float v) { return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {byte(c.r), byte(c.g), byte(c.b), 255};
}

// A small repeating R8 picture on the fog-noise unit, sampled linearly without
// mipmaps so that the CPU can sample it the same way.
class noise_texture {
public:
    static constexpr int size = 32;

    explicit noise_texture(int unit)
    {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // The two waves together stay within 0.5 of the middle value, so the pattern fills
                // the range without being cut flat. The bytes are cut and not rounded, which does
                // no harm because the texture and the CPU sampler read the same array.
                const float v = 0.5f + 0.3f * std::sin(x * 0.9f + y * 0.4f) + 0.2f * std::cos(x * 0.3f - y * 1.3f);
                bytes_[std::size_t(y * size + x)] = std::uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f);
            }
        glGenTextures(1, &id_);
        // The texture stays bound to its own unit. Unit 0 is made active again at the end, so that
        // later texture binds do not replace the noise.
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, id_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, bytes_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        // The default minifying filter wants mipmaps. This texture has one level only and would
        // count as incomplete without this setting.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glActiveTexture(GL_TEXTURE0);
    }
    // The GL context must still be current here, so the object has to go before the test's context
    // does.
    ~noise_texture() { glDeleteTextures(1, &id_); }

    float sample(glm::vec2 uv) const
    {
        // Texel centres lie at half steps. For u = 0 this gives -0.5, hence base -1 and fraction
        // 0.5: an even mix of texels -1 and 0, with -1 wrapping to 31.
        const glm::vec2 t = uv * float(size) - 0.5f;
        const glm::vec2 base = glm::floor(t);
        const glm::vec2 f = t - base;
        const auto at = [&](int x, int y) {
            // The remainder of a negative number is negative in C++, so the size is added and the
            // remainder taken once more: -1 becomes 31, as GL_REPEAT would have it.
            x = ((x % size) + size) % size;
            y = ((y % size) + size) % size;
            return bytes_[std::size_t(y * size + x)] / 255.0f;
        };
        const int x0 = int(base.x), y0 = int(base.y);
        return glm::mix(glm::mix(at(x0, y0), at(x0 + 1, y0), f.x), glm::mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), f.x),
                        f.y);
    }

private:
    GLuint id_ = 0;
    std::uint8_t bytes_[size * size] = {};
};

// The fragment stage ignores light and fog, so what it covers has one known colour: 0.8, 0.1, 0.2,
// or 204, 26, 51 in bytes.
std::shared_ptr<zorl::shader> flat_colour_shader()
{
    auto made = std::make_shared<zorl::shader>(
        "#version 330 core\nlayout(location = 0) in vec3 a_position;\nuniform mat4 u_model;\nuniform mat4 u_view;\n"
        "uniform mat4 u_projection;\nvoid main() { gl_Position = u_projection * u_view * u_model * vec4(a_position, "
        "1.0); }\n",
        "#version 330 core\nout vec4 frag_color;\nvoid main() { frag_color = vec4(0.8, 0.1, 0.2, 1.0); }\n",
        zorl::shader::source_strings);
    made->compile();
    return made;
}

// Owns the framebuffer that the pictures are read from. Drawing does not bind it, so while this
// object is in use no other framebuffer may be bound in its place.
class sky_target {
public:
    sky_target() : target_(sky_width, sky_height) {}

    // Clears to black at depth 1, draws what comes first (if anything), then the sky,
    // as the renderer does: one list, depth test less-or-equal.
    std::vector<rgba8> draw(zorl::sky& sky, const zorl::draw_context& context, zorl::render_object_3d* first = nullptr)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        // Depth is cleared to 1, the largest value, and a fragment lying exactly there passes
        // less-or-equal but would fail the default less.
        glDepthFunc(GL_LEQUAL);
        zorl::draw_list list;
        if (first)
            first->draw(list, context);
        sky.draw(list, context);
        // The state is new for each picture, so nothing it remembers from an earlier list can
        // leave out a command, and it has to begin with the context before it plays.
        zorl::draw_state state;
        state.begin(context);
        state.play_all(list);
        return zorl::test::read_pixels(sky_width, sky_height);
    }

private:
    zorl::test::framebuffer target_;
};

// The worst value is the largest difference in one colour channel. Together with the share it
// tells a few stray pixels from a picture that is wrong all over.
struct comparison {
    int worst = 0;
    double off_share = 0.0; // share of pixels more than the tolerance away
};

// Compares red, green and blue and leaves alpha out. A pixel counts as off only when it differs by
// more than the tolerance.
comparison compare_with_copy(const std::vector<rgba8>& pixels, const zorl::sky_settings& s, const zorl::draw_context& c,
                             const zorl::test::noise_sampler& noise, int tolerance)
{
    comparison out;
    int off = 0;
    for (int y = 0; y < sky_height; ++y)
        for (int x = 0; x < sky_width; ++x) {
            const rgba8 want = as_pixel(expected_sky(s, c, direction_of(c, x, y), noise));
            const rgba8 got = pixels[std::size_t(y * sky_width + x)];
            const int diff = std::max({std::abs(want.r - got.r), std::abs(want.g - got.g), std::abs(want.b - got.b)});
            out.worst = std::max(out.worst, diff);
            off += diff > tolerance;
        }
    out.off_share = double(off) / (sky_width * sky_height);
    return out;
}

// This is column 48 of row 32, whose centre lies half a pixel to the right of the axis and half a
// pixel below it.
rgba8 centre_pixel(const std::vector<rgba8>& pixels)
{
    return pixels[std::size_t((sky_height / 2) * sky_width + sky_width / 2)];
}

// Zenith, horizon with the ground below it, and the sun seen close up, each whole
// picture against the CPU copy of the fragment stage.
TEST_F(gl_sky, zenith_horizon_and_sun_match_the_colour_model)
{
    auto box = std::make_shared<zorl::boxmesh>();
    zorl::sky sky(box);
    sky_target target;
    const glm::vec3 sun = glm::normalize(glm::vec3(0.3f, 0.5f, -1.0f));
    struct row {
        const char* name;
        view camera;
        bool light_on;
    };
    // The two sun rows look straight at the sun through only 8 degrees, about 8 pixels a degree,
    // so the disc of 1.6 degrees is some 13 pixels in radius and its soft edge can be compared.
    const row rows[] = {
        {"sky_zenith", {{0, 2, 0}, {0, 1, 0}, {0, 0, -1}, 70.0f}, true},
        {"sky_horizon", {{0, 2, 0}, {-1, 0, 0}, {0, 1, 0}, 70.0f}, true},
        {"sky_sun", {{0, 2, 0}, sun, {0, 1, 0}, 8.0f}, true},
        {"sky_sun_light_off", {{0, 2, 0}, sun, {0, 1, 0}, 8.0f}, false},
    };
    // No banks are set in this test, so the noise is never looked up.
    const zorl::test::noise_sampler no_noise = [](glm::vec2) { return 0.0f; };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        zorl::draw_context context = r.camera.context();
        // The sun is given at length 3 so that the shader's result depends on the direction being
        // normalised.
        context.light.direction = sun * 3.0f;
        context.light.enabled = r.light_on;
        const std::vector<rgba8> pixels = target.draw(sky, context);
        zorl::test::save_png(r.name, sky_width, sky_height, pixels);
        const comparison c = compare_with_copy(pixels, sky.settings(), context, no_noise, 2);
        // Differences up to 2 are rounding. Up to 61 of the 6144 pixels may exceed that, but none
        // by more than 4.
        EXPECT_LE(c.worst, 4);
        EXPECT_LT(c.off_share, 0.01);
    }

    // The plain facts behind those pictures.
    const zorl::sky_settings& s = sky.settings();
    zorl::draw_context up = rows[0].camera.context();
    up.light.direction = sun;
    // Straight up, the halo has faded out and the sun is too far off for its glow to count, so the
    // zenith colour alone is left.
    EXPECT_TRUE(zorl::test::near(centre_pixel(target.draw(sky, up)), as_pixel(s.zenith), 3));
    zorl::draw_context level = rows[1].camera.context();
    level.light.direction = sun;
    const std::vector<rgba8> horizon = target.draw(sky, level);
    // Column 5 is on the side turned away from the sun, so neither glow nor halo tints these two
    // samples. The bottom row looks down to a height of about -0.45, well past the -0.25 where the
    // ground colour is complete.
    EXPECT_TRUE(zorl::test::near(horizon[std::size_t((sky_height / 2) * sky_width + 5)], as_pixel(s.horizon), 3));
    EXPECT_TRUE(zorl::test::near(horizon[std::size_t((sky_height - 1) * sky_width + 5)], as_pixel(s.ground), 3));
    zorl::draw_context at_sun = rows[2].camera.context();
    at_sun.light.direction = sun;
    // At the centre of the disc the sum passes 1 in each channel, and the clamp turns it into pure
    // white.
    EXPECT_EQ(centre_pixel(target.draw(sky, at_sun)), (rgba8{255, 255, 255, 255}));
    at_sun.light.enabled = false;
    const rgba8 no_sun = centre_pixel(target.draw(sky, at_sun));
    EXPECT_TRUE(zorl::test::near(no_sun, as_pixel(expected_sky(s, at_sun, sun, no_noise)), 2));
    EXPECT_LT(no_sun.r, 200);
}

// The disc: full inside 1.2 degrees, gone beyond 1.6 (default size, no glow).
TEST_F(gl_sky, the_sun_disc_has_the_set_angular_radius)
{
    zorl::sky sky(std::make_shared<zorl::boxmesh>());
    sky.settings().sun_glow = 0.0f;
    sky.settings().sun_color = {1, 1, 1};
    // With a black sky and no glow, light in the picture can come from the disc alone.
    sky.settings().zenith = sky.settings().horizon = sky.settings().ground = {0, 0, 0};
    sky_target target;
    view camera{{0, 0, 0}, {0, 0, -1}, {0, 1, 0}, 8.0f};
    zorl::draw_context context = camera.context();
    context.light.direction = {0, 0, -1};
    const std::vector<rgba8> pixels = target.draw(sky, context);
    int inner_dark = 0, outer_lit = 0;
    for (int y = 0; y < sky_height; ++y)
        for (int x = 0; x < sky_width; ++x) {
            // Rounding may push the cosine just above 1, where acos gives no number, hence the
            // limit. The negated z is the dot product with the sun's direction, 0 0 -1.
            const float degrees = std::acos(std::min(1.0f, -direction_of(context, x, y).z)) / 0.017453292f;
            const rgba8 p = pixels[std::size_t(y * sky_width + x)];
            // The limits 1.15 and 1.65 stand 0.05 degrees clear of the true edges, 1.2 and 1.6, so
            // pixels on the edge itself are not judged.
            inner_dark += degrees < 1.15f && p.r < 250;
            outer_lit += degrees > 1.65f && p.r > 0;
        }
    EXPECT_EQ(inner_dark, 0);
    EXPECT_EQ(outer_lit, 0);
}

// A box drawn first keeps its colour; the sky fills only what nothing covered, and
// writes no depth.
TEST_F(gl_sky, a_box_in_front_keeps_its_colour)
{
    zorl::sky sky(std::make_shared<zorl::boxmesh>());
    zorl::mesh_instance_3d box(std::make_shared<zorl::boxmesh>());
    box.set_shader(flat_colour_shader());
    box.set_position({0, 0, -4});
    sky_target target;
    zorl::draw_context context = view{}.context();
    const std::vector<rgba8> pixels = target.draw(sky, context, &box);
    zorl::test::save_png("sky_behind_a_box", sky_width, sky_height, pixels);

    EXPECT_TRUE(zorl::test::near(centre_pixel(pixels), (rgba8{204, 26, 51, 255}), 1));
    // Column 5 of the top row, which the box does not cover.
    const rgba8 corner = pixels[5];
    EXPECT_TRUE(zorl::test::near(
        corner,
        as_pixel(expected_sky(sky.settings(), context, direction_of(context, 5, 0), [](glm::vec2) { return 0.0f; })),
        3))
        << corner;
    // glReadPixels counts rows from the bottom, so this is the same top-row pixel as the corner
    // above. The cleared value 1 must still be there.
    GLfloat depth = 0.0f;
    glReadPixels(5, sky_height - 1, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_EQ(depth, 1.0f);
}

// Fog banks seen from outside, from inside a ring's hole and from above, against
// the CPU copy of the march (the noise sampled from the same small picture).
TEST_F(gl_sky, fog_bank_cover_matches_the_cpu_march)
{
    // 13 is the noise unit that a fresh draw context sends. The sampler refers to this object, so
    // the object has to outlive it.
    noise_texture noise(13);
    const zorl::test::noise_sampler sampler = [&](glm::vec2 uv) { return noise.sample(uv); };
    zorl::sky sky(std::make_shared<zorl::boxmesh>());
    sky_target target;

    // The bank reaches from z -50 to z -10, so an eye near the origin looks at it from outside.
    zorl::fog_bank_data marsh;
    marsh.enabled = true;
    marsh.centre = {0, 0, -30};
    marsh.radius = 20.0f;
    marsh.bottom = -2.0f;
    marsh.top = 6.0f;
    marsh.density = 0.6f;
    marsh.color = {0.85f, 0.8f, 0.75f};
    marsh.billow = 6.0f;
    marsh.spin = 12.0f;

    // A copy of the marsh, so the heights, the billow and the spin stay the same. The eye of the
    // ring view is under 4 units from the centre, well within the hole of radius 12.
    zorl::fog_bank_data ring = marsh;
    ring.centre = {0, -1, 0};
    ring.radius = 40.0f;
    ring.inner = 12.0f;
    ring.density = 0.9f;
    ring.color = {0.6f, 0.7f, 0.9f};

    struct row {
        const char* name;
        view camera;
        std::vector<zorl::fog_bank_data> banks;
        bool any_fog;
    };
    // The last row hangs 20 above the marsh and looks level. Its steepest rays fall 15 degrees,
    // about 5 units by the time they have passed the radius of 20, so they stay far above the top
    // at 6 and meet no fog.
    const row rows[] = {
        {"sky_bank_outside", {{0, 1, 0}, {0, -0.1f, -1}, {0, 1, 0}, 70.0f}, {marsh}, true},
        {"sky_bank_ring_hole", {{2, 1, 3}, {1, -0.05f, 0.3f}, {0, 1, 0}, 90.0f}, {ring, marsh}, true},
        {"sky_bank_from_above", {{0, 20, -30}, {1, 0, 0}, {0, 1, 0}, 30.0f}, {marsh}, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        zorl::draw_context context = r.camera.context();
        context.time = 37.0f;
        context.light.direction = glm::normalize(glm::vec3(1, 0.4f, 0.2f));
        context.fog.banks = r.banks;
        const std::vector<rgba8> pixels = target.draw(sky, context);
        zorl::test::save_png(r.name, sky_width, sky_height, pixels);
        // The march gathers more rounding than the plain sky, so the tolerance is 4 here and up to
        // 122 of the 6144 pixels may exceed it.
        const comparison c = compare_with_copy(pixels, sky.settings(), context, sampler, 4);
        EXPECT_LT(c.off_share, 0.02) << "worst " << c.worst;

        // Fog shows (or does not) compared with the same sky without banks.
        zorl::draw_context clear = context;
        clear.fog.banks.clear();
        const std::vector<rgba8> bare = target.draw(sky, clear);
        int differing = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i)
            differing += !zorl::test::near(pixels[i], bare[i], 2);
        // Without this count, a shader and a copy that both left out the fog would agree and pass.
        // At least 308 pixels must change where fog is expected, and none where it is not.
        if (r.any_fog) {
            EXPECT_GT(differing, sky_width * sky_height / 20);
        } else {
            EXPECT_EQ(differing, 0);
        }
    }

    // Inside the ring's hole: the fog starts beyond the hole's edge, so a look down
    // at the ground a few units away shows the bare sky colour.
    zorl::draw_context hole = view{{2, 1, 3}, {0, -1, 0.01f}, {0, 0, -1}, 20.0f}.context();
    hole.time = 37.0f;
    // Only the ring is set, so any change in the downward look would have to come from fog inside
    // its hole.
    hole.fog.banks = {ring};
    const rgba8 down = centre_pixel(target.draw(sky, hole));
    hole.fog.banks.clear();
    EXPECT_TRUE(zorl::test::near(down, centre_pixel(target.draw(sky, hole)), 1));

    // A bank sent disabled is skipped.
    zorl::draw_context off = rows[0].camera.context();
    off.fog.banks = {marsh};
    // The two pictures must match exactly, without a tolerance, since a skipped bank takes no part
    // in the colour.
    off.fog.banks[0].enabled = false;
    const std::vector<rgba8> skipped = target.draw(sky, off);
    off.fog.banks.clear();
    EXPECT_EQ(skipped, target.draw(sky, off));
}

// The lit program lays the same banks over surfaces, marched from the eye to the
// surface: an unlit wall behind a bank against the CPU copy along that shorter look.
TEST_F(gl_sky, lit_surfaces_take_the_same_bank_cover_as_the_sky)
{
    noise_texture noise(13);
    const zorl::test::noise_sampler sampler = [&](glm::vec2 uv) { return noise.sample(uv); };
    const glm::vec3 wall_colour{0.2f, 0.5f, 0.3f};
    zorl::mesh_instance_3d wall(zorl::test::wall_mesh(80.0f, wall_colour));
    wall.set_shader(zorl::test::lit_shader());
    // The material leaves the wall unlit, so its pixels are the plain wall colour plus whatever
    // the fog adds.
    wall.set_material(zorl::test::plain_material(1.0f, false));
    // The wall stands inside the bank, which reaches from z -10 to z -50. A march that ran on
    // behind the surface would gather too much fog, and the comparison would show it.
    const float wall_z = -38.0f;
    wall.set_position({0, 0, wall_z});

    zorl::fog_bank_data marsh;
    marsh.enabled = true;
    marsh.centre = {0, 0, -30};
    marsh.radius = 20.0f;
    marsh.inner = 3.0f;
    marsh.bottom = -2.0f;
    marsh.top = 6.0f;
    marsh.density = 0.6f;
    marsh.color = {0.85f, 0.8f, 0.75f};
    marsh.billow = 6.0f;
    marsh.spin = -20.0f;

    zorl::test::framebuffer target(sky_width, sky_height);
    zorl::draw_context context = view{{0, 1, 0}, {0, -0.1f, -1}, {0, 1, 0}, 70.0f}.context();
    context.time = 37.0f;
    context.fog.banks = {marsh};
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    zorl::draw_list list;
    wall.draw(list, context);
    zorl::draw_state state;
    state.begin(context);
    state.play_all(list);
    const std::vector<rgba8> pixels = zorl::test::read_pixels(sky_width, sky_height);
    zorl::test::save_png("sky_bank_over_a_lit_wall", sky_width, sky_height, pixels);

    // The CPU march takes the bank as it is sent, for example with the spin of -20 degrees as
    // about -0.349 radians.
    const zorl::fog_bank_data sent = zorl::fog_bank_as_sent(marsh);
    int off = 0, fogged = 0;
    for (int y = 0; y < sky_height; ++y)
        for (int x = 0; x < sky_width; ++x) {
            const glm::vec3 d = direction_of(context, x, y);
            // Stretches the unit direction until it ends on the wall. The eye is at z 0, so the
            // factor is -38 / d.z, positive because d.z is negative, and the length of the result
            // is the distance to the surface.
            const glm::vec3 look = d * ((wall_z - context.eye_position.z) / d.z);
            const glm::vec4 cover = zorl::test::fog_bank_cover(sent, context.eye_position, look, context.time, sampler);
            const rgba8 want = as_pixel(glm::mix(wall_colour, glm::vec3(cover), cover.a));
            const rgba8 got = pixels[std::size_t(y * sky_width + x)];
            off += !zorl::test::near(want, got, 4);
            fogged += cover.a > 0.05f;
        }
    // At least 615 pixels must carry visible fog, so that a bare wall cannot pass; fewer than 122
    // may differ by more than 4.
    EXPECT_GT(fogged, sky_width * sky_height / 10);
    EXPECT_LT(off, sky_width * sky_height / 50);
}

// Noon, dusk and night, wide pictures for the eye; night has stars above the
// horizon only, and they twinkle but stay put.
TEST_F(gl_sky, noon_dusk_and_night)
{
    zorl::sky sky(std::make_shared<zorl::boxmesh>());
    sky_target target;
    // The gaze is tilted a little upwards, but the wide angle keeps the horizon and some ground in
    // the picture.
    view wide{{0, 2, 0}, glm::normalize(glm::vec3(0, 0.25f, -1)), {0, 1, 0}, 100.0f};

    struct row {
        const char* name;
        zorl::sky_settings look;
        glm::vec3 sun;
        bool light_on;
    };
    zorl::sky_settings noon;
    zorl::sky_settings dusk;
    dusk.zenith = {0.18f, 0.2f, 0.42f};
    dusk.horizon = {0.95f, 0.55f, 0.3f};
    dusk.ground = {0.2f, 0.16f, 0.16f};
    dusk.sun_color = {1.0f, 0.55f, 0.25f};
    dusk.sun_size = 2.4f;
    dusk.sun_glow = 0.8f;
    dusk.horizon_falloff = 0.3f;
    zorl::sky_settings night;
    night.zenith = {0.01f, 0.015f, 0.05f};
    night.horizon = {0.05f, 0.07f, 0.12f};
    night.ground = {0.02f, 0.02f, 0.03f};
    night.stars = 0.9f;
    const row rows[] = {
        {"sky_noon", noon, glm::normalize(glm::vec3(0.2f, 0.9f, -0.6f)), true},
        {"sky_dusk", dusk, glm::normalize(glm::vec3(-0.3f, 0.03f, -1.0f)), true},
        {"sky_night", night, {0, -1, 0}, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The whole set of settings is replaced, so nothing of the previous row's look stays
        // behind.
        sky.set_settings(r.look);
        zorl::draw_context context = wide.context();
        context.light.direction = r.sun;
        context.light.enabled = r.light_on;
        context.time = 3.0f;
        const std::vector<rgba8> pixels = target.draw(sky, context);
        zorl::test::save_png(r.name, sky_width, sky_height, pixels);
        // The rows without stars are drawn and saved as pictures, with no check on their pixels.
        if (r.look.stars == 0.0f)
            continue;
        int above = 0, below = 0;
        for (int y = 0; y < sky_height; ++y)
            for (int x = 0; x < sky_width; ++x) {
                // The CPU copy knows no stars, so its colour is the background that a star has to
                // outshine. The night sky's red stays near 13 at most, and a jump of more than 60
                // is counted as a star.
                const rgba8 base = as_pixel(
                    expected_sky(r.look, context, direction_of(context, x, y), [](glm::vec2) { return 0.0f; }));
                if (pixels[std::size_t(y * sky_width + x)].r > base.r + 60)
                    ++(direction_of(context, x, y).y > 0.0f ? above : below);
            }
        EXPECT_GT(above, 3);
        EXPECT_EQ(below, 0);
    }
}

// Through the renderer: the scene's sky fills what the solid box left, the box keeps
// its colour, and the sky follows the eye wherever the camera goes.
class gl_sky_scene : public zorl::test::window_test {};

TEST_F(gl_sky_scene, the_renderer_draws_the_scene_sky_behind_the_solid_objects)
{
    if (!window)
        return;
    // These sizes must be the ones that direction_of assumes, or the expected colours would belong
    // to other pixels.
    window->width = sky_width;
    window->height = sky_height;
    auto renderer = std::make_shared<zorl::renderer_3d>(window);
    // Bloom would spread light between pixels and blur the exact colours checked below.
    renderer->bloom().set_enabled(false);
    auto scene = std::make_shared<zorl::scene_3d>();
    renderer->set_scene(scene);
    auto sky = std::make_shared<zorl::sky>(std::make_shared<zorl::boxmesh>());
    scene->set_sky(sky);
    auto box = std::make_shared<zorl::mesh_instance_3d>(zorl::test::box_mesh({1, 0, 0}));
    // Joining the scene hands the child the scene's (empty) shader: set its own after.
    scene->add_child(box);
    box->set_shader(zorl::test::lit_shader());
    box->set_material(zorl::test::plain_material(1.0f, false));
    // The camera is moved far from the origin, so a sky that stayed there would not be around the
    // eye. The box goes 5 units ahead of the camera, into the middle of the picture.
    scene->camera()->set_position({40.0f, 3.0f, 5.0f});
    box->set_position({40.0f, 3.0f, 0.0f});

    renderer->draw_frame();
    zorl::test::save_framebuffer_png("sky_in_a_scene", sky_width, sky_height);
    // Collecting fills the context with the camera the frame was drawn with, which the CPU copy
    // needs for its directions.
    zorl::draw_context context;
    renderer->collect(scene, context);
    EXPECT_EQ(sky->position(), context.eye_position);
    EXPECT_EQ(zorl::test::read_pixel(sky_width / 2, sky_height / 2, sky_height), (rgba8{255, 0, 0, 255}));
    // Two opposite corners and the middle of the left edge, all clear of the box, take in sky
    // above, at and below the horizon.
    for (glm::ivec2 at : {glm::ivec2(2, 2), glm::ivec2(sky_width - 3, sky_height - 3), glm::ivec2(2, sky_height / 2)}) {
        const rgba8 want = as_pixel(
            expected_sky(sky->settings(), context, direction_of(context, at.x, at.y), [](glm::vec2) { return 0.0f; }));
        EXPECT_TRUE(zorl::test::near(zorl::test::read_pixel(at.x, at.y, sky_height), want, 3)) << at.x << "," << at.y;
    }
    // The sky and the box hold the scene as their container while the scene holds them. These
    // rings are cut by hand, since shared pointers cannot free them.
    scene->set_sky(nullptr);
    sky->set_container(nullptr);
    scene->remove_child(box);
}

// A level's sun is turned up into the sky (pitch 50): its front vector points from
// the scene towards the sun. Looking along it shows the disc; the ground is lit from
// above, and the box's shadow falls on the side away from the sun.
class gl_sky_sun : public zorl::test::renderer_test {};

TEST_F(gl_sky_sun, the_sun_shines_from_where_the_sky_draws_it)
{
    if (!window)
        return;
    renderer->bloom().set_enabled(false);
    auto sky = std::make_shared<zorl::sky>(std::make_shared<zorl::boxmesh>());
    scene->set_sky(sky);
    auto sun = std::make_shared<zorl::light>();
    sun->set_rotation({50.0f, -30.0f, 0.0f});
    sun->set_ambient(glm::vec3(0.25f));
    scene->set_light(sun);
    // The sine of 50 degrees is about 0.77, so this confirms that a positive pitch turns the
    // light's front upwards before the pictures rely on it.
    ASSERT_GT(sun->front().y, 0.7f);

    renderer->shadow_map().set_enabled(true);
    renderer->shadow_map().set_distance(20.0f);
    renderer->set_depth_shader(zorl::test::depth_shader());
    std::vector<std::shared_ptr<zorl::mesh_instance_3d>> solids;
    for (auto [mesh, position] :
         {std::pair{zorl::test::ground_mesh(10.0f, glm::vec3(0.8f)), glm::vec3(0.0f)},
          std::pair{zorl::test::box_mesh({0.8f, 0.3f, 0.2f}, glm::vec3(2.0f)), glm::vec3(0, 1, 0)}}) {
        auto solid = std::make_shared<zorl::mesh_instance_3d>(mesh);
        scene->add_child(solid);
        // The shader has to be set after the child is added, because joining the scene hands down
        // the scene's own.
        solid->set_shader(lit);
        solid->set_material(zorl::test::plain_material(1.0f, true));
        solid->set_position(position);
        solids.push_back(solid);
    }

    // The ground from above, the box in the middle.
    scene->camera()->set_position({0.0f, 6.0f, 9.0f});
    scene->camera()->set_rotation({-35.0f, 0.0f, 0.0f});
    renderer->draw_frame();
    zorl::test::save_framebuffer_png("sky_sun_lights_the_ground", width, height);
    // The light travels down and towards +z and -x past the box.
    const rgba8 shadowed = pixel_at({-0.6f, 0.0f, 1.5f});
    // From the first point the way towards the sun leads through the box; from x 2.5 it leads off
    // towards +x and misses it.
    const rgba8 sunlit = pixel_at({2.5f, 0.0f, 1.5f});
    EXPECT_GT(int(sunlit.r), int(shadowed.r) + 60) << sunlit << " " << shadowed;

    // Looking the way the light's front points: the sun's disc.
    scene->camera()->set_rotation(sun->rotation());
    renderer->draw_frame();
    const rgba8 middle = pixel(width / 2, height / 2);
    // The disc saturates to white, so the three channels together must reach 750 of the possible
    // 765.
    EXPECT_GE(int(middle.r) + middle.g + middle.b, 3 * 250) << middle;

    scene->set_sky(nullptr);
    sky->set_container(nullptr);
    for (const auto& solid : solids)
        scene->remove_child(solid);
}

} // namespace
