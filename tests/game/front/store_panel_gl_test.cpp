// The store and the appearance panel with a real character preview on a GL context:
// a saved picture of the store with offers, a notice and badges in their tones
// beside the hero wearing the selected skin (test-output/gl_store_window.png), and
// the appearance panel dressing the preview in a pick before anything is sent.
#include "game/front/appearance_panel.h"
#include "game/front/character_preview.h"
#include "game/front/skin_catalogue.h"
#include "game/front/store_panel.h"

#include "game/main/ui/ui_palette.h"
#include "tests/game/front/front_test_support.h"
#include "tests/game/front/store_test_support.h"
#include "tests/support/imgui_frame.h"
#include "tests/support/imgui_picture.h"
#include "tests/support/renderer_test.h"
#include "tests/support/skin_catalogue_reset.h"

#include <gtest/gtest.h>

namespace {

using vessarine::store_panel;
using zorl::test::rgba8;

// Provides a real renderer and a wardrobe that hands out the generated hero and records what each
// figure was last asked to wear.
class gl_store_window : public zorl::test::renderer_test {
protected:
    void SetUp() override
    {
        renderer_test::SetUp();
        // Without a window there is no context to build the model in, and the base class has
        // already dealt with the test.
        if (!window)
            return;
        wardrobe.model = front_test::mixamo_humanoid(dir, "hero.glb");
        // The skin catalogue is shared by the whole process. It is forgotten before and after each
        // test, so that skins loaded by one cannot reach another.
        vessarine::test::forget_skin_catalogue();
    }
    void TearDown() override
    {
        // Let go before the base class takes the renderer down, since the wardrobe itself lives
        // longer than that.
        wardrobe.model.reset();
        vessarine::test::forget_skin_catalogue();
        renderer_test::TearDown();
    }

    zorl::test::temp_dir dir;
    front_test::test_wardrobe wardrobe;
};

store_panel::offer make_offer(const char* id, const char* name, std::int32_t level, const char* class_name,
                              const char* description)
{
    store_panel::offer o;
    o.id = id;
    o.name = name;
    o.level = level;
    o.class_name = class_name;
    o.description = description;
    return o;
}

// Pixels inside the rectangle close to the colour.
int pixels_near(const zorl::test::panel_picture& picture, ImVec2 min, ImVec2 max, rgba8 colour, int tolerance)
{
    // Both corners are cut to whole pixels and the far edges are included, so a span from 10.6 to
    // 12.2 covers columns 10, 11 and 12.
    int n = 0;
    for (int y = static_cast<int>(min.y); y <= static_cast<int>(max.y); ++y)
        for (int x = static_cast<int>(min.x); x <= static_cast<int>(max.x); ++x)
            n += zorl::test::near(picture.at(x, y), colour, tolerance);
    return n;
}

TEST_F(gl_store_window, shows_offers_badges_and_the_hero_in_the_selected_skin)
{
    constexpr int shot_width = 1280, shot_height = 800;
    zorl::test::imgui_frame ui(ImVec2(shot_width, shot_height));
    ASSERT_TRUE(ui.use_game_fonts());
    zorl::test::panel_picture picture(shot_width, shot_height);
    ASSERT_TRUE(picture.ok());
    vessarine::character_preview preview(renderer, lit, &wardrobe, dir.path().string());

    store_panel store;
    store.set_site("http://127.0.0.1:9");
    // The catalogue file is not read here, so the flag is set by hand to go with the offers filled
    // in below.
    store.catalogue_loaded = true;
    store.offers = {make_offer("b20", "Road to Twenty", 20, "", "Takes one hero to level 20."),
                    make_offer("cape", "Ash Cape", 0, "", "Soot and embers."),
                    make_offer("hood", "Warden's Hood", 0, "warrior", "For those who hold the line."),
                    make_offer("veil", "Moon Veil", 0, "priest", "Pale light at night.")};
    // The veil is listed but not sold, which brings out its notice. One badge has the ember tone
    // and the other names none, so both colours appear in one picture.
    store.apply_on_sale(std::string(R"({"products": ["b20", "cape", "hood"], "listed": ["b20", "cape", "hood", "veil"],
        "waiting": {"veil": "At the next full moon."},
        "badges": {"cape": {"text": "NEW", "tone": "ember"}, "hood": {"text": "SALE"}}})"));
    store.set_preview(&preview);
    store.set_wearer("warrior", "humans", vessarine::outfit{});
    store_test::fake_client client;
    // One boost already owned, which is the "1 waiting to be spent" looked for below.
    client.boosts = {{"b20", 20}};
    store.toggle();

    const auto draw = [&] { store.draw(ImVec2(shot_width, shot_height), client); };
    // Two frames let the window settle before the third is drawn for the picture. new_frame comes
    // between them so that the picture holds that last frame.
    ui.step(draw, 2);
    picture.new_frame();
    ui.step(draw);
    picture.render("gl_store_window", rgba8{40, 60, 50, 255});

    ImVec2 min, max;
    ASSERT_TRUE(ui.window_rect("Store", min, max));
    EXPECT_EQ(max.x - min.x, 780.0f);
    EXPECT_EQ(max.y - min.y, 460.0f);
    EXPECT_EQ(store.selected, "hood"); // the last skin for a warrior
    ASSERT_FALSE(wardrobe.hands.empty());
    EXPECT_EQ(wardrobe.hands.back()->last.skin, "hood");
    const std::string shown = ui.drawn_text();
    EXPECT_NE(shown.find("onyou--dragtoturn"), std::string::npos) << shown; // "on you -- drag to turn"
    // The drawn text is collected without its spaces, so the strings searched for are written
    // without them too.
    EXPECT_NE(shown.find("1waitingtobespent"), std::string::npos);

    // The badges in their tones, the notice in ember.
    ImVec2 a, b;
    ASSERT_TRUE(ui.text_rect("NEW", a, b));
    // Letter edges are blended with what is behind them, so only a few solid pixels can be
    // expected to match the tone.
    EXPECT_GT(pixels_near(picture, a, b, rgba8{0xec, 0x80, 0x68, 255}, 30), 8);
    ASSERT_TRUE(ui.text_rect("SALE", a, b));
    EXPECT_GT(pixels_near(picture, a, b, rgba8{0xfa, 0xde, 0x96, 255}, 30), 8);
    // The two tones differ by 94 in green, far more than the tolerance of 30, so any match here
    // would mean the wrong tone was used.
    EXPECT_EQ(pixels_near(picture, a, b, rgba8{0xec, 0x80, 0x68, 255}, 30), 0);
    ASSERT_TRUE(ui.text_rect("Atthenextfullmoon.", a, b));
    EXPECT_GT(pixels_near(picture, a, b, rgba8{0xec, 0x80, 0x68, 255}, 30), 20);

    // The picture column holds the hero: its pixels differ from the window's own
    // background, which the list column shows where it is empty.
    const rgba8 background = picture.at(static_cast<int>(min.x) + 200, static_cast<int>(max.y) - 30);
    // The area is 230 by 320 pixels, or 73600, so 2000 differing ones are under 3 percent: enough
    // to show that a figure is there without fixing its pose.
    int body = 0;
    for (int y = static_cast<int>(min.y) + 60; y < static_cast<int>(max.y) - 80; ++y)
        for (int x = static_cast<int>(max.x) - 250; x < static_cast<int>(max.x) - 20; ++x)
            body += !zorl::test::near(picture.at(x, y), background, 16);
    EXPECT_GT(body, 2000);
}

TEST_F(gl_store_window, the_appearance_panel_dresses_the_preview_in_the_pick_at_once)
{
    dir.write("skins/catalog.json",
              R"({"skins": [{"id": "cape", "name": "Ash Cape"}, {"id": "hood", "name": "Hood"}]})");
    // The panel takes its skin names from the shared catalogue and not from a list of its own, so
    // this has to come before it is drawn.
    vessarine::skin_catalogue::load(dir.path().string());
    zorl::test::imgui_frame ui(ImVec2(1280, 800));
    vessarine::character_preview preview(renderer, lit, &wardrobe, dir.path().string());
    vessarine::appearance_panel panel;
    store_test::fake_client client;
    // Both skins are owned, so picking one is a change of dress and not a purchase.
    client.owned = {"cape", "hood"};
    client.worn = "hood";
    vessarine::outfit worn;
    worn.weapon = "sword";
    panel.open("Mirella");
    const auto draw = [&] { panel.draw(ImVec2(1280, 800), client, &preview, "warrior", "humans", worn); };
    ui.step(draw);
    ASSERT_FALSE(wardrobe.hands.empty());
    // The skin comes from what the client says is worn and the weapon from the outfit passed to
    // draw; the preview has to combine the two.
    EXPECT_EQ(wardrobe.hands.back()->last.skin, "hood");
    EXPECT_EQ(wardrobe.hands.back()->last.weapon, "sword");

    ImVec2 at;
    ASSERT_TRUE(ui.text_centre("AshCape", at));
    // The click runs its own frames through draw, so the pick has already reached the preview when
    // it returns.
    ui.click(at, draw);
    EXPECT_EQ(wardrobe.hands.back()->last.skin, "cape");
    // Trying a skin on stays local: the pick changes the preview while the client has been asked
    // to send nothing.
    EXPECT_TRUE(client.sent.empty());
}

} // namespace
