#include "game/main/ui/ui_fonts.h"

#include "engine/files.h"
#include "game/data/asset_source.h"
#include "game/main/ui/font_check.h"
#include "game/main/ui/imgui_compat.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

namespace vessarine::ui {

ImFont* default_text_font = nullptr;
ImFont* window_title_font = nullptr;
std::string assets_root;

namespace {

font_set the_fonts;

// The ImGui context whose atlas holds the handles, and every context told to report
// its end. When the holder ends, the handles go with its atlas (which is gone by
// then, so they are not read): a handle outliving its atlas would be read by the
// next context's first title.
ImGuiContext* fonts_context = nullptr;
std::vector<ImGuiContext*> watched_contexts;

void forget_fonts_of(ImGuiContext* ending)
{
    std::erase(watched_contexts, ending);
    if (ending != fonts_context)
        return;
    fonts_context = nullptr;
    the_fonts = {};
    default_text_font = nullptr;
    window_title_font = nullptr;
}

// The glyph ranges the atlas is asked for (ImGui's defaults), as code point pairs.
codepoint_ranges atlas_ranges(ImFontAtlas* atlas)
{
    codepoint_ranges ranges;
    for (const ImWchar* r = atlas->GetGlyphRangesDefault(); r[0] != 0; r += 2)
        ranges.emplace_back(r[0], r[1]);
    return ranges;
}

} // namespace

const font_set& fonts() { return the_fonts; }

ImFont* load_font(ImFontAtlas* atlas, const std::string& path, float pixel_size)
{
    if (!atlas || !asset_exists(path))
        return nullptr;
    ImFontConfig config;
    config.OversampleH = 2;
    config.OversampleV = 2;
    const std::optional<std::string> bytes = zorl::files::read(path);
    if (!bytes || bytes->empty())
        return nullptr;
    // ImGui only parses a face when it builds the atlas, and its rasteriser trusts
    // the face: a damaged one fails or crashes the whole atlas. So a face is checked
    // here, before it is added, for everything the rasteriser will read.
    if (!font_face_usable(*bytes, atlas_ranges(atlas)))
        return nullptr;
    // The atlas frees this copy with ImGui's allocator when it goes.
    void* copy = IM_ALLOC(bytes->size());
    std::memcpy(copy, bytes->data(), bytes->size());
    return atlas->AddFontFromMemoryTTF(copy, static_cast<int>(bytes->size()), pixel_size, &config);
}

bool load_fonts(const std::string& assets_folder)
{
    assets_root = assets_folder;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    bool rebuild = false;
    if (atlas->Fonts.Size == 0) {
        atlas->AddFontDefault();
    } else {
        rebuild = atlas->IsBuilt();
    }
    const std::filesystem::path folder = std::filesystem::path(assets_folder) / "ui" / "fonts";
    const auto file = [&](const char* name) { return (folder / name).string(); };
    fonts_context = ImGui::GetCurrentContext();
    if (std::find(watched_contexts.begin(), watched_contexts.end(), fonts_context) == watched_contexts.end()) {
        watched_contexts.push_back(fonts_context);
        when_context_ends(forget_fonts_of);
    }

    // This order fixes the fonts' positions in the atlas.
    the_fonts.title = load_font(atlas, file("CinzelDecorative-Bold.ttf"), 60);
    the_fonts.heading = load_font(atlas, file("Cinzel-SemiBold.ttf"), 22);
    the_fonts.button = load_font(atlas, file("Cinzel-SemiBold.ttf"), 15);
    the_fonts.small = load_font(atlas, file("Cinzel-Regular.ttf"), 13);
    the_fonts.large_body = load_font(atlas, file("CrimsonPro-Regular.ttf"), 18);
    the_fonts.body = load_font(atlas, file("CrimsonPro-Regular.ttf"), 16);
    default_text_font = load_font(atlas, file("CrimsonPro-Regular.ttf"), 17);
    window_title_font = load_font(atlas, file("Cinzel-SemiBold.ttf"), 15);
    return rebuild;
}

void forget_fonts(const ImFontAtlas* atlas)
{
    for (ImFont** handle : {&the_fonts.title, &the_fonts.heading, &the_fonts.button, &the_fonts.large_body,
                            &the_fonts.body, &the_fonts.small, &default_text_font, &window_title_font})
        if (*handle && (*handle)->ContainerAtlas == atlas)
            *handle = nullptr;
}

} // namespace vessarine::ui
