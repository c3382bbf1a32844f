// The interface kit's ImGui style: paddings, roundings, borders and the whole
// colour table, written once at start-up after the fonts are loaded.
#pragma once

namespace vessarine::ui {

// Writes the game's style into ImGui's current style (fields it does not name keep
// ImGui's defaults) and makes default_text_font ImGui's default font when it loaded.
void apply_style();

} // namespace vessarine::ui
