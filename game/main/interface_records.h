// The interface records play owns for the run beyond the ones its other steps make:
// the windows the per-frame interface draws, the values the frame reads and keeps,
// and, once everything it refers to exists, the frame's context and its host. The
// context and the host are declared last, so they go first.
#pragma once

#include "game/level/level_summaries.h"
#include "game/ui/altar_panel.h"
#include "game/ui/chat_panel.h"
#include "game/ui/engine_interface_host.h"
#include "game/ui/interface_frame.h"
#include "game/ui/interface_windows.h"
#include "game/ui/market_counter.h"
#include "game/ui/minimap.h"
#include "game/ui/release_notes.h"
#include "game/ui/toolbar.h"
#include "game/world/character_class.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vessarine {

struct interface_records {
    interface_records(const std::string& assets_folder, const std::string& levels_folder)
        : summaries{levels_folder}
        , tools(assets_folder)
    {
    }

    level_summaries summaries;
    altar_panel altar;
    market_counter counter;
    chat_panel chat;
    release_notes notes;
    toolbar tools;
    minimap map;
    interface_windows windows;

    glm::vec3 appearance_spot{0.0f};
    float appearance_reach = 0.0f;
    glm::vec3 quest_spot{0.0f};
    float quest_reach = 0.0f;
    std::map<std::string, int> quests;
    std::vector<statue_label> statue_labels;
    float drink_cooldown = 0.0f;
    bool gamepad_drives = false; // the pad drives the interface this frame
    int last_level = 0;
    std::int64_t last_letter = -1;
    bool notes_loaded = false;
    std::string settings_path; // where the menu saves the settings

    std::optional<engine_interface_host> host;
    std::unique_ptr<interface_frame_context> context;
};

} // namespace vessarine
