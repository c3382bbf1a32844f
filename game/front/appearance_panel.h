// vessarine::appearance_panel: the "Appearance" window a townsperson offering
// appearance opens. It lists the owned skins the hero's class may wear (in the
// server's order) and the hero's own clothes, shows the pick on a turnable preview
// of the hero and asks the server to wear it. It buys nothing: that is the store's.
//
// Main thread only. play owns the one panel; draw is called every frame while it is
// open and the hero exists. Skin names come from data and are drawn unformatted.
#pragma once

#include "game/front/outfit.h"

#include <imgui.h>

#include <string>

namespace vessarine {

class character_preview;
class store_link;

namespace net {
class client;
}

class appearance_panel {
public:
    void open(const std::string& townsperson);
    void close() { open_ = false; }
    bool is_open() const { return open_; }

    // The lowest the window may reach, in screen pixels: the world keeps the bar's strip
    // under it. No limit until set.
    void set_room_bottom(float bottom) { room_bottom_ = bottom; }
    // One frame of the window; nothing while closed. It opens raised where it would
    // reach below the room's bottom. The preview is not owned and may be null (the
    // look column then stays empty).
    void draw(ImVec2 display_size, net::client& client, character_preview* preview, const std::string& class_name,
              const std::string& side_name, const outfit& worn);
    void draw(ImVec2 display_size, store_link& client, character_preview* preview, const std::string& class_name,
              const std::string& side_name, const outfit& worn);

    const std::string& npc_name() const { return npc_name_; }
    // The picked skin's id; empty is the hero's own clothes.
    const std::string& choice() const { return choice_; }

private:
    bool open_ = false;
    float room_bottom_ = 1e9f; // pixels
    std::string npc_name_;
    std::string choice_;
    bool choice_set_ = false; // the pick started from the worn skin since the last opening
};

} // namespace vessarine
