// The character preview on a real context: a look is built once while unchanged, the
// drag turns it and it springs back, the head portrait is rendered three times per
// change and then reused, a preview in a given scene never renders, and the turned
// character is drawn into an interface window (test-output/gl_character_preview.png).
#include "game/front/character_preview.h"

#include "engine/gpu/shader.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/scene_3d.h"
#include "game/front/skin_catalogue.h"
#include "game/front/skin_effects.h"
#include "tests/game/front/front_test_support.h"
#include "tests/support/gl_context.h"
#include "tests/support/imgui_frame.h"
#include "tests/support/renderer_test.h"
#include "tests/support/skin_catalogue_reset.h"

#include <GL/glew.h>
#include <backends/imgui_impl_opengl3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace {

using vessarine::character_preview;
using vessarine::outfit;
using zorl::test::rgba8;

TEST(character_preview_turn, springs_back_through_the_nearest_front)
{
    struct step {
        float yaw, dt, expected;
    };
    const step steps[] = {
        {45.0f, 1.0f / 60.0f, 45.0f * (1.0f - 2.5f / 60.0f)},
        {350.0f, 1.0f / 60.0f, -10.0f * (1.0f - 2.5f / 60.0f)}, // back through 360
        {-190.0f, 0.1f, 170.0f * 0.75f},
        {45.0f, 0.4f, 0.0f}, // k reaches 1: snapped
        {45.0f, 2.0f, 0.0f},
        {0.0f, 1.0f / 60.0f, 0.0f},
    };
    for (const step& s : steps)
        EXPECT_NEAR(vessarine::spring_back_yaw(s.yaw, s.dt), s.expected, 1e-4f) << s.yaw;
}

class gl_character_preview : public zorl::test::renderer_test {
protected:
    void SetUp() override
    {
        renderer_test::SetUp();
        if (!window)
            return;
        wardrobe.model = front_test::mixamo_humanoid(dir, "hero.glb");
        vessarine::test::forget_skin_catalogue();
    }
    void TearDown() override
    {
        wardrobe.model.reset();
        vessarine::test::forget_skin_catalogue();
        renderer_test::TearDown();
    }
    std::unique_ptr<character_preview> own_preview()
    {
        return std::make_unique<character_preview>(renderer, lit, &wardrobe, dir.path().string());
    }
    // The colour target's pixels, rows from the top.
    std::vector<rgba8> read_target(const character_preview& preview)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, preview.target().framebuffer());
        auto pixels = zorl::test::read_pixels(preview.target().width(), preview.target().height());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return pixels;
    }

    zorl::test::temp_dir dir;
    front_test::test_wardrobe wardrobe;
};

TEST_F(gl_character_preview, an_unchanged_look_is_built_once_and_any_change_rebuilds)
{
    const auto preview = own_preview();
    outfit worn;
    worn.weapon = "sword";
    worn.armour = "plate";
    for (int frame = 0; frame < 10; ++frame)
        preview->set_look("warrior", "humans", worn);
    EXPECT_EQ(wardrobe.dressed, 1);
    ASSERT_NE(preview->instance(), nullptr);
    EXPECT_EQ(preview->scene()->children().count(preview->instance()), 1u);
    EXPECT_EQ(wardrobe.last_armour, "plate");
    EXPECT_EQ(wardrobe.last_body, ""); // no skin: the class's own body
    ASSERT_EQ(wardrobe.hands.size(), 1u);
    EXPECT_EQ(wardrobe.hands[0]->held, 1);
    EXPECT_EQ(wardrobe.hands[0]->last.weapon, "sword");

    worn.offhand_level = 2;
    preview->set_look("warrior", "humans", worn);
    EXPECT_EQ(wardrobe.dressed, 2);
    preview->set_look("warrior", "smorcs", worn);
    EXPECT_EQ(wardrobe.dressed, 3);
    EXPECT_EQ(preview->scene()->children().size(), 1u); // the old body is gone

    // A class or side that does not parse shows nothing and dresses nothing.
    preview->set_look("bard", "humans", worn);
    preview->set_look("warrior", "elves", worn);
    EXPECT_EQ(wardrobe.dressed, 3);
    EXPECT_EQ(preview->instance(), nullptr);
    EXPECT_TRUE(preview->scene()->children().empty());

    // A look the wardrobe gives no model for is remembered, not tried every frame.
    const auto model = wardrobe.model;
    wardrobe.model.reset();
    for (int frame = 0; frame < 5; ++frame)
        preview->set_look("priest", "humans", worn);
    EXPECT_EQ(wardrobe.dressed, 4);
    EXPECT_EQ(preview->instance(), nullptr);
    EXPECT_EQ(preview->render_portrait(64), 0u);
    wardrobe.model = model;
}

TEST_F(gl_character_preview, the_skin_gives_body_effects_sheen_and_weapon_light)
{
    dir.write("skins/catalog.json", R"({"skins": [{"id": "glow", "models": {"humans": "characters/glow.glb"},
        "ambience": {"weapon_light": true, "sheen": {"amount": 0.5},
                     "effects": [{"bone": "mixamorig:Head", "light": {"range": 2}}],
                     "humans": {"effects": [{"bone": "mixamorig:RightHand", "particles": {"style": "spark"}}]}}}]})");
    vessarine::skin_catalogue::load(dir.path().string());
    const auto preview = own_preview();
    outfit worn;
    worn.skin = "glow";
    preview->set_look("rogue", "humans", worn);
    EXPECT_EQ(wardrobe.last_body, "characters/glow.glb");
    EXPECT_EQ(wardrobe.glowed_with, vessarine::skin_catalogue::find_for_side("glow", "rogue", "humans"));
    EXPECT_EQ(preview->effects().instances().size(), 2u);
    EXPECT_EQ(preview->scene()->point_lights().size(), 1u);
    EXPECT_TRUE(wardrobe.hands[0]->effects_shown);

    worn.skin.clear();
    preview->set_look("rogue", "humans", worn);
    EXPECT_TRUE(preview->effects().instances().empty());
    EXPECT_TRUE(preview->scene()->point_lights().empty());
    EXPECT_FALSE(wardrobe.hands[0]->effects_shown);

    preview->clear();
    EXPECT_EQ(wardrobe.hands[0]->detached, 3); // each of the two looks, and now
    EXPECT_TRUE(preview->scene()->children().empty());
}

TEST_F(gl_character_preview, the_portrait_renders_three_times_per_change_then_is_reused)
{
    const auto preview = own_preview();
    EXPECT_EQ(preview->render_portrait(144), 0u); // nothing shown yet
    preview->set_look("magician", "smorcs", outfit{});
    std::uint32_t texture = 0;
    for (int call = 0; call < 3; ++call) {
        texture = preview->render_portrait(144);
        ASSERT_NE(texture, 0u);
    }
    EXPECT_EQ(preview->target().width(), 144);
    const std::vector<rgba8> portrait = read_target(*preview);
    zorl::test::save_png("gl_character_preview_portrait", 144, 144, portrait);
    const rgba8 centre = portrait[72 * 144 + 72];
    EXPECT_GT(centre.a, 0) << centre;
    EXPECT_EQ(portrait[0].a, 0); // the clear colour around the head

    // Paint the target: a fourth call hands the same texture back untouched.
    glBindFramebuffer(GL_FRAMEBUFFER, preview->target().framebuffer());
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(preview->render_portrait(144), texture);
    EXPECT_EQ(read_target(*preview)[72 * 144 + 72], (rgba8{255, 0, 255, 255}));

    // A new size renders again; a tiny one is made 8 x 8.
    preview->render_portrait(4);
    EXPECT_EQ(preview->target().width(), 8);
    EXPECT_EQ(preview->target().height(), 8);
    EXPECT_EQ(preview->portrait_renders_left(), 2);
}

TEST_F(gl_character_preview, in_a_given_scene_it_turns_and_never_renders)
{
    character_preview placed(scene, &wardrobe, dir.path().string(), glm::vec3(2.0f, 0.0f, 1.0f), 90.0f);
    wardrobe.turn = 10.0f;
    placed.set_look("priest", "humans", outfit{});
    ASSERT_NE(placed.instance(), nullptr);
    EXPECT_EQ(placed.instance()->position(), glm::vec3(2.0f, 0.0f, 1.0f));
    EXPECT_EQ(scene->children().count(placed.instance()), 1u);
    EXPECT_EQ(placed.render_portrait(144), 0u);

    // Drag 100 pixels to the right: 45 degrees; let go: it springs back.
    zorl::test::imgui_frame imgui(ImVec2(320, 240));
    // Two frames for the new window to take the mouse, then press, then move.
    const std::pair<float, bool> mouse[] = {{50.0f, false}, {50.0f, false}, {50.0f, true}, {150.0f, true}};
    for (const auto& [x, down] : mouse) {
        imgui.mouse(ImVec2(x, 50), down);
        imgui.begin();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::Begin("stage", nullptr, ImGuiWindowFlags_NoDecoration);
        placed.draw(glm::vec2(200, 200));
        ImGui::End();
        imgui.end();
    }
    EXPECT_NEAR(placed.yaw(), 45.0f, 1e-3f);
    EXPECT_NEAR(placed.instance()->rotation().y, 90.0f - 20.0f + 10.0f + 45.0f, 1e-3f);
    imgui.mouse(ImVec2(150, 50), false);
    imgui.begin();
    ImGui::Begin("stage", nullptr, ImGuiWindowFlags_NoDecoration);
    placed.draw(glm::vec2(200, 200));
    ImGui::End();
    imgui.end();
    EXPECT_NEAR(placed.yaw(), 45.0f * (1.0f - 2.5f / 60.0f), 1e-3f);
    EXPECT_EQ(placed.target().width(), 0);
    EXPECT_EQ(wardrobe.hands[0]->updates, 5);
}

TEST_F(gl_character_preview, draws_the_turned_character_inside_an_interface_window)
{
    constexpr int window_width = 480, window_height = 400;
    const auto preview = own_preview();
    preview->set_look("warrior", "humans", outfit{});
    preview->set_yaw(-60.0f);

    zorl::test::imgui_frame imgui(ImVec2(window_width, window_height));
    zorl::test::framebuffer screen(window_width, window_height);
    ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330"));
    ImGui_ImplOpenGL3_NewFrame();
    imgui.mouse(ImVec2(-100, -100), false);
    imgui.begin();
    ImGui::SetNextWindowPos(ImVec2(40, 20));
    ImGui::SetNextWindowSize(ImVec2(400, 360));
    ImGui::Begin("Appearance", nullptr, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
    preview->draw(glm::vec2(240, 300));
    ImGui::End();
    imgui.end();

    screen.bind();
    glViewport(0, 0, window_width, window_height);
    glClearColor(0.1f, 0.3f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    const std::vector<rgba8> pixels = zorl::test::read_pixels(window_width, window_height);
    ImGui_ImplOpenGL3_Shutdown();
    zorl::test::save_png("gl_character_preview", window_width, window_height, pixels);
    EXPECT_EQ(preview->target().width(), 240);
    EXPECT_EQ(preview->target().height(), 300);

    // The image sits at the window's first cursor position; the body lies inside it,
    // the window's own background elsewhere, and nothing of it spills outside.
    const ImVec2 window_min(40, 20);
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * window_width + x]; };
    const rgba8 window_background = at(420, 360);
    int body = 0, top = window_height, bottom = 0, widest_row = 0, widest = 0;
    for (int y = 0; y < window_height; ++y) {
        int in_row = 0;
        for (int x = 0; x < window_width; ++x) {
            if (zorl::test::near(at(x, y), window_background, 12) ||
                zorl::test::near(at(x, y), rgba8{26, 77, 26, 255}, 4))
                continue;
            // Nothing of the image spills out of the window.
            ASSERT_TRUE(x >= window_min.x && x < 440 && y >= window_min.y && y < 380) << x << "," << y;
            if (x < 48 || x >= 48 + 240 || y < 40 || y >= 40 + 300)
                continue;
            ++body;
            ++in_row;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        if (in_row > widest) {
            widest = in_row;
            widest_row = y;
        }
    }
    EXPECT_GT(body, 1500);
    EXPECT_GT(bottom - top, 150);
    // Upright, not flipped: the outstretched arms, the widest row, are in the upper half.
    EXPECT_LT(widest_row, (top + bottom) / 2);
}

} // namespace
