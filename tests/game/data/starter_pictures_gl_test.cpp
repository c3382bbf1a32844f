// The pictures the client asks for by name, out of the shipped data, in a real GL
// context: every button of the toolbar (the game master's too) finds its picture, as a
// texture the interface can draw.
#include "engine/gpu/texture.h"
#include "game/ui/toolbar.h"

#include "tests/support/console_capture.h"
#include "tests/support/gl_test.h"
#include "tests/support/imgui_frame.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

class gl_starter_pictures : public zorl::test::gl_test {};

TEST_F(gl_starter_pictures, every_toolbar_button_finds_its_picture)
{
    vessarine::toolbar tools((zorl::test::data_dir() / "assets").string());
    vessarine::toolbar_view view;
    view.game_master = true; // every button shows
    zorl::test::imgui_frame ui;
    zorl::test::console_capture console;
    ui.step([&] { tools.draw({1280, 800}, view); }, 2); // a window that sizes itself shows from its second frame
    EXPECT_EQ(console.text().find("nothing here"), std::string::npos) << console.text();
    // The buttons drew their pictures: ten textures besides the font's (a picture may
    // share its GL name with the harness's font atlas, so at least ten in all).
    ImDrawData* drawn = ui.draw_data();
    ASSERT_NE(drawn, nullptr);
    std::set<ImTextureID> textures;
    for (int n = 0; n < drawn->CmdListsCount; ++n)
        for (const ImDrawCmd& cmd : drawn->CmdLists[n]->CmdBuffer)
            textures.insert(cmd.GetTexID());
    EXPECT_GE(textures.size(), 10u) << "ten buttons";
}

} // namespace
