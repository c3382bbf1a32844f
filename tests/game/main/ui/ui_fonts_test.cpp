/*
 * Loads the interface's typefaces into ImGui's font atlas from the real assets, from a folder with
 * missing or damaged files and from an empty one, then checks the handles, the atlas order and the
 * default font that result. The handles are shared by the whole process but tied to an ImGui
 * context, so each test makes its own. Where a frame is drawn, the order is load_fonts,
 * apply_style, then begin. The last test checks the style's colours and shapes without loading
 * fonts.
 */
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_style.h"

#include "engine/files.h"
#include "tests/support/imgui_frame.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using namespace vessarine::ui;
namespace fs = std::filesystem;

const std::string real_assets() { return (zorl::test::data_dir() / "assets").string(); }

// The fonts the kit ships, in a temporary assets folder, less those named.
void copy_fonts(const zorl::test::temp_dir& to, std::initializer_list<const char*> leave_out)
{
    // copy_file makes no folders, so the target has to exist before the first copy.
    fs::create_directories(to / "ui/fonts");
    for (const char* name :
         {"Cinzel-Regular.ttf", "Cinzel-SemiBold.ttf", "CinzelDecorative-Bold.ttf", "CrimsonPro-Regular.ttf"}) {
        bool skip = false;
        for (const char* left : leave_out)
            skip = skip || std::string(left) == name;
        if (!skip)
            fs::copy_file(fs::path(real_assets()) / "ui/fonts" / name, to / "ui/fonts" / name);
    }
}

TEST(ui_fonts, shipped_faces_load_at_their_sizes_after_the_built_in_font)
{
    zorl::test::imgui_frame imgui;
    EXPECT_FALSE(load_fonts(real_assets())); // an empty atlas: nothing to rebuild
    EXPECT_EQ(assets_root, real_assets());

    const font_set& f = fonts();
    // The table copies the handles, so it has to come after load_fonts. Index 0 belongs to ImGui's
    // built-in font and the eight loaded ones follow it, which gives the nine fonts expected
    // below.
    const struct {
        ImFont* font;
        float size;
        int atlas_index;
    } cases[] = {{f.title, 60, 1},      {f.heading, 22, 2}, {f.button, 15, 3},          {f.small, 13, 4},
                 {f.large_body, 18, 5}, {f.body, 16, 6},    {default_text_font, 17, 7}, {window_title_font, 15, 8}};
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    ASSERT_EQ(atlas->Fonts.Size, 9);
    EXPECT_NE(f.button, window_title_font); // the same face and size, added twice
    EXPECT_EQ(atlas->ConfigData[1].OversampleH, 2);
    EXPECT_EQ(atlas->ConfigData[1].OversampleV, 2);

    apply_style();
    EXPECT_EQ(ImGui::GetIO().FontDefault, default_text_font);
    imgui.begin(); // the atlas builds with every face
    for (const auto& c : cases) {
        ASSERT_NE(c.font, nullptr);
        EXPECT_EQ(c.font->FontSize, c.size);
        EXPECT_EQ(atlas->Fonts[c.atlas_index], c.font);
    }
    EXPECT_EQ(ImGui::GetFont(), default_text_font);
    EXPECT_GT(f.title->FindGlyphNoFallback(0xE9)->AdvanceX, 0.0f); // Latin-1 is in the default ranges
    imgui.end();
}

TEST(ui_fonts, a_built_atlas_is_reported_for_a_rebuild_and_gets_no_second_built_in_font)
{
    zorl::test::imgui_frame imgui;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    atlas->AddFontDefault();
    unsigned char* pixels;
    int w, h;
    // Asking for the pixels makes ImGui build the atlas at once; only the built state matters
    // here, not the pixels.
    atlas->GetTexDataAsAlpha8(&pixels, &w, &h);
    ASSERT_TRUE(atlas->IsBuilt());
    EXPECT_TRUE(load_fonts(real_assets()));
    // One built-in font added above and eight loaded ones: 1 + 8 = 9. A second built-in font would
    // make it 10.
    EXPECT_EQ(atlas->Fonts.Size, 9);
}

TEST(ui_fonts, missing_or_bad_faces_leave_null_handles_and_the_first_font_the_default)
{
    zorl::test::temp_dir assets;
    // Only Cinzel-SemiBold.ttf is copied, the face the heading loads from. Of the three left out,
    // CrimsonPro stays missing and the other two are written back damaged below.
    copy_fonts(assets, {"CrimsonPro-Regular.ttf", "CinzelDecorative-Bold.ttf", "Cinzel-Regular.ttf"});
    assets.write("ui/fonts/CinzelDecorative-Bold.ttf", "this is not a font, it only has the name of one");
    std::string cut = *zorl::files::read_from_disk(real_assets() + "/ui/fonts/Cinzel-Regular.ttf");
    cut.resize(cut.size() / 2); // its tables now run past the end
    assets.write("ui/fonts/Cinzel-Regular.ttf", cut);
    zorl::test::imgui_frame imgui;
    load_fonts(assets.path().string());
    EXPECT_EQ(fonts().large_body, nullptr);
    EXPECT_EQ(fonts().body, nullptr);
    EXPECT_EQ(default_text_font, nullptr);
    EXPECT_EQ(fonts().title, nullptr); // rejected before it could fail the atlas
    EXPECT_EQ(fonts().small, nullptr);
    EXPECT_NE(fonts().heading, nullptr);

    // With FontDefault null ImGui falls back on the atlas's first font, so that one is remembered
    // for the comparison.
    ImFont* first = ImGui::GetIO().Fonts->Fonts[0];
    apply_style();
    EXPECT_EQ(ImGui::GetIO().FontDefault, nullptr);
    imgui.begin(); // the atlas still builds
    EXPECT_EQ(ImGui::GetFont(), first);
    imgui.end();
}

TEST(ui_fonts, with_no_faces_at_all_the_built_in_font_serves)
{
    zorl::test::temp_dir assets;
    zorl::test::imgui_frame imgui;
    EXPECT_FALSE(load_fonts(assets.path().string()));
    EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, 1);
    EXPECT_EQ(window_title_font, nullptr);
    // An empty file exists yet holds no font, so the loader itself has to give null for it.
    EXPECT_EQ(load_font(ImGui::GetIO().Fonts, assets.write("empty.ttf", "").string(), 12), nullptr);
}

// A handle outliving its atlas would be read by the next context's first title.
TEST(ui_fonts, the_handles_go_with_the_context_they_were_loaded_into)
{
    // Held by pointer so that the context can be ended in mid-test and the handles looked at
    // afterwards.
    auto first = std::make_unique<zorl::test::imgui_frame>();
    load_fonts(real_assets());
    ImFont* const title = fonts().title;
    ASSERT_NE(title, nullptr);
    {
        zorl::test::imgui_frame other; // loads nothing: its end leaves the handles
    }
    EXPECT_EQ(fonts().title, title);
    first.reset();
    EXPECT_EQ(fonts().title, nullptr);
    EXPECT_EQ(fonts().body, nullptr);
    EXPECT_EQ(default_text_font, nullptr);
    EXPECT_EQ(window_title_font, nullptr);
}

TEST(ui_style, writes_the_colour_table_and_the_shapes)
{
    zorl::test::imgui_frame imgui;
    apply_style();
    const ImGuiStyle& style = ImGui::GetStyle();
    EXPECT_EQ(style.WindowRounding, 12.0f);
    EXPECT_EQ(style.FramePadding.x, 10.0f);
    EXPECT_EQ(style.TabRounding, 8.0f);
    const struct {
        ImGuiCol slot;
        ImU32 packed; // ImGui's own rounding of the float colour
    } cases[] = {
        {ImGuiCol_Text, IM_COL32(0xf4, 0xe8, 0xd0, 255)},    {ImGuiCol_WindowBg, IM_COL32(0x13, 0x0f, 0x0c, 240)},
        {ImGuiCol_Border, IM_COL32(0xd6, 0xb2, 0x62, 140)},  {ImGuiCol_TableRowBgAlt, IM_COL32(255, 255, 255, 8)},
        {ImGuiCol_ModalWindowDimBg, IM_COL32(0, 0, 0, 128)}, {ImGuiCol_SliderGrab, IM_COL32(0xb8, 0x8e, 0x48, 255)},
    };
    // Packing rounds to the nearest byte: an alpha of 0.94 gives 0.94 × 255 = 239.7 and so 240,
    // the window background's value.
    for (const auto& c : cases)
        EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[c.slot]), c.packed) << c.slot;
}

} // namespace
