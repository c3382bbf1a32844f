// What the per-frame interface hands the toolbar every frame (its view, with the key
// hints of the buttons) and how it carries out what the toolbar and the party panel
// asked for.
#pragma once

#include "game/ui/toolbar.h"

#include <cstdint>
#include <string>

namespace vessarine {

struct interface_frame_context;

toolbar_view build_toolbar_view(interface_frame_context& c);

// One toolbar action (toolbar_action); sitting and the town return need a living hero,
// the game-master window a game master.
void carry_out_toolbar_action(interface_frame_context& c, std::uint32_t action);

// One party-panel action: 1 invite the unit, 2 invite the named player to the guild,
// 3 join, 4 decline, 5 leave the party, 6 target the unit's avatar; others nothing.
void carry_out_party_action(interface_frame_context& c, int action, std::uint32_t unit_id,
                            const std::string& guild_invite_name);

} // namespace vessarine
