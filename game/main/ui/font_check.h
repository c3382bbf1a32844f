// The check a TrueType face passes before it reaches ImGui's font atlas. The atlas
// hands the face to stb_truetype, which trusts every offset, count and length in it:
// a face whose tables run past the file or past each other crashes the atlas build
// (reads out of bounds, an assert, an endless composite glyph, metrics that turn to
// NaN). This check reads every table the rasteriser reads (the table directory,
// head, maxp, hhea, hmtx, cmap, loca and glyf) with its length, and walks what the
// rasteriser will walk for the characters it is asked for, without trusting anything.
//
// Used by the interface kit's font loader; main thread or any, it keeps no state.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace vessarine::ui {

// Inclusive ranges of Unicode code points, as ImGui's glyph ranges give them.
using codepoint_ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// True when the first face in bytes is a TrueType (glyf) face that the rasteriser
// can read without leaving its tables, for every character in ranges.
bool font_face_usable(std::string_view bytes, const codepoint_ranges& ranges);

} // namespace vessarine::ui
