// Everything the per-frame interface works on, owned in one record with the frame's
// context over it, for the tests of the frame, its overlays and the townsfolk
// services. The host is the interface harness (its frames, a settable clock) and the
// net client is real: it may be connected to the loopback game server, or put into
// "playing" by an "entered world" body applied straight in.
#pragma once

#include "engine/scene/scene_3d.h"
#include "engine/terrain/terrain_3d.h"
#include "game/items/bag.h"
#include "game/items/chest_field.h"
#include "game/level/level.h"
#include "game/level/level_summaries.h"
#include "game/main/settings.h"
#include "game/net/client.h"
#include "game/net/message_writer.h"
#include "game/net/remote_players.h"
#include "game/ui/altar_panel.h"
#include "game/ui/bag_panel.h"
#include "game/ui/chat_panel.h"
#include "game/ui/hud_panel.h"
#include "game/ui/icon_cache.h"
#include "game/ui/interface_frame.h"
#include "game/ui/interface_windows.h"
#include "game/ui/log_panel.h"
#include "game/ui/market_counter.h"
#include "game/ui/marketplace_panel.h"
#include "game/ui/minimap.h"
#include "game/ui/release_notes.h"
#include "game/ui/skills_panel.h"
#include "game/ui/toolbar.h"
#include "game/ui/world_map_panel.h"
#include "game/world/player.h"
#include "game/world/world_units.h"

#include "tests/support/imgui_frame.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vessarine::test {

// The harness as the frame's host: its frames, a clock the test sets, a window size.
struct harness_host : interface_host {
    // While this is null the two frame calls do nothing, so code that takes a host can run without
    // a harness. A test that draws sets it first, and the harness must outlive its use here.
    zorl::test::imgui_frame* ui = nullptr;
    // The clock stands still until a test changes it, so anything timed happens exactly when the
    // test says so.
    double now = 100;
    // This is not read from the harness: a test that gives its harness another size has to set
    // both, or the layout and the drawn frame disagree.
    glm::vec2 size{1280, 800};
    // A count and not a flag, so a test can tell one request to close from two.
    int closed = 0;
    void begin_frame() override
    {
        if (ui)
            ui->begin();
    }
    void end_frame() override
    {
        if (ui)
            ui->end();
    }
    glm::vec2 window_size() const override { return size; }
    double time() const override { return now; }
    void close() override { ++closed; }
};

// An "entered world" body: own unit 5, hero "Ardo" of the humans, a rogue, in
// "town/square" at the origin.
inline std::vector<std::uint8_t> entered_world_body(bool market = true)
{
    // The fields carry no names, so their order and widths are the format. A put moved, dropped or
    // widened shifts everything after it for the reader.
    net::message_writer w(net::message_kind::entered_world);
    w.put_u32(5);
    w.put_u64(1);
    w.put_string("Ardo");
    w.put_string("humans");
    w.put_string("rogue");
    w.put_string("town/square");
    w.put_vec3(0, 0, 0);
    w.put_u8(0);
    // The flag travels as a byte of 1 or 0 and is the one field a caller can change.
    w.put_u8(market ? 1 : 0);
    return w.bytes();
}

// "experience gained" at the level, with the bar text.
inline std::vector<std::uint8_t> experience_body(std::uint8_t level, const std::string& bar = "",
                                                 std::uint8_t stat_points = 0)
{
    net::message_writer w(net::message_kind::experience_gained);
    w.put_u64(10);
    w.put_u64(0);
    w.put_u8(level);
    w.put_u64(1000);
    w.put_u64(300);
    // The stat points are written before the bar text although they are the last parameter; the
    // parameters are ordered for short calls, the puts for the message.
    w.put_u8(stat_points);
    w.put_u8(0);
    w.put_string("");
    w.put_string("");
    w.put_string(bar);
    w.put_u64(640);
    return w.bytes();
}

// "warchiefs": one leader of the humans (in the world or not), and the two times.
inline std::vector<std::uint8_t> warchiefs_body(std::uint64_t to_election_day, std::uint64_t to_close,
                                                bool prompt_off = false, bool in_world = true)
{
    net::message_writer w(net::message_kind::warchiefs);
    w.put_u8(1);
    // Six strings in a row are told apart by position alone, so swapping two would still be read
    // without an error, only into the wrong fields.
    for (const char* text : {"humans", "Ulla", "Ravens", "warrior", "mail", "sword"})
        w.put_string(text);
    w.put_u8(1);
    w.put_string("");
    w.put_u8(0);
    // Whether the leader is in the world belongs to the leader's part and so comes before the two
    // times, while prompt_off closes the message.
    w.put_u8(in_world ? 1 : 0);
    // Both times are unsigned, so a moment already past can't be given as a negative number.
    w.put_u64(to_election_day);
    w.put_u64(to_close);
    w.put_u16(14);
    w.put_u8(prompt_off ? 1 : 0);
    return w.bytes();
}

// "letters": the letters (id, sender, read), newest first.
struct letter_row {
    // The sender is a plain pointer, read only while the body is being built; string literals fit
    // this well.
    std::uint64_t id;
    const char* sender;
    bool read;
};
inline std::vector<std::uint8_t> letters_body(std::initializer_list<letter_row> rows)
{
    net::message_writer w(net::message_kind::letters);
    // The count takes 16 bits, so at most 65535 letters can be described.
    w.put_u16(static_cast<std::uint16_t>(rows.size()));
    // The rows are written as given and not sorted, so the caller has to list the newest first.
    for (const letter_row& r : rows) {
        w.put_u64(r.id);
        w.put_string(r.sender);
        w.put_string("about");
        w.put_string("body");
        // Every letter gets the same time, subject and text; only the id, the sender and the read
        // mark can tell two of them apart.
        w.put_u64(1'700'000'000);
        w.put_u8(r.read ? 1 : 0);
        w.put_u8(0);
    }
    return w.bytes();
}

// The context holds a pointer to this object's own windows, so a copy of the fixture would still
// lead to the windows of its source. Build it where it is used and keep it there.
struct interface_fixture {
    // Members are initialised in the order they are declared, not in the order of this list. The
    // icons and chests need assets_folder, and the chests need the scene, so both must stay
    // declared above them. With no renderer given, the HUD gets a null one.
    explicit interface_fixture(std::shared_ptr<zorl::renderer_2d> renderer = nullptr, std::string assets = "")
        : assets_folder(std::move(assets))
        , hud(std::move(renderer))
        , icons(assets_folder)
        , chests(scene, assets_folder)
    {
        // The same name that entered_world_body() sends, so the level and the server's message
        // agree from the start.
        current_level.name = "town/square";
    }

    // A hero at the point, in the unit list.
    std::shared_ptr<player> make_hero(const glm::vec3& at = glm::vec3(0.0f))
    {
        // The hero is a rogue of the humans, matching the default class_id and the body of
        // entered_world_body(). A second call replaces the pointer but leaves the earlier hero in
        // the unit list.
        hero = std::make_shared<player>(character_class_id::rogue, nullptr, faction::humans, nullptr);
        hero->place(at);
        units.add(hero);
        return hero;
    }

    // The returned reference points into the level's vector and can dangle after the next
    // add_npc(), so finish with one before adding another. The name doubles as the id, so two
    // townsfolk need different names to be told apart.
    level::npc& add_npc(const std::string& name, const std::string& role, const glm::vec3& at, float reach = 4,
                        const std::string& quest = "")
    {
        level::npc n;
        n.id = name;
        n.name = name;
        n.role = role;
        n.position = at;
        n.reach = reach;
        n.quest = quest;
        current_level.npcs.push_back(n);
        return current_level.npcs.back();
    }

    harness_host host;
    std::string assets_folder;
    // Null until make_hero() is called, which gives tests the state before a hero exists.
    std::shared_ptr<player> hero;
    std::shared_ptr<zorl::terrain_3d> terrain;
    std::shared_ptr<zorl::scene_3d> scene = std::make_shared<zorl::scene_3d>();
    hud_panel hud;
    settings record;
    // A path of the tests' own, so saving settings from a test leaves a player's file alone.
    std::string settings_path = "test-output/interface_frame_settings.json";
    net::client client;
    world_units units;
    level current_level;
    // Must stay above the summaries, which are constructed from it.
    std::string levels_folder = "levels";
    level_summaries summaries{levels_folder};
    bag hero_bag;
    std::uint64_t bar_page = 0;
    // All 32 entries exist and are empty from the start, so a test can assign to an index from 0
    // to 31 without resizing.
    std::vector<std::string> bar_entries = std::vector<std::string>(32);
    icon_cache icons;
    character_class_id class_id = character_class_id::rogue;
    std::string worn_skin;
    bag_panel bag_window;
    altar_panel altar;
    market_counter counter;
    marketplace_panel marketplace;
    skills_panel skills;
    chat_panel chat;
    log_panel log;
    release_notes notes;
    toolbar tools;
    minimap map;
    world_map_panel world_map;
    glm::vec3 appearance_spot{0.0f};
    float appearance_reach = 0;
    glm::vec3 quest_spot{0.0f};
    float quest_reach = 0;
    std::map<std::string, int> quests;
    remote_players avatars;
    chest_field chests;
    std::map<std::string, speech_bubble> bubbles;
    std::vector<statue_label> statue_labels;
    std::string travel_target;
    float travel_share = 0;
    std::string banner_text;
    double banner_until = 0;
    float wheel_to_world = 0;
    float drink_cooldown = 0;
    // Slots count from 0, so -1 names none of them; a start of 0 would already mean the first
    // slot.
    int aim_slot = -1;
    float return_home = -1;
    bool run_on = false;
    bool inventory_dirty = false;
    bool gamepad_connected = false;
    int last_level = 0;
    // Signed, so that the starting -1 differs from a letter id of 0.
    std::int64_t last_letter = -1;
    std::string bar_synced;
    bool notes_loaded = false;

    interface_windows windows;

    // Declared last, so every member it is built from is already constructed, and it is destroyed
    // before them. Designated initialisers must follow the order of the context's own fields, so a
    // new field goes in at its place there and not at the end. The front and the portrait start as
    // null, and a test that needs one sets it on the context.
    interface_frame_context context{
        .host = host,
        .front = nullptr,
        .hero = hero,
        .terrain = terrain,
        .scene = scene,
        .hud = hud,
        .record = record,
        .settings_path = settings_path,
        .assets_folder = assets_folder,
        .client = client,
        .units = units,
        .current_level = current_level,
        .summaries = summaries,
        .hero_bag = hero_bag,
        .bar_page = bar_page,
        .bar_entries = bar_entries,
        .icons = icons,
        .class_id = class_id,
        .worn_skin = worn_skin,
        .portrait = nullptr,
        .bag_window = bag_window,
        .altar = altar,
        .counter = counter,
        .marketplace = marketplace,
        .skills = skills,
        .chat = chat,
        .log = log,
        .notes = notes,
        .tools = tools,
        .map = map,
        .world_map = world_map,
        .appearance_spot = appearance_spot,
        .appearance_reach = appearance_reach,
        .quest_spot = quest_spot,
        .quest_reach = quest_reach,
        .quests = quests,
        .avatars = avatars,
        .chests = chests,
        .bubbles = bubbles,
        .statue_labels = statue_labels,
        .travel_target = travel_target,
        .travel_share = travel_share,
        .banner_text = banner_text,
        .banner_until = banner_until,
        .wheel_to_world = wheel_to_world,
        .drink_cooldown = drink_cooldown,
        .aim_slot = aim_slot,
        .return_home = return_home,
        .run_on = run_on,
        .inventory_dirty = inventory_dirty,
        .gamepad_connected = gamepad_connected,
        .keyboard_hints = true,
        .last_level = last_level,
        .last_letter = last_letter,
        .bar_synced = bar_synced,
        .notes_loaded = notes_loaded,
        .windows = &windows,
    };
};

} // namespace vessarine::test
