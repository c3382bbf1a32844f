#include "game/ui/interface_frame.h"

#include "engine/console.h"
#include "engine/render/renderer_2d.h"
#include "engine/scene/scene_3d.h"
#include "game/front/character_preview.h"
#include "game/front/front_screen.h"
#include "game/front/outfit.h"
#include "game/items/bag.h"
#include "game/items/chest_field.h"
#include "game/items/item_colours.h"
#include "game/items/item_defs.h"
#include "game/items/item_tooltip.h"
#include "game/level/level.h"
#include "game/main/pad_controls.h"
#include "game/main/remove_monsters.h"
#include "game/main/settings.h"
#include "game/main/ui/imgui_compat.h"
#include "game/net/client.h"
#include "game/ui/altar_panel.h"
#include "game/ui/bag_panel.h"
#include "game/ui/caster_slots.h"
#include "game/ui/chat_panel.h"
#include "game/ui/death_window.h"
#include "game/ui/frame_notices.h"
#include "game/ui/hud_bar_controls.h"
#include "game/ui/hud_layout.h"
#include "game/ui/hud_panel.h"
#include "game/ui/interface_frame_pending.h"
#include "game/ui/interface_windows.h"
#include "game/ui/key_hints.h"
#include "game/ui/log_panel.h"
#include "game/ui/market_counter.h"
#include "game/ui/minimap.h"
#include "game/ui/marketplace_panel.h"
#include "game/ui/release_notes.h"
#include "game/ui/skills_panel.h"
#include "game/ui/toolbar.h"
#include "game/ui/toolbar_requests.h"
#include "game/ui/world_map_panel.h"
#include "game/ui/world_overlays.h"
#include "game/world/character_class.h"
#include "game/world/faction.h"
#include "game/world/player.h"
#include "game/world/stats.h"
#include "game/world/world_units.h"

#include <imgui.h>

namespace vessarine {

namespace {

// Lists and records rebuilt every frame, kept so that a warm frame reuses their
// storage. Main thread only.
struct frame_scratch {
    std::vector<std::string> key_labels;
    std::vector<std::uint32_t> party_ids;
    character_sheet sheet;
    std::string chat_text;
    skills_panel::requests skills_asked;
};
frame_scratch scratch;

ImVec2 im(const glm::vec2& v) { return ImVec2(v.x, v.y); }

// The worn gear as the previews and the store show it.
outfit worn_outfit(const interface_frame_context& c)
{
    outfit o;
    const bag_slot& weapon = c.hero_bag.worn(worn_slot::weapon);
    const bag_slot& offhand = c.hero_bag.worn(worn_slot::offhand);
    o.weapon = weapon.id;
    o.weapon_level = weapon.level;
    o.offhand = offhand.id;
    o.offhand_level = offhand.level;
    o.armour = c.hero_bag.worn(worn_slot::armor).id;
    o.skin = c.worn_skin;
    return o;
}

// ImGui's keyboard navigation (the arrows between controls, Space on one) in the
// frames begun from now on.
void let_keyboard_navigate(bool on)
{
    ImGuiIO& io = ImGui::GetIO();
    if (on)
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    else
        io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
}

// Whether a window the player opened is up. The keyboard drives such a window; the
// HUD's own (the chat, the log, the bar, the readouts, the party's) never take the
// arrows, Tab or Space from the game, so that after the last window closes, the
// focus ImGui hands on to the chat leaves them the game's.
bool keyboard_window_open(const interface_frame_context& c)
{
    if (c.bag_window.is_open() || c.skills.is_open() || c.world_map.is_open() || c.marketplace.is_open() ||
        c.counter.is_open() || c.altar.is_open() || c.notes.is_shown()) {
        return true;
    }
    const interface_windows* w = c.windows;
    return w &&
        (w->menu.is_open() || w->store.is_open() || w->appearance.is_open() || w->guild.is_open() ||
         w->board.is_open() || w->letters.is_open() || w->game_master.is_open() || w->quest.is_open());
}

void draw_front_frame(interface_frame_context& c)
{
    let_keyboard_navigate(true);
    c.host.begin_frame();
    c.front->draw(im(c.host.window_size()));
    c.host.end_frame();
    if (c.front->take_exit_request())
        c.host.close();
}

// ImGui's own handling of the mouse, and the wheel it leaves to the camera.
void take_input_settings(interface_frame_context& c)
{
    ImGuiIO& io = ImGui::GetIO();
    // Tab is the game's (it targets the enemy ahead): ImGui would tab into the text
    // field of whichever window holds the focus, as after a window's close button
    // hands the focus on, and the bar keys would then type into it. For the same
    // reason keyboard navigation (the arrows, then Space or Enter) gives no text field
    // the keyboard in the world: a click in it or the chat key does.
    ui::set_key_owner(ImGuiKey_Tab, ui::string_hash("vessarine-tab"));
    ui::refuse_text_fields_to_navigation();
    if (!io.WantCaptureMouse)
        c.wheel_to_world += io.MouseWheel;
    io.ConfigWindowsMoveFromTitleBarOnly = false;
    io.MouseDragThreshold = 6;
}

void draw_portrait(interface_frame_context& c)
{
    if (!c.portrait)
        return;
    const outfit o = worn_outfit(c);
    const char* calling = character_class_name(c.class_id);
    const char* side = faction_name(c.hero->faction());
    if (c.windows) {
        c.windows->store.set_wearer(calling, side, o);
        c.windows->worn = o;
    }
    c.portrait->set_look(calling, side, o);
    c.hud.set_portrait(c.portrait->render_portrait(144));
}

void draw_readouts(interface_frame_context& c)
{
    const glm::vec2 size = c.host.window_size();
    c.hud.draw_health_readout(*c.hero);
    c.hud.draw_effects(*c.hero, &c.icons);
    if (const std::string name = c.hud.take_take_off(); !name.empty())
        c.client.send_cancel_status(name);
    c.hud.draw_level_readout(size);
    c.hud.draw_target_readout();
    c.hud.draw_slot_labels();
}

void draw_bag(interface_frame_context& c)
{
    set_tooltip_class(c.hero_bag.wearer_class());
    const float margin = ImGui::GetStyle().WindowPadding.y;
    const hud::box tools =
        hud::toolbar_box(c.host.window_size(), toolbar::button_count(c.client.is_game_master()), margin);
    if (c.bag_window.draw(im(c.host.window_size()), c.hero_bag, c.icons, tools.min.y))
        c.inventory_dirty = true;
}

void take_guild_news(interface_frame_context& c)
{
    for (const std::string& line : c.client.take_guild_news()) {
        c.log.add(line, notice_colour);
        pending::add_guild_news(c, line);
    }
}

void send_skills_requests(interface_frame_context& c, const character_sheet& sheet)
{
    hud::draw_bar_controls(c.skills, c.host.window_size(), sheet, &c.icons);
    skills_panel::requests& asked = scratch.skills_asked;
    c.skills.take_requests(asked);
    if (asked.add_stat)
        c.client.send_add_stat(static_cast<attribute>(asked.stat));
    if (asked.learn)
        c.client.send_learn_skill(asked.school);
    if (asked.bar_changed)
        c.client.send_action_bar(asked.bar);
    if (asked.reset_stats)
        c.client.send_reset_stats();
    if (asked.reset_skills)
        c.client.send_reset_skills();
}

void draw_toolbar_and_party(interface_frame_context& c)
{
    pending::draw_party_panel(c);
    c.tools.draw(c.host.window_size(), build_toolbar_view(c));
    carry_out_toolbar_action(c, c.tools.take_action());
    const pending::party_request party = pending::take_party_action(c);
    carry_out_party_action(c, party.action, party.unit_id, party.guild_invite_name);
}

void draw_log_and_chat(interface_frame_context& c)
{
    // The log stands on the toolbar, under the minimap; the chat beside the bar or
    // over it, under the party frame and clear of the toolbar.
    const float under_map = c.map.window_bottom() > 0 ? c.map.window_bottom() + 8.0f : 0.0f;
    c.log.draw(im(c.tools.window_position()), im(c.tools.window_size()), under_map);
    c.chat.draw_window(hud::chat_box(c.host.window_size(), c.tools.window_size().x, pending::party_frame_bottom(c)));
    std::uint8_t channel = 0;
    if (c.chat.take_outgoing(channel, scratch.chat_text))
        c.client.send_chat(channel, scratch.chat_text);
}

void draw_release_notes(interface_frame_context& c)
{
    if (!c.notes_loaded) {
        c.notes_loaded = true;
        c.notes.load(c.assets_folder);
        c.notes.mark_new(c.record.notes_seen);
    }
    c.notes.draw(im(c.host.window_size()));
}

void take_letters(interface_frame_context& c)
{
    bool ok = false;
    const std::string result = c.client.take_letter_result(&ok);
    pending::set_letter_result(c, result, ok);
    if (!result.empty() && !pending::letters_window_open(c))
        c.log.add(result, notice_colour);
    note_new_letter(c.log, c.client, c.last_letter);
    pending::draw_letters_window(c);
}

void draw_trading(interface_frame_context& c)
{
    c.counter.draw(c.hero_bag, &c.icons);
    if (c.altar.draw(c.hero_bag, &c.icons) && combine_on_altar(c.altar, c.hero_bag))
        c.client.send_report_inventory(c.hero_bag);
    const counter_request request = c.counter.take_request();
    send_counter_request(c.client, request);
    if (request.kind != 2)
        return;
    for (const counter_line& line : request.lines)
        if (line.count > 0 && find_item_def(line.item))
            c.log.add("sold " + std::to_string(line.count) + " " +
                          item_display_name(bag_slot{line.item, line.count, line.level, 0}),
                      notice_colour);
}

// The HUD's pictures, kept by its 2D pass at the start of the frame, are drawn by the
// interface's render after the background list's labels on the world (townsfolk
// names, player labels, bubbles) and before every window: so the world's labels
// never cover the player frame or the bar, and the panels lie over all of it.
void draw_hud_pictures(interface_frame_context& c)
{
    if (!c.hud.renderer)
        return;
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    list->AddCallback(
        [](const ImDrawList*, const ImDrawCmd* command) {
            static_cast<zorl::renderer_2d*>(command->UserCallbackData)->draw_kept();
        },
        c.hud.renderer.get());
    list->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
}

} // namespace

void carry_out_menu_action(interface_frame_context& c, int action)
{
    switch (action) {
    case 1: // Disconnect
        if (c.scene)
            remove_monsters(c.units, *c.scene, c.hero.get());
        c.chests.clear();
        c.client.leave_world();
        zorl::console_green({"vessarine-vevoze: leaving the world"});
        break;
    case 2:
        c.host.close();
        break;
    case 3: // the notes show again as if none had been seen
        c.notes.mark_new("");
        pending::close_menu(c);
        break;
    default:
        break;
    }
}

void set_hud_values(interface_frame_context& c)
{
    c.hud.set_draw_ranges(c.record.monster_distance, c.record.npc_distance);
    c.hud.set_bar(c.bar_entries, &c.icons);
    std::vector<std::string>& labels = scratch.key_labels;
    labels.clear();
    if (c.gamepad_connected) {
        for (int slot = 0; slot < 8; ++slot)
            labels.push_back(gamepad_slot_label(slot));
    } else if (c.keyboard_hints) {
        for (int action = 0; action < 8; ++action)
            labels.push_back(bound_key_name(c.record.keys, action));
    }
    c.hud.set_key_labels(labels);
    c.hud.set_bag(&c.hero_bag);
    c.hud.set_drink_cooldown(c.drink_cooldown);
    note_level(c.log, c.client.level(), c.last_level, c.hero != nullptr);
    c.hud.set_name(c.client.own_character().name);
    scratch.party_ids.clear();
    for (const net::party_member& member : c.client.party())
        scratch.party_ids.push_back(member.unit_id);
    c.units.set_party(scratch.party_ids);
    c.hud.set_level(static_cast<std::int32_t>(c.client.level()), static_cast<std::int64_t>(c.client.experience()),
                    static_cast<std::int64_t>(c.client.experience_needed()));
    // Kept, and drawn from the interface's render after the labels on the world.
    if (c.hud.renderer)
        c.hud.renderer->keep_next_frame();
    const std::shared_ptr<unit> target = c.hero->target();
    c.hud.draw_2d(c.host.window_size(), *c.hero, c.units, c.scene ? c.scene->camera() : nullptr, target.get(),
                  c.aim_slot);
}

// The world frame's steps inside the ImGui frame, in their fixed order.
void draw_world_interface(interface_frame_context& c)
{
    const glm::vec2 size = c.host.window_size();
    take_input_settings(c);
    draw_portrait(c);
    draw_readouts(c);
    draw_bag(c);
    character_sheet& sheet = scratch.sheet;
    update_character_sheet(c, sheet);
    pending::draw_store_window(c);
    if (c.hero)
        pending::draw_appearance_window(c);
    pending::draw_board_and_guild(c);
    take_guild_news(c);
    c.hud.set_honour_protected(c.current_level.pvp &&
                               is_honour_protected(static_cast<std::int64_t>(c.client.honour())));
    send_skills_requests(c, sheet);
    if (c.hero && !c.hero->is_alive())
        draw_death_window(c);
    draw_toolbar_and_party(c);
    if (c.hero)
        pending::draw_maps(c);
    draw_log_and_chat(c);
    pending::draw_menu(c);
    draw_release_notes(c);
    pending::draw_quest_dialog(c);
    remember_seen_notes(c.notes, c.record, c.settings_path);
    // Applying changed options (renderer, window, window mode, save) joins here with
    // the menu.
    (void)pending::take_menu_settings_changed(c);
    carry_out_menu_action(c, pending::take_menu_action(c));
    c.marketplace.draw(size.x, c.hero_bag, c.client);
    take_letters(c);
    if (c.client.is_game_master())
        pending::draw_game_master_window(c);
    draw_trading(c);
    draw_world_overlays(c);
    draw_hud_pictures(c);
}

void interface_frame(interface_frame_context& c)
{
    const bool playing = c.front ? c.front->playing() : c.client.state() == net::connection_state::playing;
    if (!playing) {
        if (c.front)
            draw_front_frame(c);
        return;
    }
    if (!c.hero || !c.terrain)
        return; // between the front screen and the world: no frame at all
    set_hud_values(c);
    let_keyboard_navigate(keyboard_window_open(c));
    c.host.begin_frame();
    draw_world_interface(c);
    c.host.end_frame();
}

} // namespace vessarine
