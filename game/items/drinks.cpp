/*
 * Turns the wish to drink a bag item into a request, and the server's answer into restored mana
 * and a log line. A request passes the item, bag, cooldown and blessing checks in that order and
 * itself changes only the cooldown. Both directions work through the borrowed pointers and
 * callbacks of the context, which are tested before use and may be absent.
 */
#include "game/items/drinks.h"

#include "game/items/item_defs.h"
#include "game/world/unit.h"

#include <cmath>

namespace vessarine {

namespace {

void log_line(drink_context& context, const std::string& text, const glm::vec4& colour)
{
    if (context.log)
        context.log(text, colour);
}

} // namespace

bool is_drink(const item_def& item)
{
    const item_drink& d = item.drink;
    return d.health > 0 || d.mana > 0 || (d.has_status && d.seconds > 0);
}

void drink_from_bag(drink_context& context, const std::string& item_id)
{
    const item_def* item = find_item_def(item_id);
    if (!item || !is_drink(*item))
        return;
    // Only level-0 copies are drunk.
    if (!context.hero_bag || context.hero_bag->count_of(item_id, 0) <= 0) {
        log_line(context, "none left", drink_refusal_colour);
        return;
    }
    // A request during the wait is dropped without a log line.
    if (context.drink_cooldown && *context.drink_cooldown > 0)
        return;
    if (item->drink.has_status && context.player && context.player->effects().has_blessing(item_id)) {
        log_line(context, "you already have that -- take it off first", drink_refusal_colour);
        return;
    }
    if (context.send_drink)
        context.send_drink(item_id);
    if (context.drink_cooldown)
        *context.drink_cooldown = drink_wait;
}

void apply_drink(drink_context& context, const item_def& item, bool /*apply*/, float shown_health)
{
    float shown_mana = 0;
    if (item.drink.mana > 0 && context.player) {
        const float before = context.player->mana();
        context.player->restore_mana(context.player->max_mana() * item.drink.mana);
        // Measuring the difference makes the log show the real rise, whatever restore_mana did
        // with the requested amount.
        shown_mana = context.player->mana() - before;
    }
    std::string text;
    if (item.drink.health > 0)
        text = "+" + std::to_string(std::lround(shown_health)) + " hp";
    if (item.drink.mana > 0) {
        if (!text.empty())
            text += ", ";
        text += "+" + std::to_string(std::lround(shown_mana)) + " mana";
    }
    // A drink that only gives a status has no numbers, so its line is the bare item name.
    text = text.empty() ? item.name : text + " (" + item.name + ")";
    log_line(context, text, drink_line_colour);
}

} // namespace vessarine
