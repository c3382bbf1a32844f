// What the key and mouse listeners open and close, over play's windows: the options
// window's key capture, back and escape, the chat line, the townsfolk, the bag, the
// world map, the guild, game-master and marketplace windows, a player's menu, and
// what the bar needs of the bag and the party.
#include "game/items/drinks.h"
#include "game/main/back_and_escape.h"
#include "game/main/play_input.h"
#include "game/main/play_interface.h"
#include "game/ui/townsfolk_services.h"
#include "game/world/bar_slot_use.h"

// Last: it brings the engine's class zorl, which hides the namespace's name from the
// engine headers read after it.
#include "game/main/play_state.h"

#include <algorithm>
#include <vector>

namespace vessarine {

namespace {

// The townsfolk serve through the per-frame interface's context; before it exists
// nobody is served.
template <class action>
void with_interface(play_state& state, action&& act)
{
    if (interface_frame_context* c = interface_context(state))
        act(*c);
}

void drink(play_state& state, const std::string& item_id)
{
    drink_context context;
    context.hero_bag = &state.player_bag;
    context.player = state.hero.user.get();
    context.drink_cooldown = &state.interface.drink_cooldown;
    context.send_drink = [&state](const std::string& id) { state.client.send_drink(id); };
    context.log = [&state](const std::string& text, const glm::vec4& colour) {
        state.log_window.add(text, ImVec4(colour.r, colour.g, colour.b, colour.a));
    };
    drink_from_bag(context, item_id);
}

} // namespace

void fill_input_hooks(play_state& state)
{
    input_hooks& hooks = state.hooks;
    interface_windows& windows = state.interface.windows;
    hooks.capturing_key = [&windows] { return windows.menu.is_capturing_key(); };
    hooks.capture_key = [&state, &windows](int key) { windows.menu.capture_key(key, state.record); };
    hooks.back_or_escape = [&state] { back_and_escape(state); };
    hooks.focus_chat = [&state] {
        state.interface.chat.focus_input();
        hold_input_for_chat(state);
    };
    hooks.talk_to_nearest_npc = [&state] {
        with_interface(state, [](interface_frame_context& c) { talk_to_nearest_npc(c); });
    };
    hooks.toggle_bag = [&state] { state.bag_window.toggle(); };
    hooks.toggle_world_map = [&state] { state.world_map.toggle(); };
    hooks.toggle_guild = [&windows] { windows.guild.toggle(); };
    hooks.toggle_gm = [&windows] { windows.game_master.toggle(); };
    hooks.toggle_marketplace = [&state] { state.marketplace.toggle(); };
    hooks.click_townsperson = [&state](const zorl::ray& ray) {
        if (!pick_service_npc(state.current_level, state.terrain.get(), ray))
            return false;
        with_interface(state, [&ray](interface_frame_context& c) { click_service_npc(c, ray); });
        return true;
    };
    hooks.has_player_menu = [&windows] { return windows.party.has_player_menu(); };
    hooks.clear_player_menu = [&windows] { windows.party.clear_player_menu(); };
    hooks.ask_player_menu = [&windows](std::uint32_t id, const std::string& name, bool same_side, bool may_invite) {
        windows.party.ask_player_menu(id, name, same_side, may_invite);
    };
    hooks.fill_bar_context = [&state](bar_slot_context& context) {
        // The interface keeps the shown page's eight entries first.
        context.bar_items = &state.shared.slot_texts_a;
        context.drink = [&state](const std::string& item_id) { drink(state, item_id); };
        context.count_in_bag = [&state](const std::string& id) { return state.player_bag.count_of(id, 0); };
        context.dual_wields = [&state] { return state.player_bag.dual_wields(); };
        context.wields_kind = [&state](const std::string& kind) { return state.player_bag.wields_kind(kind); };
        context.in_party = [&state](std::uint32_t id) {
            const std::vector<net::party_member>& roster = state.client.party();
            return std::any_of(roster.begin(), roster.end(),
                               [id](const net::party_member& member) { return member.unit_id == id; });
        };
    };
}

} // namespace vessarine
