// The menu and its options through the interface harness: the frame-cap entries,
// the menu's requests, the controls that edit the settings record, a slider drag
// applied on every frame but saved once when let go, key capture, and a save into
// a temporary configuration folder.
#include "game/main/folders.h"
#include "game/main/key_bindings.h"
#include "game/main/pad_focus.h"
#include "game/main/settings.h"
#include "game/ui/menu_panel.h"

#include "tests/support/console_capture.h"
#include "tests/support/imgui_frame.h"
#include "tests/support/paths.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace vessarine;
using zorl::test::squeezed;

TEST(frame_cap_entries, caps_up_to_the_screen_the_screen_itself_and_a_custom_cap_then_unlimited)
{
    struct row {
        std::int32_t refresh, max_fps;
        std::vector<std::int32_t> entries;
    };
    const row rows[] = {
        {60, 0, {30, 60, 0}},
        {59, 0, {30, 59, 0}},
        {144, 0, {30, 60, 75, 90, 100, 120, 144, 0}},
        {60, 50, {30, 50, 60, 0}},
        {144, 60, {30, 60, 75, 90, 100, 120, 144, 0}}, // already among them
        {60, 500, {30, 60, 500, 0}},
        {20, 0, {20, 0}},
        {400, 0, {30, 60, 75, 90, 100, 120, 144, 165, 240, 360, 400, 0}},
    };
    std::vector<std::int32_t> out{7, 7, 7};
    for (const row& r : rows) {
        frame_cap_entries(r.refresh, r.max_fps, out);
        EXPECT_EQ(out, r.entries) << r.refresh << " Hz, max_fps " << r.max_fps;
    }
}

class ui_menu_panel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui.use_game_fonts();
        record.max_fps = 0;
    }

    // One frame as the per-frame interface runs it.
    void frame()
    {
        menu.set_refresh_rate(refresh);
        menu.draw(screen, record);
        if (menu.take_settings_changed())
            ++applied;
        if (menu.take_save_due())
            ++saves;
        if (const std::int32_t a = menu.take_action(); a != 0)
            actions.push_back(a);
    }
    void step(int n = 1)
    {
        ui.step([&] { frame(); }, n);
    }
    // Two frames: a window sized to its contents shows from its second frame.
    std::string text()
    {
        step(2);
        return ui.drawn_text();
    }
    void click(const std::string& label, int occurrence = 0)
    {
        step(); // what the last change shows
        ImVec2 at;
        ASSERT_TRUE(ui.text_centre(label, at, occurrence)) << label << " in " << ui.drawn_text();
        ui.click(at, [&] { frame(); });
        step(3); // a popup, or a page that changed the window's height, settles
    }
    // The window is centred and sized to its contents: a new page settles in its
    // place over a few frames.
    void options_at(const char* page)
    {
        menu.open_options_at(page);
        step(4);
    }

    // Tall enough for the Keys page whole in the middle: at 1280 x 800 its last row and
    // its "Default keys" scroll in the room above the bar.
    zorl::test::imgui_frame ui{ImVec2(1280, 1000)};
    glm::vec2 screen{1280, 1000};
    settings record;
    menu_panel menu;
    std::int32_t refresh = 60;
    int applied = 0, saves = 0;
    std::vector<std::int32_t> actions;
};

TEST_F(ui_menu_panel, the_menu_buttons_and_their_requests)
{
    EXPECT_EQ(text(), "") << "closed: nothing drawn";
    menu.toggle();
    // The kit's buttons draw their text twice: a shadow, then the text.
    EXPECT_NE(text().find("ResumeResumeOptionsOptionsDisconnectDisconnect"), std::string::npos) << ui.drawn_text();
    click("Resume");
    EXPECT_FALSE(menu.is_open());

    menu.toggle();
    step(2);
    click("Exit");
    EXPECT_EQ(actions, std::vector<std::int32_t>{2});
    EXPECT_TRUE(menu.is_open()) << "Exit leaves the menu open until the program ends";

    click("Options");
    EXPECT_TRUE(menu.options_open());
    EXPECT_NE(ui.drawn_text().find("SoundGameplayKeys"), std::string::npos) << ui.drawn_text();
    EXPECT_NE(ui.drawn_text().find("OptionsOptions"), std::string::npos) << "the title follows the page";
    EXPECT_EQ(ui.drawn_text().find("Controller"), std::string::npos) << "no controller, no page";
    click("Back");
    EXPECT_FALSE(menu.options_open());

    click("Disconnect");
    EXPECT_EQ(actions, (std::vector<std::int32_t>{2, 1}));
    EXPECT_FALSE(menu.is_open());

    options_at("Gameplay");
    click("Readthelatestnotesagain");
    EXPECT_EQ(actions.back(), 3);
    menu.toggle();
    EXPECT_FALSE(menu.is_open());
    EXPECT_FALSE(menu.options_open()) << "closing the menu closes the options";
    EXPECT_EQ(applied, 0) << "no request edited the settings";
}

TEST_F(ui_menu_panel, the_frame_cap_entries_the_chosen_one_and_vsync)
{
    record.max_fps = 50;
    options_at("Graphics");
    std::string shown = ui.drawn_text();
    EXPECT_NE(shown.find("50framesasecond"), std::string::npos) << "a cap from the file is its own entry: " << shown;
    click("50framesasecond");
    EXPECT_NE(ui.drawn_text().find("305060(thisscreen)unlimited"), std::string::npos) << ui.drawn_text();
    click("unlimited", -1); // the popup's, drawn last; the vsync box says "unlimited" too
    EXPECT_EQ(record.max_fps, 0);
    EXPECT_EQ(applied, 1);
    EXPECT_NE(ui.drawn_text().find("unlimitedframesasecond"), std::string::npos) << ui.drawn_text();

    record.vsync = true;
    click("vsync(whenunlimited)");
    EXPECT_FALSE(record.vsync) << "enabled while unlimited";
    record.max_fps = 60;
    step();
    click("vsync(whenunlimited)");
    EXPECT_FALSE(record.vsync) << "disabled under a cap";
    EXPECT_EQ(applied, 2);

    refresh = 144;
    record.max_fps = 144;
    EXPECT_NE(text().find("144(thisscreen)framesasecond"), std::string::npos) << ui.drawn_text();
}

TEST_F(ui_menu_panel, window_mode_bloom_and_the_other_pages)
{
    record.window_mode = "tiled";
    options_at("Graphics");
    std::string shown = ui.drawn_text();
    EXPECT_NE(shown.find("Windowwindow"), std::string::npos) << "an unknown mode shows as Window: " << shown;
    EXPECT_EQ(record.window_mode, "tiled") << "only a pick rewrites it";
    click("Windowwindow");
    click("Borderlesswindow");
    EXPECT_EQ(record.window_mode, "borderless");

    EXPECT_NE(ui.drawn_text().find("threshold"), std::string::npos);
    record.bloom_threshold = 1.25f;
    ImVec2 min, max; // the checkbox "on" under the caption ("on" is also in the title)
    ASSERT_TRUE(ui.text_rect("Bloom--brightthings", min, max));
    ui.click(ImVec2(min.x + 8, max.y + 14), [&] { frame(); });
    step();
    EXPECT_FALSE(record.bloom);
    shown = ui.drawn_text();
    for (const char* hidden : {"threshold", "strength", "passes"})
        EXPECT_EQ(shown.find(hidden), std::string::npos) << hidden;
    EXPECT_EQ(record.bloom_threshold, 1.25f) << "hidden, kept";

    click("Sound");
    EXPECT_NE(ui.drawn_text().find("0.60music"), std::string::npos) << ui.drawn_text();

    click("Gameplay");
    EXPECT_NE(ui.drawn_text().find("thekeyfortalkingandopening"), std::string::npos);
    const int before = applied;
    click("Openchestsbywalkingontothem");
    EXPECT_TRUE(record.auto_loot);
    EXPECT_EQ(applied, before + 1);
    EXPECT_NE(ui.drawn_text().find("Yourownchestsopenasyoureachthem."), std::string::npos);

    record.auto_loot = false;
    menu.set_controller_connected(true);
    shown = text();
    EXPECT_NE(shown.find("thekeyfortalkingandopening"), std::string::npos) << "a pad plugged in, unused: " << shown;
    // The pad's button while the pad drives the interface.
    set_gamepad_drives_interface(true);
    shown = text();
    set_gamepad_drives_interface(false);
    EXPECT_NE(shown.find("presstheleftshoulder."), std::string::npos) << shown;
    click("Controller");
    // A table draws column by column.
    shown = ui.drawn_text();
    EXPECT_NE(shown.find("LeftstickRightstickABXY"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Move--pushedalittle,walkTurnthecamera"), std::string::npos) << shown;
}

TEST_F(ui_menu_panel, a_slider_applies_every_frame_of_its_drag_and_saves_once_let_go)
{
    options_at("Graphics");
    ImVec2 min, max;
    ASSERT_TRUE(ui.text_rect("props", min, max));
    const float y = (min.y + max.y) / 2;
    // The slider spans the 290 pixels before its label.
    const float left = min.x - ImGui::GetStyle().ItemInnerSpacing.x - 280.0f;
    ui.mouse(ImVec2(left, y), false);
    step();
    ui.mouse(ImVec2(left, y), true);
    step();
    const float start = record.prop_distance;
    applied = 0;
    int drag_frames = 0;
    for (float x = left + 20; x < left + 200; x += 20) {
        ui.mouse(ImVec2(x, y), true);
        step();
        ++drag_frames;
    }
    EXPECT_GT(record.prop_distance, start);
    EXPECT_EQ(applied, drag_frames) << "applied at once, frame by frame";
    EXPECT_EQ(saves, 0) << "nothing saved while the slider is held";
    ui.mouse(ImVec2(left + 200, y), false);
    step(3);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(applied, drag_frames);
}

TEST_F(ui_menu_panel, capturing_a_key_escape_a_reserved_key_and_a_free_one)
{
    options_at("Keys");
    click("Tab"); // the target row's key
    EXPECT_TRUE(menu.is_capturing_key());
    EXPECT_EQ(menu.capturing_row(), 12);
    EXPECT_NE(ui.drawn_text().find("pressakey..."), std::string::npos);

    menu.capture_key(GLFW_KEY_ESCAPE, record);
    EXPECT_FALSE(menu.is_capturing_key());
    EXPECT_TRUE(record.keys.empty()) << "Escape changes nothing";

    click("Tab");
    menu.capture_key(GLFW_KEY_W, record);
    EXPECT_TRUE(menu.is_capturing_key()) << "a reserved key leaves the row waiting";
    EXPECT_EQ(menu.key_message(), "W is kept by the game; choose another.");
    EXPECT_NE(text().find("Wiskeptbythegame;chooseanother."), std::string::npos);
    EXPECT_TRUE(record.keys.empty());

    menu.capture_key(GLFW_KEY_Q, record);
    EXPECT_FALSE(menu.is_capturing_key());
    EXPECT_TRUE(menu.key_message().empty());
    EXPECT_EQ(key_for(bound_keys(record.keys), 12), GLFW_KEY_Q);
    step();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(saves, 1);

    // Leaving the Keys page ends the waiting; "Default keys" forgets every change.
    click("Q");
    EXPECT_TRUE(menu.is_capturing_key());
    click("Graphics");
    EXPECT_FALSE(menu.is_capturing_key());
    click("Keys");
    click("Defaultkeys");
    EXPECT_TRUE(record.keys.empty());
    EXPECT_EQ(applied, 2);

    menu.capture_key(GLFW_KEY_Q, record); // nothing waits
    EXPECT_TRUE(record.keys.empty());
}

TEST(menu_settings, a_change_is_saved_into_the_configuration_folder_through_a_temporary_file)
{
    zorl::test::temp_dir home;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string kept = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    const std::string path = settings_path();
    EXPECT_EQ(std::filesystem::path(path), home.path() / "vessarine" / "settings.json");

    settings record;
    menu_panel menu;
    menu.open_options_at("Keys");
    zorl::test::imgui_frame ui;
    ui.step([&] { menu.draw({1280, 800}, record); }, 4); // settled in its place
    ImVec2 at;
    ASSERT_TRUE(ui.text_centre("X", at, -1)); // the autorun row, the last
    ui.click(at, [&] { menu.draw({1280, 800}, record); });
    ASSERT_TRUE(menu.is_capturing_key());
    menu.capture_key(GLFW_KEY_Z, record);
    honour_settings_requests(menu, nullptr, nullptr, record, path);

    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.path() / "vessarine"),
                            std::filesystem::directory_iterator()),
              1)
        << "renamed into place";
    EXPECT_EQ(load_settings(path).keys, record.keys);
    EXPECT_EQ(key_for(bound_keys(load_settings(path).keys), 15), GLFW_KEY_Z);

    // A save that fails says so once, in red, and the change stays in the record.
    menu.capture_key(GLFW_KEY_Z, record); // nothing waits: no request
    // A file where the folder was: the temporary file cannot be made.
    std::filesystem::remove_all(home.path() / "vessarine");
    home.write("vessarine", "a file where a folder would be");
    menu.open_options_at("Keys");
    ui.step([&] { menu.draw({1280, 800}, record); }, 4); // settled in its place
    ASSERT_TRUE(ui.text_centre("Z", at, -1));
    ui.click(at, [&] { menu.draw({1280, 800}, record); });
    menu.capture_key(GLFW_KEY_V, record);
    zorl::test::console_capture console;
    honour_settings_requests(menu, nullptr, nullptr, record, path);
    EXPECT_EQ(console.text(),
              "\x1b[31mvessarine-vevoze: could not save settings:,could not write settings " + path +
                  ".tmp.XXXXXX\x1b[0m\n");
    EXPECT_EQ(key_for(bound_keys(record.keys), 15), GLFW_KEY_V);

    if (old)
        ::setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
