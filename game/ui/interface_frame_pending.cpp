/*
 * Draws the windows kept in interface_windows, and the two maps, as steps of the world frame, and
 * passes on what the player asked for in them. Most steps do the same three things: hand the
 * window this frame's data from the client, the bag or the hero, draw it, then collect the request
 * it left and turn it into a message or a change to the quests or settings. The context carries
 * all of the shared state; the records below only spare refilling from nothing each frame. With no
 * windows in the context these steps do nothing, while the maps still work, since they hang on the
 * context itself.
 */
#include "game/ui/interface_frame_pending.h"

#include "engine/platform/window_glfw.h"
#include "game/data/quests.h"
#include "game/items/bag.h"
#include "game/main/settings.h"
#include "game/net/client.h"
#include "game/ui/hud_layout.h"
#include "game/ui/interface_frame.h"
#include "game/ui/interface_windows.h"
#include "game/ui/minimap.h"
#include "game/ui/minimap_marks.h"
#include "game/ui/world_map_panel.h"
#include "game/world/character_class.h"
#include "game/world/faction.h"
#include "game/world/nearest_townsfolk.h"
#include "game/world/player.h"
#include "game/world/remote_avatar.h"
#include "game/net/remote_players.h"

#include <glm/geometric.hpp>

#include <ctime>

namespace vessarine::pending {

namespace {

// Emptied and refilled on each draw of the open world map, so no mark outlives its frame; only the
// storage is reused.
std::vector<world_map_mark> party_marks;
board_inputs board_view;   // refilled while the board is open
net::guild_info own_guild; // refilled every frame

// The hero's target as a party-panel id: the player's id when it is another
// player's avatar, else 0.
std::uint32_t targeted_player(const interface_frame_context& c)
{
    if (!c.hero)
        return 0;
    const std::shared_ptr<remote_avatar> avatar = as_remote_avatar(c.hero->target());
    return avatar ? avatar->player_id() : 0;
}

} // namespace

void draw_store_window(interface_frame_context& c)
{
    if (!c.windows)
        return;
    const glm::vec2 size = c.host.window_size();
    // The lower limit is worked out from the current window size before each draw, so a resized
    // game window counts in the same frame.
    c.windows->store.set_room_bottom(hud::window_room(size).max.y);
    c.windows->store.draw(ImVec2(size.x, size.y), c.client);
}

// Walking farther than twice the townsperson's reach closes the window.
void draw_appearance_window(interface_frame_context& c)
{
    // Once the window is open the hero must exist, as the position is read without a check; the
    // world frame runs only while there is one.
    if (!c.windows || !c.windows->appearance.is_open())
        return;
    appearance_panel& window = c.windows->appearance;
    const glm::vec3 at = c.hero->position();
    // Measured on the ground (x and z), so height makes no difference. With a reach of 3 metres
    // the window survives at exactly 6 and closes beyond that, undrawn in that frame.
    if (glm::distance(glm::vec2(at.x, at.z), glm::vec2(c.appearance_spot.x, c.appearance_spot.z)) >
        2.0f * c.appearance_reach) {
        window.close();
        return;
    }
    const glm::vec2 size = c.host.window_size();
    window.set_room_bottom(hud::window_room(size).max.y);
    window.draw(ImVec2(size.x, size.y), c.client, c.windows->appearance_look, character_class_name(c.class_id),
                faction_name(c.hero->faction()), c.windows->worn);
}

void draw_board_and_guild(interface_frame_context& c)
{
    if (!c.windows)
        return;
    board_panel& board = c.windows->board;
    // The board stays open only while a townsperson offering "bulletin" is found for the hero;
    // without a hero it closes too. This comes before the refill, so a board closed here costs no
    // copying of ladders.
    if (board.is_open() && !(c.hero && nearest_townsfolk_offering(&c.current_level, c.hero.get(), "bulletin")))
        board.set_open(false);
    if (board.is_open()) {
        board_inputs& in = board_view;
        in.honour = static_cast<std::int64_t>(c.client.honour());
        in.player_name = c.client.own_character().name;
        in.ladder = c.client.honour_ladder();
        in.own_place = static_cast<std::int64_t>(c.client.own_place());
        in.guild_ladder = c.client.guild_ladder();
        in.guild_name = c.client.own_guild_name();
        in.guild_place = static_cast<std::int64_t>(c.client.own_guild_place());
        in.guild_honour = static_cast<std::int64_t>(c.client.own_guild_honour());
    }
    // Called for a closed board as well, which then gets the values of the last open frame. A true
    // answer sends one request to the server.
    if (board.draw(board_view))
        c.client.send_ask_board();
    guild_panel& guild = c.windows->guild;
    // Must come before the party panel's invite right is set below, because own refers to this
    // record and would otherwise show the previous frame's guild.
    c.client.guild_into(own_guild);
    const net::guild_info& own = own_guild;
    // Inviting needs both a guild with a name and a rank other than 0.
    c.windows->party.set_can_invite_to_guild(!own.name.empty() && own.own_rank != 0);
    const bool at_guild_master =
        c.hero && nearest_townsfolk_offering(&c.current_level, c.hero.get(), "guild") != nullptr;
    // Unlike the board, the guild window is not closed here when the hero walks off; it is only
    // told whether a guild master is near.
    guild.draw(c.client, at_guild_master, c.hero_bag.coins(), c.client.own_character().name);
    guild.draw_invitation(c.client);
}

void add_guild_news(interface_frame_context& c, const std::string& line)
{
    if (c.windows)
        c.windows->guild.set_news(line);
}

void draw_party_panel(interface_frame_context& c)
{
    if (!c.windows)
        return;
    party_panel& party = c.windows->party;
    // The target and the room go in before the draw that uses them.
    party.set_target(targeted_player(c));
    party.set_room(hud::party_room_for(c.host.window_size()));
    party.draw(c.client.party(), c.client.party_invitation(), c.client.own_unit_id());
}

// Tells of this frame only after draw_party_panel has run, so anything placed below the party
// frame has to come later.
float party_frame_bottom(interface_frame_context& c) { return c.windows ? c.windows->party.drawn_bottom() : 0.0f; }

party_request take_party_action(interface_frame_context& c)
{
    if (!c.windows)
        return {};
    party_panel& party = c.windows->party;
    party_request asked;
    // The action is taken from the panel, while the id and the name are merely read and stay
    // there; they mean something only alongside an action other than 0.
    asked.action = static_cast<int>(party.take_action());
    asked.unit_id = party.action_unit_id;
    asked.guild_invite_name = party.guild_invite_name;
    return asked;
}

void draw_maps(interface_frame_context& c)
{
    const glm::vec3 at = c.hero->position();
    // Marks and texts are filled before the minimap draws, so they match the position passed to
    // it. The hero must exist.
    fill_minimap_marks(c.map, *c.hero, c.units, c.client, c.avatars, c.current_level);
    set_minimap_texts(c.map, *c.hero, c.client);
    c.map.draw(at, c.hero->facing(), 110);
    if (!c.world_map.is_open())
        return;
    party_marks.clear();
    const std::uint32_t own = c.client.own_unit_id();
    for (const net::party_member& member : c.client.party()) {
        if (member.unit_id == own)
            continue;
        // A member's place comes from that player's avatar, not from the party list. A member with
        // no avatar here, or whose avatar has no unit, gets no mark.
        const auto found = c.avatars.avatars.find(member.unit_id);
        if (found == c.avatars.avatars.end() || !found->second || !found->second->unit)
            continue;
        party_marks.push_back(world_map_mark{found->second->unit->position(), 5, member.name});
    }
    c.world_map.draw(c.host.window_size(), at, party_marks, c.hero->facing());
}

void draw_menu(interface_frame_context& c)
{
    if (!c.windows)
        return;
    if (c.windows->window)
        c.windows->menu.set_refresh_rate(c.windows->window->refresh_rate());
    c.windows->menu.draw(c.host.window_size(), c.record);
}

void draw_quest_dialog(interface_frame_context& c)
{
    if (!c.windows || !c.windows->quest.is_open())
        return;
    quest_dialog& dialog = c.windows->quest;
    // Walking away ends the step before the draw, so no answer can be given in that frame.
    if (c.hero && dialog.close_when_walked_away(c.hero->position()))
        return;
    const std::int32_t answer = dialog.draw(c.host.window_size());
    // The quest is looked up again by the dialogue's id, and an answer for an id that is not found
    // is dropped.
    const quest* q = find_quest(dialog.quest_id());
    if (!q)
        return;
    if (answer == quest_dialog::accept)
        accept_quest(c.quests, *q);
    else if (answer == quest_dialog::hand_in)
        finish_quest(c.quests, *q);
}

int take_menu_action(interface_frame_context& c) { return c.windows ? c.windows->menu.take_action() : 0; }

// Applies and saves the changed options; true when something changed.
bool take_menu_settings_changed(interface_frame_context& c)
{
    if (!c.windows)
        return false;
    honour_settings_requests(c.windows->menu, c.windows->window, c.windows->renderer, c.record, c.settings_path);
    return true;
}

void close_menu(interface_frame_context& c)
{
    if (c.windows)
        c.windows->menu.set_open(false);
}

void set_letter_result(interface_frame_context& c, const std::string& text, bool ok)
{
    if (c.windows)
        c.windows->letters.set_result(text, ok);
}

void draw_letters_window(interface_frame_context& c)
{
    if (!c.windows)
        return;
    letters_panel& letters = c.windows->letters;
    const glm::vec2 size = c.host.window_size();
    letters.draw(ImVec2(size.x, size.y), c.client.letters(), c.hero_bag, c.icons,
                 static_cast<std::int64_t>(std::time(nullptr)));
    // Taking the request empties it in the panel, so one press sends one message. The panel holds
    // a single request, hence at most one per frame.
    const outgoing_letter out = letters.take_outgoing();
    switch (out.action) {
    case letter_action::send:
        c.client.send_letter(out.to, out.about, out.body, out.items);
        break;
    case letter_action::read:
        c.client.send_letter_read(out.letter_id);
        break;
    case letter_action::take_all:
        c.client.send_letter_take(out.letter_id);
        break;
    case letter_action::throw_away:
        c.client.send_letter_delete(out.letter_id);
        break;
    default:
        break;
    }
}

bool letters_window_open(interface_frame_context& c) { return c.windows && c.windows->letters.is_open(); }

void draw_game_master_window(interface_frame_context& c)
{
    if (!c.windows)
        return;
    gm_panel& gm = c.windows->game_master;
    gm.draw(c.client.players(), c.client.take_gm_replies(), c.client.gm_bosses());
    const gm_panel::command asked = gm.take_command();
    if (asked.pending)
        c.client.send_gm_command(asked.code, asked.text);
    // Written on every call, whether or not a command was given, so a speed set elsewhere lasts
    // only until the next call.
    if (c.hero)
        c.hero->set_speed(gm.speed_factor());
}

void toggle_letters(interface_frame_context& c)
{
    if (c.windows)
        c.windows->letters.toggle();
}
void toggle_world_map(interface_frame_context& c) { c.world_map.toggle(); }
void toggle_game_master_window(interface_frame_context& c)
{
    if (c.windows)
        c.windows->game_master.toggle();
}
void toggle_store(interface_frame_context& c)
{
    if (c.windows)
        c.windows->store.toggle();
}
void toggle_menu(interface_frame_context& c)
{
    if (c.windows)
        c.windows->menu.toggle();
}
void open_quest_dialog(interface_frame_context& c, const std::string& giver, const quest& q, int state)
{
    if (!c.windows)
        return;
    c.windows->quest.open(giver, q, state);
    // The caller must have set quest_spot and quest_reach before opening, since they are passed on
    // here for the walk-away check.
    c.windows->quest.set_giver_place(glm::vec2(c.quest_spot.x, c.quest_spot.z), c.quest_reach);
}
void open_appearance_window(interface_frame_context& c, const std::string& townsperson)
{
    // The window's walk-away check reads appearance_spot and appearance_reach from the context
    // each frame, so they have to belong to this townsperson.
    if (c.windows)
        c.windows->appearance.open(townsperson);
}
void open_guild_window(interface_frame_context& c, bool on_election_tab)
{
    if (!c.windows)
        return;
    if (on_election_tab)
        c.windows->guild.open_on_election();
    else
        c.windows->guild.set_open(true);
}
void open_board(interface_frame_context& c)
{
    if (c.windows)
        c.windows->board.set_open(true);
}

} // namespace vessarine::pending
