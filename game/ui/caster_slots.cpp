/*
 * Carries the server's action bar and the worn gear over to the hero and the interface.
 * update_character_sheet runs the whole step: it fills the sheet from the net client, the bag and
 * the hero, and refill_caster and follow_gear then work from those values, so the filling has to
 * come first. The text kept in bar_synced lets the caster stay untouched while bar and page are
 * unchanged.
 */
#include "game/ui/caster_slots.h"

#include "game/items/bag.h"
#include "game/net/client.h"
#include "game/ui/interface_frame.h"
#include "game/ui/skills_panel.h"
#include "game/world/nearest_townsfolk.h"
#include "game/world/player.h"
#include "game/world/skills.h"
#include "game/world/spell.h"
#include "game/world/stats.h"

#include <cmath>
#include <cstdio>

namespace vessarine {

// Slots "a", "" and "b" on page 1 begin and end as "a,,b|1". The text holds at least the '|', so
// an empty synced never matches and forces a refill.
bool refill_caster(player& hero, const skill_bar& bar, std::uint64_t bar_page, std::string& synced)
{
    // The bar's text (to_text) built into a kept buffer: compared every frame, it
    // allocates nothing once warm.
    static std::string text;
    text.clear();
    for (std::size_t i = 0; i < bar.slots.size(); ++i) {
        if (i > 0)
            text += ',';
        text += bar.slots[i];
    }
    text += '|';
    char page[24];
    // A 64-bit number has at most 20 digits, so it fits the buffer with its NUL.
    const int n = std::snprintf(page, sizeof page, "%llu", static_cast<unsigned long long>(bar_page));
    text.append(page, static_cast<std::size_t>(n));
    if (text == synced)
        return false;
    synced = text;
    const std::size_t first = static_cast<std::size_t>(shown_page(bar_page)) * 8;
    // Page 2 starts at bar entry 16, which goes to caster slot 0. Each slot is cleared first, or
    // one without a spell would keep the spell of the page before.
    for (std::size_t i = 0; i < 8 && first + i < bar.slots.size(); ++i) {
        hero.caster().clear_slot(i);
        if (const skill* s = find_skill(bar.slots[first + i]))
            if (const std::optional<spell> cast = spell_of_skill(*s))
                hero.caster().set_slot(i, *cast);
    }
    return true;
}

void follow_gear(player& hero, float attack, float defence, float max_mana)
{
    hero.set_attack(attack);
    hero.set_defence(defence);
    // The tolerance leaves the mana alone on frames without a real change. The share is read
    // before the maximum moves: 50 of 100 becomes 75 of 150.
    if (std::fabs(max_mana - hero.max_mana()) > 0.01f) {
        const float share = hero.mana_fraction();
        hero.set_max_mana(max_mana);
        hero.set_mana(share * max_mana);
    }
}

void fill_bar_entries(std::vector<std::string>& entries, const skill_bar& bar, std::uint64_t bar_page)
{
    // Clearing the strings one by one, not the vector, lets them keep their storage for the next
    // frame.
    entries.resize(skill_bar::slot_count);
    for (std::string& entry : entries)
        entry.clear();
    const std::size_t first = static_cast<std::size_t>(shown_page(bar_page)) * 8;
    for (std::size_t i = 0; i < 8 && first + i < bar.slots.size(); ++i)
        entries[i] = bar.slots[first + i];
}

void update_character_sheet(interface_frame_context& c, character_sheet& sheet)
{
    const net::client& client = c.client;
    sheet.name = client.own_character().name;
    sheet.class_name = client.own_character().class_name;
    sheet.level = static_cast<std::int32_t>(client.level());
    sheet.experience = static_cast<std::int64_t>(client.experience());
    sheet.experience_needed = static_cast<std::int64_t>(client.experience_needed());
    sheet.stat_points = static_cast<std::int32_t>(client.stat_points());
    sheet.skill_points = static_cast<std::int32_t>(client.skill_points());
    sheet.honour = static_cast<std::int64_t>(client.honour());
    sheet.attack = c.hero_bag.worn_attack();
    sheet.defence = c.hero_bag.worn_defence();
    sheet.mana = c.hero->mana();
    sheet.max_mana = c.hero->max_mana();
    sheet.spent = client.attributes();
    sheet.school_points = client.school_points();
    sheet.bar = client.action_bar();
    sheet.bar_page = c.bar_page;

    refill_caster(*c.hero, sheet.bar, c.bar_page, c.bar_synced);
    follow_gear(*c.hero, sheet.attack, sheet.defence, max_mana_of(sheet.class_name, c.hero_bag.worn_attributes()));
    sheet.at_mentor = nearest_townsfolk_offering(&c.current_level, c.hero.get(), "respec") != nullptr;
    fill_bar_entries(c.bar_entries, sheet.bar, c.bar_page);
    c.skills.set_gamepad_connected(c.gamepad_connected); // its page labels follow the pad
    c.skills.draw(c.host.window_size(), sheet, &c.icons);
}

} // namespace vessarine
