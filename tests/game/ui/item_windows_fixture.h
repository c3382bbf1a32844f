// The item table, bag and traders the item-window tests draw: a warrior's bag of
// swords, axes, mail, potions and arrows, and a drag with the harness's mouse.
#pragma once

#include "game/items/bag.h"
#include "game/items/item_defs.h"
#include "game/items/traders.h"
#include "game/ui/icon_cache.h"

#include "tests/support/imgui_frame.h"

#include <functional>
#include <memory>
#include <string>

namespace vessarine::test {

inline item_def fixture_item(const char* id, const char* name, item_kind kind, rarity r, std::int64_t value,
                             std::int32_t stack_max)
{
    item_def d;
    d.id = id;
    d.name = name;
    d.kind = kind;
    d.rarity = r;
    d.value = value;
    d.stack_max = stack_max;
    return d;
}

inline attributes fixture_attributes(int health, int strength, int dexterity, int intelligence)
{
    attributes a;
    a.set(attribute::health, health);
    a.set(attribute::strength, strength);
    a.set(attribute::dexterity, dexterity);
    a.set(attribute::intelligence, intelligence);
    return a;
}

// The table: sword and axe (upgradeable), mail, ring, potion, arrows (stack 50, 7
// coins), pebbles (stack 50, 1 coin), a bound charm, a great helm that needs more.
inline void load_fixture_items()
{
    auto& table = item_defs();
    table.clear();
    item_def sword = fixture_item("sword", "Iron Sword", item_kind::sword, rarity::rare, 10, 1);
    sword.upgradeable = true;
    sword.grants.set(attribute::strength, 4);
    table.push_back(sword);
    item_def axe = fixture_item("axe", "Battle Axe", item_kind::axe, rarity::epic, 12, 1);
    axe.upgradeable = true;
    table.push_back(axe);
    item_def mail = fixture_item("mail", "Chain Mail", item_kind::armor, rarity::common, 20, 1);
    mail.defence = 6;
    mail.upgradeable = true;
    table.push_back(mail);
    table.push_back(fixture_item("ring", "Copper Ring", item_kind::ring, rarity::rare, 15, 1));
    item_def potion = fixture_item("potion", "Health potion", item_kind::consumable, rarity::common, 5, 10);
    potion.drink.health = 0.5f;
    table.push_back(potion);
    table.push_back(fixture_item("arrows", "Arrows", item_kind::material, rarity::common, 7, 50));
    table.push_back(fixture_item("pebble", "Pebble", item_kind::material, rarity::common, 1, 50));
    item_def charm = fixture_item("charm", "Bound Charm", item_kind::misc, rarity::common, 10, 1);
    charm.bound = true;
    table.push_back(charm);
    item_def helm = fixture_item("helm", "Great Helm", item_kind::armor, rarity::rare, 30, 1);
    helm.requires_.set(attribute::strength, 40);
    helm.requires_.set(attribute::dexterity, 30);
    table.push_back(helm);
}

// A trader of the fixture's goods that pays 80 % of the shelf price.
inline trader fixture_trader()
{
    trader t;
    t.id = "merchant";
    t.name = "Hedda the Merchant";
    t.greeting = "Fine goods, fair prices.";
    t.stock = {"arrows", "pebble", "sword", "helm", "nothing_known"};
    t.cut = 0.2f;
    t.buys_anything = true;
    return t;
}

// An icon cache that never makes a texture: every icon is 0, so panels lay out
// their empty spaces and no GL context is needed.
inline std::unique_ptr<icon_cache> blank_icons()
{
    return std::make_unique<icon_cache>("no_assets", [](const std::string&) { return nullptr; });
}

// Presses at from, moves to to over several frames with the button held, rests
// there two frames and releases, stepping draw for every frame.
inline void drag(zorl::test::imgui_frame& ui, ImVec2 from, ImVec2 to, const std::function<void()>& draw)
{
    ui.mouse(from, false);
    ui.step(draw);
    ui.mouse(from, true);
    ui.step(draw);
    for (int k = 1; k <= 4; ++k) {
        const float t = static_cast<float>(k) / 4;
        ui.mouse(ImVec2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t), true);
        ui.step(draw);
    }
    ui.step(draw, 2);
    ui.mouse(to, false);
    ui.step(draw);
}

} // namespace vessarine::test
