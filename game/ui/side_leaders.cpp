/*
 * Turns the warchief state held by the connection into the statues and labels of the current
 * level. Planning is kept apart from placing: plan_warchief_statues works only on its arguments
 * and returns a plan, while place_warchief_statues fetches the state, supplies the ground height,
 * stores the labels and rebuilds the scene's statues. Seats without a warchief side pass through
 * unchanged.
 */
#include "game/ui/side_leaders.h"

#include "engine/terrain/terrain_3d.h"
#include "game/items/item_defs.h"
#include "game/level/statues.h"
#include "game/main/ui/ui_outside_text.h"
#include "game/net/client.h"
#include "game/world/character_class.h"

#include <algorithm>

namespace vessarine {

namespace {

// The leader's item when it names one, else what the seat already wears.
std::string known_item_or(const std::string& item, const std::string& fallback)
{
    // An empty item stays empty, so a leader who carries nothing is not given the seat's item; the
    // fallback is for names without an item definition.
    if (item.empty())
        return item;
    return find_item_def(item) != nullptr ? item : fallback;
}

} // namespace

net::warchief_state warchiefs_to_show(const net::client& connection) { return connection.warchiefs(); }

warchief_plan plan_warchief_statues(const net::warchief_state& state, const std::vector<level::statue>& seats,
                                    const std::function<float(float, float)>& ground)
{
    warchief_plan out;
    for (const level::statue& seat : seats) {
        if (seat.warchief.empty()) {
            out.statues.push_back(seat);
            continue;
        }
        // The first leader listed for the seat's side is used. A missing leader and one with an
        // empty name both leave the seat empty.
        const auto found = std::find_if(state.leaders.begin(), state.leaders.end(),
                                        [&](const net::warchief& w) { return w.side == seat.warchief; });
        const net::warchief* leader = found != state.leaders.end() ? &*found : nullptr;
        const bool held = leader != nullptr && !leader->name.empty();

        statue_label& label = out.labels.emplace_back();
        label.position = seat.position;
        if (ground)
            label.position.y += ground(seat.position.x, seat.position.z);
        // The label's height grows with the statue: scale 2 puts it 2 * 1.75 + 0.3 = 3.8 above the
        // base.
        label.position.y += seat.scale * 1.75f + 0.3f;
        label.title = std::string("Warchief of the ") + (seat.warchief == "smorcs" ? "Smorcs" : "Humans");
        if (!held)
            label.subtitle = "The seat is empty";
        else if (leader->guild.empty())
            label.subtitle = ui::outside_line(leader->name, ui::name_characters);
        else
            label.subtitle = ui::outside_line(leader->name, ui::name_characters) + "  \xC2\xB7  " +
                ui::outside_line(leader->guild, ui::name_characters);
        // An empty seat keeps the label added above but gets no statue.
        if (!held)
            continue;

        level::statue figure = seat;
        character_class_id id{};
        // The parsed id is not used; the call only tests that the class is known. An unknown one
        // keeps the seat's own class.
        if (parse_character_class(leader->class_name, id))
            figure.class_name = leader->class_name;
        figure.side = seat.warchief;
        figure.armour = known_item_or(leader->armour, seat.armour);
        figure.weapon = known_item_or(leader->weapon, seat.weapon);
        // Levels above 3 are lowered to 3, so a sent 7 becomes 3.
        figure.weapon_level = std::min<std::uint8_t>(leader->weapon_level, 3);
        figure.offhand = known_item_or(leader->offhand, seat.offhand);
        figure.offhand_level = std::min<std::uint8_t>(leader->offhand_level, 3);
        out.statues.push_back(std::move(figure));
    }
    return out;
}

void place_warchief_statues(const warchief_statues& context)
{
    const net::warchief_state state = warchiefs_to_show(context.connection);
    // Taken from the same copy the plan is built from, so the recorded version matches the statues
    // placed.
    context.built_version = state.message_count;
    std::function<float(float, float)> ground;
    // Without terrain the function stays empty, and labels stand on the seat's own height alone.
    // The raw pointer it captures is used only within this call.
    if (context.terrain) {
        const zorl::terrain_3d* terrain = context.terrain.get();
        ground = [terrain](float x, float z) { return terrain->height_at(x, z); };
    }
    warchief_plan plan = plan_warchief_statues(state, context.current_level.statues, ground);
    context.labels = std::move(plan.labels);
    context.scene_statues.build(plan.statues, context.terrain);
}

} // namespace vessarine
