// Each element's cast glow and the level-up glow drawn for real through the particle
// program: a caster at the origin seen from the front, its emitters drawn frame by
// frame with a fixed step into a half-float target (as the renderer's glow pass
// receives the frame, so that bright colours are not clipped to white), the picture
// saved, and its colour checked against the element's.
#include "game/effects/cast_glow.h"
#include "game/effects/spell_elements.h"
#include "game/effects/spell_particles.h"

#include "engine/render/draw_context.h"
#include "engine/render/draw_list.h"
#include "engine/render/draw_state.h"
#include "engine/scene/particle_emitter.h"
#include "engine/scene/scene_3d.h"

#include "tests/game/effects/effect_skills.h"
#include "tests/support/gl_test.h"

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>

#include <array>

namespace {

using glm::vec3;
using zorl::test::rgba8;

constexpr int width = 240;
constexpr int height = 240;
constexpr float step = 1.0f / 30.0f;
const vec3 unit_point(0.0f, 0.0f, 0.0f);
const vec3 hand_point(0.35f, 1.3f, 0.3f);

class gl_spell_glows : public zorl::test::gl_test {
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        // The spell particles draw with the engine's particle program, kept for the process.
        allow_cached_gpu_objects();
        vessarine::test::load_effect_skills();
    }
    void TearDown() override
    {
        vessarine::read_skills("");
        gl_test::TearDown();
    }

    // Advances the set and draws every emitter it holds, frames times; the picture of
    // the last frame stays in the bound target.
    void run(vessarine::spell_particles& set, int frames)
    {
        zorl::draw_context context;
        context.eye_position = {0.0f, 1.2f, 4.5f};
        context.view = glm::lookAt(context.eye_position, vec3(0.0f, 1.0f, 0.0f), vec3(0, 1, 0));
        context.projection = glm::perspective(glm::radians(60.0f), float(width) / height, 0.1f, 100.0f);
        context.frame_seconds = step;
        for (int frame = 0; frame < frames; ++frame) {
            set.update(step);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            zorl::draw_list list;
            for (const auto& e : set.entries())
                e.emitter->draw(list, context);
            zorl::draw_state state;
            state.begin(context);
            state.play_all(list);
        }
    }
};

// A half-float colour target with depth, bound while it lives.
struct float_target {
    GLuint framebuffer = 0, colour = 0, depth = 0;
    float_target()
    {
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, width, height, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, width, height);
    }
    ~float_target()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &depth);
        glDeleteTextures(1, &colour);
    }
    float_target(const float_target&) = delete;
    float_target& operator=(const float_target&) = delete;
};

// Linear RGB, rows from the top.
std::vector<vec3> read_colours()
{
    std::vector<float> raw(std::size_t(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_FLOAT, raw.data());
    std::vector<vec3> out(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float* p = &raw[(std::size_t(height - 1 - y) * width + x) * 3];
            out[std::size_t(y) * width + x] = {p[0], p[1], p[2]};
        }
    return out;
}

// Saved with a soft roll-off above 1, so that hues of bright cores still show.
void save(const std::string& name, const std::vector<vec3>& colours)
{
    std::vector<rgba8> pixels(colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const vec3 c = glm::min(2.0f * colours[i] / (1.0f + colours[i]), vec3(1.0f));
        pixels[i] = {std::uint8_t(c.r * 255 + 0.5f), std::uint8_t(c.g * 255 + 0.5f), std::uint8_t(c.b * 255 + 0.5f),
                     255};
    }
    zorl::test::save_png(name, width, height, pixels);
}

// Summed channels of the picture.
std::array<double, 3> totals(const std::vector<vec3>& colours)
{
    std::array<double, 3> sum{};
    for (const vec3& c : colours) {
        sum[0] += c.r;
        sum[1] += c.g;
        sum[2] += c.b;
    }
    return sum;
}

int strongest(const std::array<double, 3>& c) { return c[0] >= c[1] && c[0] >= c[2] ? 0 : c[1] >= c[2] ? 1 : 2; }
int weakest(const std::array<double, 3>& c) { return c[0] <= c[1] && c[0] <= c[2] ? 0 : c[1] <= c[2] ? 1 : 2; }

TEST_F(gl_spell_glows, every_elements_cast_glow_shows_in_its_own_colour)
{
    struct row {
        const char* id;
        const char* element;
    };
    const row rows[] = {
        {"fire_bolt", "fire"},     {"ice_lance", "ice"}, {"spark", "lightning"}, {"holy_light", "holy"},
        {"shadow_bolt", "shadow"}, {"thorns", "nature"}, {"missile", "arcane"},
    };
    float_target target;
    for (const row& r : rows) {
        const auto look = vessarine::cast_particles_look_for(r.id);
        ASSERT_TRUE(look) << r.id;
        auto scene = std::make_shared<zorl::scene_3d>();
        vessarine::spell_particles set(scene);
        set.start_cast(1, unit_point, hand_point, *look, 3.0f);
        run(set, 45);
        const std::vector<vec3> pixels = read_colours();
        save(std::string("cast_glow_") + r.element, pixels);

        const vessarine::element_colour_set colours = vessarine::element_colours(r.element);
        const std::array<double, 3> mid{colours.mid.r, colours.mid.g, colours.mid.b};
        const std::array<double, 3> sum = totals(pixels);
        EXPECT_GT(sum[0] + sum[1] + sum[2], 200.0) << r.element << ": hardly anything drawn";
        EXPECT_EQ(strongest(sum), strongest(mid))
            << r.element << " totals " << sum[0] << " " << sum[1] << " " << sum[2];
        EXPECT_EQ(weakest(sum), weakest(mid)) << r.element << " totals " << sum[0] << " " << sum[1] << " " << sum[2];

        // The glow is gathered at the caster: the corners stay black.
        for (const vec3& corner : {pixels.front(), pixels[width - 1], pixels.back()})
            EXPECT_EQ(corner, vec3(0.0f)) << r.element;
    }
}

TEST_F(gl_spell_glows, a_level_up_rises_gold_around_the_unit)
{
    float_target target;
    auto scene = std::make_shared<zorl::scene_3d>();
    vessarine::spell_particles set(scene);
    set.level_up(1, unit_point);
    run(set, 30); // 1 s: the light at full strength
    const std::vector<vec3> pixels = read_colours();
    save("level_up_glow", pixels);
    ASSERT_EQ(set.lights().size(), 1u);

    const std::array<double, 3> sum = totals(pixels);
    EXPECT_GT(sum[0], sum[2] * 1.3) << "gold, not white";
    EXPECT_GE(sum[0], sum[1]);
    EXPECT_GT(sum[1], sum[2]);
    // Sparks ring the head (2.3 above the feet, drawn in the top part of the picture)
    // and the swirl the body: light in both halves.
    double top = 0, bottom = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const vec3 p = pixels[std::size_t(y) * width + x];
            (y < height / 2 ? top : bottom) += p.r + p.g + p.b;
        }
    EXPECT_GT(top, 50.0);
    EXPECT_GT(bottom, 50.0);
    EXPECT_EQ(pixels.front(), vec3(0.0f));
}

} // namespace
