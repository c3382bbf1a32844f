// The characters that text from outside (the server, other players, the website, data
// files) must not bring to a terminal or a window: the ASCII controls, the C1 controls
// and the controls that reorder text for right-to-left scripts, which make a name read
// backwards or carry the rest of a line with it. The console and the game's windows
// both drop what this finds. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string_view>

namespace zorl {

// The bytes of the control character that starts at text[at]: 1 for an ASCII control
// (below 0x20, and 0x7f); 2 for a C1 control (U+0080..U+009F, as UTF-8); 2 or 3 for a
// bidirectional control (U+061C, U+200E, U+200F, U+202A..U+202E, U+2066..U+2069, as
// UTF-8). 0 when no control character starts there (also past the end).
std::size_t control_character_at(std::string_view text, std::size_t at);

} // namespace zorl
