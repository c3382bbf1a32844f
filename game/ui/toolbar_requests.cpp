/*
 * Translates between the interface's context and the toolbar: build_toolbar_view reads the context
 * into a plain view, and the two carry_out functions turn action numbers back into changes of the
 * context, window toggles or messages sent through the client. Nothing is stored here. The return
 * to town links both directions, as the action sets c.return_home and the next view shows it as a
 * gauge.
 */
#include "game/ui/toolbar_requests.h"

#include "game/main/pad_controls.h"
#include "game/main/settings.h"
#include "game/net/client.h"
#include "game/net/remote_players.h"
#include "game/ui/bag_panel.h"
#include "game/ui/interface_frame.h"
#include "game/ui/interface_frame_pending.h"
#include "game/ui/key_hints.h"
#include "game/ui/skills_panel.h"
#include "game/world/player.h"

namespace vessarine {

toolbar_view build_toolbar_view(interface_frame_context& c)
{
    toolbar_view view;
    // return_home runs opposite to the gauge: 1 at the start gives progress 0, and 0.75 gives
    // 0.25. A negative value means no return and becomes -1, which hides the gauge.
    view.return_progress = c.return_home >= 0 ? 1.0f - c.return_home : -1.0f;
    view.resting = c.hero && c.hero->is_resting();
    view.run_on = c.run_on;
    // A connected gamepad takes precedence over keyboard hints. It names only four buttons, and
    // the other hints stay empty.
    if (c.gamepad_connected) {
        view.hints[0] = gamepad_button_name(pad_right_thumb);
        view.hints[2] = gamepad_button_name(pad_left_thumb);
        view.hints[4] = gamepad_button_name(pad_back);
        view.hints[7] = gamepad_button_name(pad_start);
    } else if (c.keyboard_hints) {
        // The order must follow toolbar_view::hints. Only the sit and run-on hints are looked up
        // in the key record; the other six are fixed texts.
        view.hints = {"T",  bound_key_name(c.record.keys, 14), bound_key_name(c.record.keys, 15), "K", "B", "M", "F9",
                      "Esc"};
    }
    view.game_master = c.client.is_game_master();
    view.points_waiting = c.client.stat_points() > 0 || c.client.skill_points() > 0;
    view.unread_letters = c.client.unread_letters() != 0;
    return view;
}

void carry_out_toolbar_action(interface_frame_context& c, std::uint32_t action)
{
    // Tested once for the actions that need a living hero; without one they do nothing. Run on and
    // the windows do not depend on it.
    const bool alive = c.hero && c.hero->is_alive();
    switch (action) {
    case toolbar_town:
        if (alive)
            c.return_home = 1.0f;
        break;
    case toolbar_rest:
        if (alive)
            c.hero->set_resting(!c.hero->is_resting());
        break;
    case toolbar_run_on:
        c.run_on = !c.run_on;
        break;
    case toolbar_skills:
        c.skills.toggle();
        break;
    case toolbar_letters:
        pending::toggle_letters(c);
        break;
    case toolbar_bag:
        c.bag_window.toggle();
        break;
    case toolbar_map:
        pending::toggle_world_map(c);
        break;
    case toolbar_game_master:
        // Asked of the client again here, so the action number alone does not open the window,
        // even though the button is drawn only for game masters.
        if (c.client.is_game_master())
            pending::toggle_game_master_window(c);
        break;
    case toolbar_store:
        pending::toggle_store(c);
        break;
    case toolbar_options:
        pending::toggle_menu(c);
        break;
    default:
        break;
    }
}

void carry_out_party_action(interface_frame_context& c, int action, std::uint32_t unit_id,
                            const std::string& guild_invite_name)
{
    switch (action) {
    case 1:
        c.client.send_party_invite(unit_id);
        break;
    case 2:
        c.client.send_guild_invite(guild_invite_name);
        break;
    case 3:
        c.client.send_party_answer(true);
        break;
    case 4:
        c.client.send_party_answer(false);
        break;
    case 5:
        c.client.send_party_leave();
        break;
    case 6:
        if (c.hero) {
            const auto found = c.avatars.avatars.find(unit_id);
            // The map entry, the avatar and its unit are each tested, since the unit id may no
            // longer have an avatar; the target then stays as it was.
            if (found != c.avatars.avatars.end() && found->second && found->second->unit)
                c.hero->set_target(found->second->unit);
        }
        break;
    default:
        break;
    }
}

} // namespace vessarine
