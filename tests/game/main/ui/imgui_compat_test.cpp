#include "game/main/ui/imgui_compat.h"

#include "tests/support/imgui_frame.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A window with a button and a text field, holding the focus as a window does that
// the player clicked (or that a closed window handed it on to). Keyboard navigation
// is on, as the engine's layer sets it.
class keys_and_fields : public ::testing::Test {
protected:
    void SetUp() override
    {
        ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
        ui.use_host_window(false);
        frame();
        ImVec2 at;
        ASSERT_TRUE(ui.text_centre("City", at));
        ui.click(at, draw);
        ASSERT_FALSE(typing());
    }
    void frame() { ui.step(draw); }
    void press(ImGuiKey key) { ui.press(key, draw); }
    // Whether the field has the keyboard once what was done has taken effect (a focus
    // asked for in a frame is given in the next, and ImGui tells of it in the one after).
    bool typing()
    {
        frame();
        frame();
        return ImGui::GetIO().WantTextInput;
    }

    zorl::test::imgui_frame ui;
    bool claim_tab = false, refuse_navigation = false, focus_by_code = false;
    char text[32] = {};
    std::function<void()> draw = [this] {
        if (claim_tab)
            vessarine::ui::set_key_owner(ImGuiKey_Tab, vessarine::ui::string_hash("vessarine-tab"));
        if (refuse_navigation)
            vessarine::ui::refuse_text_fields_to_navigation();
        ImGui::SetNextWindowPos(ImVec2(20, 400));
        ImGui::SetNextWindowSize(ImVec2(400, 200));
        ImGui::Begin("chat");
        ImGui::Button("City");
        if (focus_by_code) {
            ImGui::SetKeyboardFocusHere();
            focus_by_code = false;
        }
        ImGui::InputText("##say", text, sizeof text);
        ImGui::End();
    };
};

TEST_F(keys_and_fields, a_claimed_tab_never_tabs_into_a_field_and_the_claim_lapses)
{
    claim_tab = true;
    frame();
    press(ImGuiKey_Tab);
    EXPECT_FALSE(typing()) << "Tab is the owner's";
    press(ImGuiKey_Tab);
    EXPECT_FALSE(typing());

    claim_tab = false; // a frame without the claim, then ImGui has Tab again
    frame();
    frame();
    press(ImGuiKey_Tab);
    EXPECT_TRUE(typing()) << "ImGui tabs into the field once nobody claims Tab";
}

TEST_F(keys_and_fields, navigation_gives_no_field_the_keyboard_where_it_is_refused)
{
    refuse_navigation = true;
    press(ImGuiKey_DownArrow); // the arrows move navigation onto the field
    press(ImGuiKey_DownArrow);
    press(ImGuiKey_Space);
    EXPECT_FALSE(typing()) << "Space on the field";
    press(ImGuiKey_Enter);
    EXPECT_FALSE(typing()) << "Enter on the field";
    press(ImGuiKey_Tab);
    EXPECT_FALSE(typing()) << "Tab into the field";
    ui.type("1");
    frame();
    EXPECT_STREQ(text, "");

    focus_by_code = true; // as the chat key asks for the field
    frame();
    EXPECT_TRUE(typing()) << "the code's request is the player's";
    ui.type("hi");
    frame();
    EXPECT_STREQ(text, "hi");
}

TEST_F(keys_and_fields, without_the_refusal_navigation_activates_the_field)
{
    press(ImGuiKey_DownArrow);
    press(ImGuiKey_DownArrow);
    press(ImGuiKey_Space);
    EXPECT_TRUE(typing());
}

} // namespace
