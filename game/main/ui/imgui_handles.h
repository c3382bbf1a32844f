// Two small ImGui conversions that the interface's panels share: a GL texture name
// as ImGui's texture handle, and a font that may be missing as a font to draw with.
#pragma once

#include <imgui.h>

#include <cstdint>

namespace vessarine {

inline ImTextureID texture_of(std::uint32_t gl_name)
{
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(gl_name));
}

// The font given, or ImGui's current one for none.
inline ImFont* or_current(ImFont* font) { return font ? font : ImGui::GetFont(); }

} // namespace vessarine
