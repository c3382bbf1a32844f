// The particle program drawn for real: single particles land where a CPU copy of
// the vertex stage puts them, and every style draws into a picture of its own.
#include "engine/render/draw_context.h"
#include "engine/render/draw_list.h"
#include "engine/render/draw_state.h"
#include "engine/scene/particle_emitter.h"
#include "tests/support/gl_test.h"

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using zorl::test::rgba8;

// Every emitter shares one program, made on first use and kept for the process.
class gl_particle_shaders : public zorl::test::gl_test {
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        allow_cached_gpu_objects();
    }
};

constexpr int picture_width = 128;
constexpr int picture_height = 128;
constexpr float two_pi = 6.2831853f;

glm::vec3 fract(glm::vec3 v) { return v - glm::floor(v); }

// The program's per-particle random numbers. It takes sin of large products, so the
// GPU's answer may differ a little; callers compare positions with a tolerance.
glm::vec3 hash3(float n)
{
    const glm::vec3 s(std::sin(n), std::sin(n + 17.13f), std::sin(n + 41.71f));
    return fract(s * glm::vec3(43758.5453f, 22578.1459f, 19642.3491f));
}

struct particle {
    glm::vec3 centre; // world
    float size;       // world units across
};

// The vertex stage for particle 0 of a repeating emitter in styles 0, 2 and 7.
particle particle_zero(int style, float T, float L, float S, float R, float u_size, const glm::mat4& model,
                       const glm::vec3& span, const std::vector<glm::vec3>& path)
{
    const glm::vec3 r = hash3(0.0f);
    const float age = T / L - std::floor(T / L);
    const float seconds = age * L;
    const float angle = r.x * two_pi;
    const glm::vec2 around(std::cos(angle), std::sin(angle));
    const float where = r.z - std::floor(r.z);
    glm::vec3 local;
    float size = u_size;
    if (style == 0) {
        const float wobble = std::sin(T * 3.1f) * 0.12f * age;
        const float spread = R * (0.35f + r.y * 0.65f);
        local = {around.x * spread + wobble, seconds * S, around.y * spread};
        size *= (0.45f + r.z * 0.55f) * (1.0f - age * 0.75f);
    } else if (style == 7) {
        const float turn = T * S;
        const float bob = std::sin(T * 3.0f) * R * 0.15f;
        local = {std::cos(turn) * R, bob, std::sin(turn) * R};
        size *= 0.85f + 0.25f * std::sin(T * 6.0f);
    } else {
        const float reach = seconds * S * 2.2f;
        const float up = (r.y - 0.4f) * 1.6f;
        local = glm::normalize(glm::vec3(around.x, up, around.y)) * (R * (0.25f + r.z * 0.75f) + reach);
        size *= (0.25f + r.z * 0.4f) * (1.0f - age) * (1.0f - age);
    }
    glm::vec3 centre = glm::vec3(model * glm::vec4(local, 1.0f));
    if (path.size() == 2)
        centre += glm::mix(path[0], path[1], where);
    else
        centre += span * where;
    return {centre, size};
}

struct scene_camera {
    glm::vec3 eye{0, 0, 6};
    glm::mat4 view = glm::lookAt(eye, glm::vec3(0), glm::vec3(0, 1, 0));
    glm::mat4 projection = glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 100.0f);

    // x from the left, y from the top.
    glm::vec2 pixel_of(const glm::vec3& world) const
    {
        const glm::vec4 clip = projection * view * glm::vec4(world, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return {(ndc.x * 0.5f + 0.5f) * picture_width, (0.5f - ndc.y * 0.5f) * picture_height};
    }
};

// Draws the emitter once into the bound target, cleared black, with the given frame
// step (which is also the emitter's clock after a first draw).
void draw_emitter(zorl::particle_emitter& emitter, const scene_camera& camera, float seconds)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    zorl::draw_context context;
    context.view = camera.view;
    context.projection = camera.projection;
    context.eye_position = camera.eye;
    context.frame_seconds = seconds;
    zorl::draw_list list;
    emitter.draw(list, context);
    zorl::draw_state state;
    state.begin(context);
    state.play_all(list);
}

int brightness(rgba8 p) { return p.r + p.g + p.b; }

TEST_F(gl_particle_shaders, a_single_particle_lights_the_pixel_the_vertex_maths_predicts)
{
    struct row {
        const char* what;
        int style;
        glm::vec3 rotation, scale, span;
        std::vector<glm::vec3> path;
    };
    const row rows[] = {
        {"flame", 0, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {}},
        {"orbit", 7, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {}},
        // The span is a world offset: the emitter's rotation and scale leave it alone.
        {"spark on a span", 2, {0, 90, 0}, {2, 2, 2}, {3, 0, 0}, {}},
        {"flame on a path", 0, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {{-2, -1, 0}, {2, -1.5f, 0}}},
    };
    zorl::test::framebuffer target(picture_width, picture_height);
    const scene_camera camera;
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        zorl::particle_emitter emitter;
        emitter.set_count(1);
        emitter.set_style(r.style);
        emitter.set_radius(1.0f);
        emitter.set_size(0.5f);
        emitter.set_lifetime(1.1f);
        emitter.set_colours({1, 1, 1}, {1, 1, 1});
        emitter.set_position({0.5f, -0.25f, 0});
        emitter.set_rotation(r.rotation);
        emitter.set_scale(r.scale);
        emitter.set_span(r.span);
        emitter.set_path(r.path);
        const float T = 0.3f;
        draw_emitter(emitter, camera, T);

        const particle expected =
            particle_zero(r.style, T, 1.1f, 1.0f, 1.0f, 0.5f, emitter.model_matrix(), r.span, r.path);
        const glm::vec2 at = camera.pixel_of(expected.centre);
        const std::vector<rgba8> pixels = zorl::test::read_pixels(picture_width, picture_height);
        int best = 0;
        glm::vec2 brightest(-1.0f);
        for (int y = 0; y < picture_height; ++y)
            for (int x = 0; x < picture_width; ++x)
                if (int b = brightness(pixels[std::size_t(y) * picture_width + x]); b > best) {
                    best = b;
                    brightest = {x + 0.5f, y + 0.5f};
                }
        char name[64];
        std::snprintf(name, sizeof name, "particle_single_style_%d", r.style);
        zorl::test::save_png(name + std::string(r.path.empty() ? "" : "_path"), picture_width, picture_height, pixels);
        EXPECT_GT(best, 60) << "nothing was drawn";
        EXPECT_LT(glm::length(brightest - at), 2.5f)
            << "brightest at " << brightest.x << "," << brightest.y << ", predicted " << at.x << "," << at.y;
        // Far from the particle (more than its size away) the picture stays black.
        const glm::vec2 away = camera.pixel_of(expected.centre + glm::vec3(expected.size * 1.5f + 0.2f, 0, 0));
        if (away.x < picture_width) {
            EXPECT_EQ(brightness(zorl::test::read_pixel(int(away.x), int(away.y), picture_height)), 0);
        }
    }
}

// Births spread over 2 seconds with a lifetime of 1: nothing is left after 3 seconds.
TEST_F(gl_particle_shaders, a_once_burst_shows_nothing_after_its_last_particle_died)
{
    zorl::test::framebuffer target(picture_width, picture_height);
    const scene_camera camera;
    zorl::particle_emitter emitter;
    emitter.set_count(40);
    emitter.set_style(2);
    emitter.set_radius(0.5f);
    emitter.set_size(1.0f);
    emitter.set_lifetime(1.0f);
    emitter.set_once(true, 2.0f);

    draw_emitter(emitter, camera, 1.5f);
    const std::vector<rgba8> during = zorl::test::read_pixels(picture_width, picture_height);
    draw_emitter(emitter, camera, 1.5f);
    const std::vector<rgba8> after = zorl::test::read_pixels(picture_width, picture_height);

    const auto lit = [](const std::vector<rgba8>& pixels) {
        return std::count_if(pixels.begin(), pixels.end(), [](rgba8 p) { return brightness(p) > 0; });
    };
    EXPECT_GT(lit(during), 50);
    EXPECT_EQ(lit(after), 0);
}

// The arc's speed is the chance of a strike in a lifetime: 0 never strikes, 1 always.
TEST_F(gl_particle_shaders, the_arc_strikes_with_its_speed_as_the_chance)
{
    zorl::test::framebuffer target(picture_width, picture_height);
    const scene_camera camera;
    for (float chance : {0.0f, 1.0f}) {
        zorl::particle_emitter emitter;
        emitter.set_style(6);
        emitter.set_speed(chance);
        emitter.set_radius(1.5f);
        emitter.set_size(0.4f);
        long lit = 0;
        for (int frame = 0; frame < 4; ++frame) {
            draw_emitter(emitter, camera, 0.9f);
            const std::vector<rgba8> pixels = zorl::test::read_pixels(picture_width, picture_height);
            lit += std::count_if(pixels.begin(), pixels.end(), [](rgba8 p) { return brightness(p) > 0; });
        }
        if (chance == 0.0f) {
            EXPECT_EQ(lit, 0);
        } else {
            EXPECT_GT(lit, 200);
        }
    }
}

// The orbit's star at (0.25, 0) of its quad: fall about 0.507 where the circle gives 0.25.
TEST_F(gl_particle_shaders, an_orbit_particle_is_a_four_pointed_star)
{
    zorl::test::framebuffer target(picture_width, picture_height);
    const scene_camera camera;
    zorl::particle_emitter emitter;
    emitter.set_count(1);
    emitter.set_style(7);
    emitter.set_radius(0.0f);
    emitter.set_colours({1, 1, 1}, {1, 1, 1});
    // At clock 0 the size factor is 0.85 and the age 0.1.
    emitter.set_size(4.0f / 0.85f);
    draw_emitter(emitter, camera, 0.0f);
    zorl::test::save_framebuffer_png("particle_orbit_star", picture_width, picture_height);

    // The fragment stage's star and circle at a pixel's centre, life 0.9 at age 0.1.
    const float half_view = 6.0f * std::tan(glm::radians(30.0f)); // world units from centre to edge at z = 0
    const auto alpha_at = [&](int x, int y, bool star) {
        const glm::vec2 corner(((x + 0.5f) / picture_width * 2.0f - 1.0f) * half_view / 4.0f,
                               (1.0f - (y + 0.5f) / picture_height * 2.0f) * half_view / 4.0f);
        const float circle = std::pow(std::clamp(1.0f - glm::length(corner) * 2.0f, 0.0f, 1.0f), 2.0f);
        const glm::vec2 c = glm::abs(corner * 2.0f);
        const float arms = std::clamp(1.0f - (std::pow(c.x, 0.55f) + std::pow(c.y, 0.55f)), 0.0f, 1.0f);
        return (star ? std::max(arms * 1.6f, circle * 0.35f) : circle) * 0.81f;
    };
    // Quad 4 units across; (0.25, 0) of it is 1 unit right of the centre, about 82 by 64.
    const glm::vec2 arm = camera.pixel_of({1, 0, 0});
    int near_arm = 0;
    for (int y = 60; y < 68; ++y)
        for (int x = int(arm.x) - 3; x <= int(arm.x) + 3; ++x) {
            const rgba8 p = zorl::test::read_pixel(x, y, picture_height);
            EXPECT_NEAR(p.r, alpha_at(x, y, true) * 255.0f, 6.0f) << x << "," << y;
            near_arm = std::max<int>(near_arm, p.r);
        }
    // Where the arm reaches, the star outshines the plain disc it replaces.
    EXPECT_GT(near_arm, alpha_at(int(arm.x), 63, false) * 255.0f * 1.5f);
}

// The fragment stage at a particle's very centre (fall 1): each style's fade through
// the life, the mist's own shade, and how a dark emitter's output differs. Style 1
// with radius and speed 0 stays on the emitter, so it stands for the plain fade.
TEST_F(gl_particle_shaders, the_centre_of_a_particle_has_its_styles_life_and_colour)
{
    struct row {
        const char* what;
        int style;
        bool dark;
        float age; // also the clock, with a lifetime of 1
        float life;
    };
    const float pi = 3.14159265f;
    const auto smooth = [](float e0, float e1, float x) {
        const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
        return t * t * (3.0f - 2.0f * t);
    };
    const row rows[] = {
        {"plain", 1, false, 0.3f, 0.7f},
        {"plain, dark", 1, true, 0.3f, 0.7f},
        {"mist fades in and out", 9, false, 0.3f, std::sin(0.3f * pi)},
        {"converge, rising", 10, false, 0.3f, smooth(0.0f, 0.45f, 0.3f)},
        {"converge, dying", 10, false, 0.95f, 1.0f - smooth(0.9f, 1.0f, 0.95f)},
        {"wave, full", 12, false, 0.3f, 1.0f},
        {"wave, fading", 12, true, 0.8f, 1.0f - smooth(0.65f, 1.0f, 0.8f)},
    };
    zorl::test::framebuffer target(picture_width, picture_height);
    const scene_camera camera;
    // Half a pixel right of and below the middle: the centre of pixel (64, 64).
    const float pixel_world = 6.0f * std::tan(glm::radians(30.0f)) / (picture_width / 2.0f);
    const glm::vec3 at(0.5f * pixel_world, -0.5f * pixel_world, 0.0f);
    const glm::vec3 born{1.0f, 0.6f, 0.2f}, dying{0.2f, 0.4f, 1.0f};
    const float intensity = 0.8f;
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        zorl::particle_emitter emitter;
        emitter.set_count(1);
        emitter.set_style(r.style);
        emitter.set_dark(r.dark);
        emitter.set_radius(0.0f);
        emitter.set_speed(0.0f);
        emitter.set_size(3.0f);
        emitter.set_lifetime(1.0f);
        emitter.set_intensity(intensity);
        emitter.set_colours(born, dying);
        emitter.set_position(at);
        draw_emitter(emitter, camera, r.age);

        glm::vec3 colour = glm::mix(born, dying, r.age);
        if (r.style == 9) {
            const float tone = hash3(0.0f).y;
            colour *= glm::mix(glm::vec3(0.85f, 0.95f, 1.25f), glm::vec3(1.15f, 0.88f, 1.2f), tone) *
                glm::mix(0.6f, 1.45f, tone * 7.31f - std::floor(tone * 7.31f));
        }
        // Over black: added with source alpha, or painted with its alpha.
        const glm::vec3 want = r.dark ? colour * (r.life * intensity) : colour * intensity * (r.life * r.life);
        const rgba8 got = zorl::test::read_pixel(64, 64, picture_height);
        const int channels[3] = {got.r, got.g, got.b};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(channels[c], std::clamp(want[c], 0.0f, 1.0f) * 255.0f, 3.0f) << "channel " << c;
    }
}

// Every style, a stream of 64 at three clock readings, side by side in one picture.
// A style outside 0 .. 12 moves as the spark.
TEST_F(gl_particle_shaders, gallery_of_every_style)
{
    static const char* names[] = {"flame", "cloud",  "spark", "falling",  "swirl", "bolt", "arc",
                                  "orbit", "vortex", "mist",  "converge", "coil",  "wave"};
    zorl::test::framebuffer target(picture_width, picture_height);
    // From a little above, so that rings and orbits show as rings.
    const glm::vec3 eye(0, 2.5f, 5.5f);
    const scene_camera camera{eye, glm::lookAt(eye, glm::vec3(0, 0.2f, 0), glm::vec3(0, 1, 0))};
    std::vector<rgba8> gallery(std::size_t(picture_width) * 3 * picture_height * 13);
    std::vector<std::vector<rgba8>> spark;
    for (int style : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, -1}) {
        SCOPED_TRACE(style);
        zorl::particle_emitter emitter;
        emitter.set_count(64);
        emitter.set_style(style);
        emitter.set_radius(1.0f);
        emitter.set_size(0.35f);
        emitter.set_lifetime(1.5f);
        emitter.set_speed(style == 6 ? 1.0f : 1.2f); // the arc's speed is the chance of a strike
        emitter.set_position({0, style == 11 ? 2.2f : -0.6f, 0});
        emitter.set_colours({1.0f, 0.8f, 0.3f}, {0.9f, 0.2f, 0.6f});
        for (int shot = 0; shot < 3; ++shot) {
            draw_emitter(emitter, camera, shot == 0 ? 0.4f : 0.37f);
            const std::vector<rgba8> pixels = zorl::test::read_pixels(picture_width, picture_height);
            const long lit = std::count_if(pixels.begin(), pixels.end(), [](rgba8 p) { return brightness(p) > 30; });
            EXPECT_GT(lit, 20) << "shot " << shot;
            if (style == 2 || style == 13 || style == -1) {
                spark.push_back(pixels);
                continue;
            }
            for (int y = 0; y < picture_height; ++y)
                std::copy_n(pixels.begin() + std::ptrdiff_t(y) * picture_width, picture_width,
                            gallery.begin() + (std::ptrdiff_t(style) * picture_height + y) * picture_width * 3 +
                                shot * picture_width);
        }
        if (style == 2)
            for (int y = 0; y < picture_height * 3; ++y)
                std::copy_n(
                    spark[std::size_t(y / picture_height)].begin() + std::ptrdiff_t(y % picture_height) * picture_width,
                    picture_width,
                    gallery.begin() + (std::ptrdiff_t(2) * picture_height + y % picture_height) * picture_width * 3 +
                        (y / picture_height) * picture_width);
        if (style >= 0 && style <= 12) {
            std::vector<rgba8> tile(std::size_t(picture_width) * 3 * picture_height);
            std::copy_n(gallery.begin() + std::ptrdiff_t(style) * picture_height * picture_width * 3, tile.size(),
                        tile.begin());
            zorl::test::save_png(std::string("particle_style_") + (style < 10 ? "0" : "") + std::to_string(style) +
                                     "_" + names[style],
                                 picture_width * 3, picture_height, tile);
        }
    }
    zorl::test::save_png("particle_styles_gallery", picture_width * 3, picture_height * 13, gallery);

    // Styles 13 and -1 draw what style 2 draws, within a rounding step.
    ASSERT_EQ(spark.size(), 9u);
    for (std::size_t shot = 0; shot < 3; ++shot)
        for (std::size_t other : {3u, 6u})
            for (std::size_t p = 0; p < spark[shot].size(); ++p)
                ASSERT_TRUE(zorl::test::near(spark[shot][p], spark[other + shot][p], 2)) << "pixel " << p;
}

} // namespace
