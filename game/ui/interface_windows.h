// The windows the per-frame interface owns beyond the ones it is handed one by one:
// the store and appearance windows, the menu with its options, the party panel, the bulletin board, the guild window, the letters window,
// the game-master window and the quest dialogue. One record owned by play for the
// run (the frame reaches it through its context); main thread only.
#pragma once

#include "game/front/appearance_panel.h"
#include "game/front/outfit.h"
#include "game/front/store_panel.h"
#include "game/ui/bulletin_board.h"
#include "game/ui/gm_panel.h"
#include "game/ui/guild_panel.h"
#include "game/ui/letters_panel.h"
#include "game/ui/menu_panel.h"
#include "game/ui/party_panel.h"
#include "game/ui/quest_dialog.h"

#include <memory>

namespace zorl {
class renderer_3d;
class window_glfw;
} // namespace zorl

namespace vessarine {

struct interface_windows {
    store_panel store;
    appearance_panel appearance;
    character_preview* appearance_look = nullptr; // the appearance window's preview; may be null
    outfit worn;                                  // the hero's gear as this frame's portrait showed it
    menu_panel menu;
    party_panel party;
    guild_panel guild;
    board_panel board;
    letters_panel letters;
    gm_panel game_master;
    quest_dialog quest;
    bool at_guild_master = false; // the guild window was opened by the guild master
    // What changed options apply to; either may be empty (tests), and nothing is
    // applied to it then.
    std::shared_ptr<zorl::window_glfw> window;
    std::shared_ptr<zorl::renderer_3d> renderer;
};

} // namespace vessarine
