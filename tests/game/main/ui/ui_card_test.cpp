// The kit card: one themed window with every widget beside every ornament, the
// meter, the badges and the title logo, drawn by ImGui's OpenGL 3 renderer into an
// offscreen target at the game's window size and saved as test-output/gl_ui_card.png.
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_ornaments.h"
#include "game/main/ui/ui_palette.h"
#include "game/main/ui/ui_picture.h"
#include "game/main/ui/ui_style.h"
#include "game/main/ui/ui_title_logo.h"
#include "game/main/ui/ui_widgets.h"
#include "game/main/ui/ui_window.h"

#include "tests/game/main/png_fixture.h"
#include "tests/support/gl_test.h"
#include "tests/support/imgui_frame.h"
#include "tests/support/paths.h"

#include <GL/glew.h>
#include <backends/imgui_impl_opengl3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

using namespace vessarine::ui;
using zorl::test::rgba8;

constexpr int card_width = 1280, card_height = 800;

// ImGui's GL renderer for the test's context, shut down however the test ends.
struct gl_renderer {
    gl_renderer() { initialised = ImGui_ImplOpenGL3_Init("#version 330"); }
    ~gl_renderer()
    {
        if (initialised)
            ImGui_ImplOpenGL3_Shutdown();
    }
    bool initialised = false;
};

class gl_ui_card : public zorl::test::gl_test {};

void draw_card(const picture& backdrop)
{
    backdrop.draw_backdrop(ImVec2(card_width, card_height), 0.3f, 1.0f);
    draw_vignette(ImGui::GetBackgroundDrawList(), ImVec2(card_width, card_height), 0.8f);

    static char name[32] = "Ayla";
    static char password[32] = "";
    ImGui::SetNextWindowPos(ImVec2(40, 40));
    ImGui::SetNextWindowSize(ImVec2(600, 720));
    bool open = true;
    if (begin_window("Kit card##card", &open, ImGuiWindowFlags_NoResize)) {
        section_title("Choose your hero");
        large_text("Humans of Kafkamur: 100% of %s stay literal");
        centred_text("Centred in the body font", fonts().body, faded(1.0f));
        ornament_separator();
        button("Enter the world", button_style::primary);
        button("Options", button_style::secondary);
        button("Forgot password", button_style::link);
        chip("Say", true);
        ImGui::SameLine();
        chip("Party", false);
        ImGui::SameLine();
        chip("Guild", true, IM_COL32(90, 200, 120, 255));
        ImGui::SameLine();
        chip("Trade", false, IM_COL32(90, 160, 230, 255));
        field_label("Hero name");
        text_field(nullptr, "##name", name, sizeof name);
        text_field("Password", "##password", password, sizeof password, ImGuiInputTextFlags_Password, "Your password");
        ImGui::TextUnformatted("ImGui's own text, in the default font");
    }
    ImGui::End();

    ImDrawList* list = ImGui::GetForegroundDrawList();
    draw_ornate_frame(list, ImVec2(700, 60), ImVec2(1240, 400), 1.0f);
    draw_title_logo(list, ImVec2(970, 210), 120.0f, 1.0f);
    draw_ornament_rule(list, ImVec2(970, 330), 400.0f, 1.0f);
    draw_centred_text(list, fonts().heading, ImVec2(970, 345), "A sign-in card", light_gold(1.0f));
    draw_gold_title(list, ImVec2(970, 430), "Vessarine");
    draw_meter(list, ImVec2(700, 540), ImVec2(1000, 560), IM_COL32(200, 40, 30, 255), "70 / 100", 0.7f);
    draw_meter(list, ImVec2(700, 580), ImVec2(1000, 596), IM_COL32(40, 90, 220, 255), "Mana", 0.35f);
    draw_alert_badge(list, ImVec2(1060, 550), 22.0f);
    draw_skull_mark(list, ImVec2(1110, 550), 22.0f);
    draw_diamond(list, ImVec2(1160, 550), gold(1.0f), 8.0f);
    draw_outlined_text(list, fonts().button, ImVec2(700, 620), parchment(1.0f), "Outlined chat line", 15.0f, 0.9f);
}

TEST_F(gl_ui_card, every_widget_and_ornament_in_the_real_fonts)
{
    zorl::test::temp_dir assets;
    assets.write("ui/emblem.png", kit_test::png_bytes(32, 40, 40, 200, 230));
    zorl::test::imgui_frame imgui(ImVec2(card_width, card_height));
    load_fonts((zorl::test::data_dir() / "assets").string());
    ASSERT_NE(fonts().title, nullptr);
    ASSERT_NE(default_text_font, nullptr);
    assets_root = assets.path().string(); // the emblem comes from the fixture
    release_title_logo();
    apply_style();

    const picture backdrop(assets.write("backdrop.png", kit_test::png_bytes(64, 40, 30, 80, 40)).string());
    ASSERT_TRUE(backdrop.is_loaded());

    zorl::test::framebuffer target(card_width, card_height);
    gl_renderer renderer;
    ASSERT_TRUE(renderer.initialised);
    ImGui_ImplOpenGL3_NewFrame();
    imgui.begin();
    draw_card(backdrop);
    imgui.end();

    glViewport(0, 0, card_width, card_height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    const std::vector<rgba8> pixels = zorl::test::read_pixels(card_width, card_height);
    zorl::test::save_png("gl_ui_card", card_width, card_height, pixels);
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * card_width + x]; };

    // The backdrop between the window and the card, dimmed by 0.3 and out of the vignette.
    EXPECT_TRUE(zorl::test::near(at(670, 470), rgba8{21, 56, 28, 255}, 3)) << at(670, 470);
    // The red meter's fill, and the badge's red beside its mark.
    const rgba8 meter = at(760, 552);
    EXPECT_GT(meter.r, 120);
    EXPECT_LT(meter.g, 70);
    const rgba8 badge = at(1054, 550);
    EXPECT_TRUE(zorl::test::near(badge, rgba8{0xce, 0x30, 0x26, 255}, 12)) << badge;
    // The window's background: dark brown, nearly opaque over the backdrop.
    const rgba8 window = at(600, 740);
    EXPECT_LT(window.r, 40);
    EXPECT_GE(window.r, window.b);

    // The emblem: the fixture's cyan lies only there.
    int emblem = 0, gold_title = 0, title_top = card_height, title_bottom = 0;
    for (int y = 0; y < card_height; ++y)
        for (int x = 0; x < card_width; ++x) {
            const rgba8 p = at(x, y);
            if (zorl::test::near(p, rgba8{40, 200, 230, 255}, 6))
                ++emblem;
            // The big gold title: bright warm pixels in its band.
            if (x > 760 && x < 1180 && y > 420 && y < 520 && p.r > 180 && p.g > 110 && p.b < 110) {
                ++gold_title;
                title_top = std::min(title_top, y);
                title_bottom = std::max(title_bottom, y);
            }
        }
    EXPECT_GT(emblem, 500);
    EXPECT_GT(gold_title, 500);
    // Cinzel Decorative at 60 px: its brightest band alone is over 20 px tall, where
    // ImGui's built-in 13 px font would make capitals of 9.
    EXPECT_GT(title_bottom - title_top, 20);

    // The emblem's texture goes when shutdown asks, while the context still exists.
    GLuint emblem_texture = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int n = 0; n < data->CmdListsCount; ++n)
        for (const ImDrawCmd& cmd : data->CmdLists[n]->CmdBuffer) {
            const auto id = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(cmd.TextureId));
            if (id != 0 && cmd.TextureId != ImGui::GetIO().Fonts->TexID && id != backdrop.texture_id())
                emblem_texture = id;
        }
    ASSERT_NE(emblem_texture, 0u);
    EXPECT_TRUE(glIsTexture(emblem_texture));
    release_title_logo();
    EXPECT_FALSE(glIsTexture(emblem_texture));
}

} // namespace
