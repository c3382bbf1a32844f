// TrueType faces: the font check, and for every face it lets through, a real ImGui
// atlas built from it as the interface kit builds it (so a face the check passes but
// the rasteriser cannot take shows here).
#include "game/main/ui/font_check.h"

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ImGui::CreateContext();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ImFontAtlas atlas;
    vessarine::ui::codepoint_ranges ranges;
    for (const ImWchar* r = atlas.GetGlyphRangesDefault(); r[0] != 0; r += 2)
        ranges.emplace_back(r[0], r[1]);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!vessarine::ui::font_face_usable(bytes, ranges) || size == 0)
        return 0;
    ImFontConfig config;
    config.OversampleH = 2;
    config.OversampleV = 2;
    void* copy = IM_ALLOC(size);
    std::memcpy(copy, data, size);
    atlas.AddFontFromMemoryTTF(copy, int(size), 24.0f, &config);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
    return 0;
}
