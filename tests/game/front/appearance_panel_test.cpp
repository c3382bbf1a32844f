// The appearance panel driven headless with a stand-in client: which owned skins are
// listed for the hero's class, the worn mark, "Wearing it." against the wear button,
// what the button sends, and each opening starting again from the worn skin.
#include "game/front/appearance_panel.h"

#include "game/front/skin_catalogue.h"
#include "tests/game/front/store_test_support.h"
#include "tests/support/imgui_frame.h"
#include "tests/support/paths.h"
#include "tests/support/skin_catalogue_reset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zorl::test::squeezed;

// Drives the panel frame by frame against a catalogue of three skins: one for every class, one for
// priests and one for warriors. Tests change client and hero_class between frames, and the next
// draw picks the change up.
class appearance : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The catalogue is shared by the whole process, so it is cleared before loading and again
        // in TearDown; otherwise skins would carry over between tests.
        vessarine::test::forget_skin_catalogue();
        dir.write("skins/catalog.json", R"({"skins": [
            {"id": "cape", "name": "Ash Cape"},
            {"id": "halo", "name": "Halo", "class": "priest"},
            {"id": "hood", "name": "Hood", "class": "warrior"}]})");
        vessarine::skin_catalogue::load(dir.path().string());
        panel.open("Mirella the Tailor");
    }
    void TearDown() override { vessarine::test::forget_skin_catalogue(); }

    void draw() { panel.draw(ImVec2(1280, 800), client, nullptr, hero_class, "humans", vessarine::outfit{}); }
    // Runs one frame and returns what it drew. The drawn text has no spaces, so expected strings
    // are written without them or passed through squeezed.
    std::string text()
    {
        ui.step([&] { draw(); });
        return ui.drawn_text();
    }
    // Draws a frame first so that the label is looked up in the current layout, then clicks its
    // centre while the panel keeps drawing. Returns false if the label is not on screen.
    bool click(const std::string& label)
    {
        ui.step([&] { draw(); });
        ImVec2 at;
        if (!ui.text_centre(squeezed(label), at))
            return false;
        ui.click(at, [&] { draw(); });
        return true;
    }

    zorl::test::temp_dir dir;
    zorl::test::imgui_frame ui;
    vessarine::appearance_panel panel;
    store_test::fake_client client;
    std::string hero_class = "warrior";
};

TEST_F(appearance, lists_owned_skins_for_the_class_in_the_servers_order)
{
    // The catalogue lists cape, halo, hood, so this order shows whose order wins. The id unknown
    // has no catalogue entry, and halo belongs to priests.
    client.owned = {"hood", "unknown", "halo", "cape"};
    const std::string shown = text();
    EXPECT_NE(shown.find("MirellatheTailor"), std::string::npos);
    const auto own = shown.find("Yourownclothes");
    const auto hood = shown.find("Hood");
    const auto cape = shown.find("AshCape");
    ASSERT_NE(own, std::string::npos);
    EXPECT_LT(own, hood);
    EXPECT_LT(hood, cape); // the server's order, not the catalogue's
    EXPECT_EQ(shown.find("Halo"), std::string::npos);
    EXPECT_NE(shown.find("Inyourownclothes."), std::string::npos);

    hero_class = "priest"; // a skin without a class is for every hero
    const std::string priest = text();
    EXPECT_NE(priest.find("Halo"), std::string::npos);
    EXPECT_NE(priest.find("AshCape"), std::string::npos);
    EXPECT_EQ(priest.find("Hood"), std::string::npos);
}

TEST_F(appearance, an_account_without_wearable_skins_is_sent_to_the_store)
{
    // Two ways to have nothing to wear: no skins at all, or only one for another class and one the
    // catalogue does not know. Both must give the same message and no wear button.
    for (const auto& owned : {std::vector<std::string>{}, std::vector<std::string>{"halo", "gone"}}) {
        client.owned = owned;
        const std::string shown = text();
        EXPECT_NE(shown.find(squeezed("You own no skins your class can wear. The store has them.")), std::string::npos);
        EXPECT_NE(shown.find("Inyourownclothes."), std::string::npos);
        EXPECT_EQ(shown.find("Wearit"), std::string::npos);
    }
}

TEST_F(appearance, the_pick_starts_on_the_worn_skin_and_the_button_sends_it)
{
    client.owned = {"cape", "hood"};
    // The panel was opened in SetUp, before this value was set. The pick still starts on hood
    // because the worn skin is read from the client while drawing, not in open.
    client.worn = "hood";
    const std::string shown = text();
    EXPECT_NE(shown.find("Hood(worn)"), std::string::npos);
    EXPECT_EQ(panel.choice(), "hood");
    EXPECT_NE(shown.find("Wearingit."), std::string::npos);

    // Your own clothes are a pick with an empty id. The button then reads "Take it off" and sends
    // the same command with nothing after the space, the first entry in client.sent.
    ASSERT_TRUE(click("Your own clothes"));
    EXPECT_EQ(panel.choice(), "");
    ASSERT_TRUE(click("Take it off"));
    ASSERT_TRUE(click("Ash Cape"));
    EXPECT_EQ(panel.choice(), "cape");
    ASSERT_TRUE(click("Wear it"));
    // The worn skin is still hood here: clicking only sends a command, and the test plays the
    // server by setting client.worn afterwards.
    EXPECT_EQ(client.sent, (std::vector<std::string>{"wear skin ", "wear skin cape"}));

    // The server's answer makes the pick the worn skin.
    client.worn = "cape";
    EXPECT_NE(text().find("Wearingit."), std::string::npos);
    // Reads the frame that text() has just drawn, so both checks see the same picture.
    EXPECT_NE(ui.drawn_text().find("AshCape(worn)"), std::string::npos);

    // A pick never worn is forgotten by the next opening.
    ASSERT_TRUE(click("Hood"));
    EXPECT_EQ(panel.choice(), "hood");
    panel.close();
    EXPECT_EQ(text().find("Appearance"), std::string::npos);
    panel.open("Mirella the Tailor");
    // One frame must be drawn after reopening, since that is when the pick is set again from the
    // worn skin.
    text();
    EXPECT_EQ(panel.choice(), "cape");
}

TEST_F(appearance, the_close_button_closes_the_panel)
{
    // The window's rectangle is known only after it has been drawn once.
    ui.step([&] { draw(); });
    ImVec2 min, max;
    ASSERT_TRUE(ui.window_rect("Appearance", min, max));
    EXPECT_EQ(max.x - min.x, 560.0f);
    EXPECT_EQ(max.y - min.y, 420.0f);
    // ImGui's close button sits at the title bar's right end.
    ui.click(ImVec2(max.x - ImGui::GetFontSize() * 0.5f, min.y + ImGui::GetFrameHeight() * 0.5f), [&] { draw(); });
    EXPECT_FALSE(panel.is_open());
}

} // namespace
