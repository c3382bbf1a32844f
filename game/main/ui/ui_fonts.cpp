#include "game/main/ui/ui_fonts.h"

#include "engine/files.h"
#include "game/data/asset_source.h"

#include <imgui.h>
#include <stb_truetype.h>

#include <cstdint>
#include <cstring>
#include <filesystem>

namespace vessarine::ui {

ImFont* default_text_font = nullptr;
ImFont* window_title_font = nullptr;
std::string assets_root;

namespace {

font_set the_fonts;

std::uint32_t big_endian(const unsigned char* p, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

// A TrueType face whose table directory lies inside the bytes and whose tables
// do too; stb_truetype (which ImGui parses with) trusts both.
bool plausible_face(const std::string& bytes)
{
    if (bytes.size() < 16) return false; // a collection header reads 16 bytes
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const int offset = stbtt_GetFontOffsetForIndex(data, 0);
    if (offset < 0 || static_cast<std::size_t>(offset) + 12 > bytes.size()) return false;
    const std::size_t tables = big_endian(data + offset + 4, 2);
    if (offset + 12 + 16 * tables > bytes.size()) return false;
    for (std::size_t i = 0; i < tables; ++i) {
        const unsigned char* record = data + offset + 12 + 16 * i;
        const std::uint64_t start = big_endian(record + 8, 4), length = big_endian(record + 12, 4);
        if (start + length > bytes.size()) return false;
    }
    stbtt_fontinfo info;
    return stbtt_InitFont(&info, data, offset) != 0;
}

} // namespace

const font_set& fonts() { return the_fonts; }

ImFont* load_font(ImFontAtlas* atlas, const std::string& path, float pixel_size)
{
    if (!atlas || !asset_exists(path)) return nullptr;
    ImFontConfig config;
    config.OversampleH = 2;
    config.OversampleV = 2;
    const std::optional<std::string> bytes = zorl::files::read(path);
    if (!bytes || bytes->empty()) return nullptr;
    // ImGui only parses a face when it builds the atlas, and a face it cannot parse
    // there fails the whole atlas. So a file that is not a TrueType face is
    // turned away here, before it is added.
    if (!plausible_face(*bytes)) return nullptr;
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

} // namespace vessarine::ui
