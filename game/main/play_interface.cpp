#include "game/main/play_interface.h"

#include "engine/platform/imgui_layer.h"
#include "game/main/folders.h"
#include "game/main/world_functions.h"
#include "game/ui/interface_frame.h"

// Last: it brings the engine's class zorl, which hides the namespace's name from the
// engine headers read after it.
#include "game/main/play_state.h"

namespace vessarine {

namespace {

// The frame's context over the state; made once, when everything it refers to exists.
void make_context(play_state& state)
{
    interface_records& r = state.interface;
    r.host.emplace(state.window, state.interface_layer);
    r.settings_path = settings_path();
    r.windows.window = state.window;
    r.windows.renderer = state.renderer;
    r.windows.appearance_look = state.previews[2].get();
    r.context = std::make_unique<interface_frame_context>(interface_frame_context{
        .host = *r.host,
        .front = state.front ? &*state.front : nullptr,
        .hero = state.hero.user,
        .terrain = state.terrain,
        .scene = state.world_scene,
        .hud = *state.hud,
        .record = state.record,
        .settings_path = r.settings_path,
        .assets_folder = state.assets_folder,
        .client = state.client,
        .units = state.units,
        .current_level = state.current_level,
        .summaries = r.summaries,
        .hero_bag = state.player_bag,
        .bar_page = state.world.input.bar_page,
        .bar_entries = state.shared.slot_texts_a,
        .icons = *state.icons,
        // The hero's own calling and skin: the portrait, the store and the appearance
        // window dress what the hero wears.
        .class_id = state.hero.class_id,
        .worn_skin = state.hero.skin_id,
        .portrait = state.previews[1].get(),
        .bag_window = state.bag_window,
        .altar = r.altar,
        .counter = r.counter,
        .marketplace = state.marketplace,
        .skills = *state.skills,
        .chat = r.chat,
        .log = state.log_window,
        .notes = r.notes,
        .tools = r.tools,
        .map = r.map,
        .world_map = state.world_map,
        .appearance_spot = r.appearance_spot,
        .appearance_reach = r.appearance_reach,
        .quest_spot = r.quest_spot,
        .quest_reach = r.quest_reach,
        .quests = r.quests,
        .avatars = state.others,
        .chests = *state.chests,
        .bubbles = state.world.server.speech_bubbles,
        .statue_labels = r.statue_labels,
        .travel_target = state.world.movement.travel_target,
        .travel_share = state.world.movement.travel_share,
        .banner_text = state.world.server.announcement,
        .banner_until = state.world.server.announcement_until,
        .wheel_to_world = state.world.movement.zoom_steps,
        .drink_cooldown = r.drink_cooldown,
        .aim_slot = state.casting.pending_ground_slot,
        .return_home = state.world.movement.recall,
        .run_on = state.world.movement.autorun,
        .inventory_dirty = state.world.server.bag_changed,
        .gamepad_connected = r.gamepad_drives,
        .keyboard_hints = true,
        .last_level = r.last_level,
        .last_letter = r.last_letter,
        .bar_synced = state.world.input.last_bar_text,
        .notes_loaded = r.notes_loaded,
        .windows = &r.windows,
    });
}

} // namespace

// The front screen while the hero is not in the world; in the world the line overlay
// over the scene, then the heads-up display and every window; nothing in between.
void draw_interface(play_state& state)
{
    if (!state.interface_layer || !state.window)
        return;
    if (state.lines && world_in_play(state))
        state.lines->draw(window_size(*state.window));
    if (interface_frame_context* context = interface_context(state))
        interface_frame(*context);
    if (state.interface.chat.taking_focus())
        hold_input_for_chat(state);
}

void hold_input_for_chat(play_state& state)
{
    if (state.interface_layer)
        state.interface_layer->input_queue().hold_next_frame();
}

interface_frame_context* interface_context(play_state& state)
{
    if (!state.interface.context && state.hud && state.icons && state.skills && state.chests)
        make_context(state);
    return state.interface.context.get();
}

} // namespace vessarine
