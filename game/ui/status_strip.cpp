/*
 * Sorts a unit's status effects into curses and blessings, gives each piece of the strip its x
 * position, and supplies the colours, names and time texts that go with them. lay_out_strip clears
 * the caller's layout, splits the effects by is_harmful, asks strip_quotas how many icons each
 * side may show, then places the pieces. Nothing is kept between calls. Pieces and side lists
 * refer to effects by index, so a layout is valid only while the effect list it was made from is
 * unchanged.
 */
#include "game/ui/status_strip.h"

#include "game/items/item_def.h"
#include "game/items/item_defs.h"
#include "game/world/skills.h"
#include "game/world/status_effects.h"

#include <cmath>
#include <cstdio>

namespace vessarine {

glm::vec4 status_kind_colour(status_kind kind)
{
    switch (kind) {
    case status_kind::ward:
        return {0.55f, 0.75f, 1.0f, 1.0f};
    case status_kind::might:
        return {1.0f, 0.72f, 0.25f, 1.0f};
    case status_kind::frailty:
        return {0.75f, 0.35f, 0.8f, 1.0f};
    case status_kind::renewal:
        return {0.45f, 0.9f, 0.5f, 1.0f};
    case status_kind::affliction:
        return {0.55f, 0.8f, 0.25f, 1.0f};
    case status_kind::hobbled:
        return {0.6f, 0.6f, 0.7f, 1.0f};
    case status_kind::hastened:
        return {0.55f, 0.9f, 0.95f, 1.0f};
    case status_kind::guarded:
        return {0.8f, 0.8f, 0.85f, 1.0f};
    case status_kind::taunted:
        return {0.95f, 0.35f, 0.25f, 1.0f};
    default:
        return {1.0f, 1.0f, 1.0f, 1.0f};
    }
}

std::string effect_display_name(const status_effect& effect)
{
    if (!effect.label.empty())
        return effect.label;
    // A cause that is set but names no skill does not lead to a skill lookup by id; the search
    // goes on with the item of that id.
    if (const skill* s = find_skill(effect.cause.empty() ? effect.id : effect.cause))
        return s->name;
    if (const item_def* item = find_item_def(effect.id))
        return item->name;
    return status_kind_name(effect.kind);
}

void effect_time_text(float seconds_left, char* out, std::size_t size)
{
    if (size == 0)
        return;
    // Rounding up keeps the text from reading 0 while time remains: 0.2 gives 1 second, 60 gives 1
    // minute and 61 gives 2 minutes.
    if (seconds_left >= 60)
        std::snprintf(out, size, "%.0f minutes left", std::ceil(seconds_left / 60.0f));
    else
        std::snprintf(out, size, "%.0f seconds left", std::ceil(seconds_left));
}

void strip_layout::clear()
{
    curses.clear();
    blessings.clear();
    pieces.clear();
}

namespace {

// How many icons a side shows before its box; the side's whole count when it needs none.
struct quotas {
    std::size_t curse_icons;
    std::size_t blessing_icons;
};

// The badge uses a curse place, so it counts towards k but is taken off the icon quota again.
// Beyond twelve pieces each shortened side gives one place to its box, and the box then stands for
// at least two effects.
quotas strip_quotas(std::size_t curses, std::size_t blessings, std::size_t pity)
{
    const std::size_t k = curses + pity, m = blessings;
    if (k + m <= 12)
        return {curses, blessings};
    // Both sides are over six, so each gets six places: five for the badge and icons, one for the
    // box.
    if (k > 6 && m > 6)
        return {5 - pity, 5};
    if (m > 6)
        return {curses, 11 - k};
    // Only the curse side is over six. With 9 curses, the badge and 4 blessings this gives 11 - 4
    // - 1 = 6 icons; badge, icons, box and blessings make 12, and the box stands for 3.
    return {11 - m - pity, blessings};
}

} // namespace

void lay_out_strip(const std::vector<status_effect>& effects, bool pity, strip_layout& out)
{
    out.clear();
    for (std::size_t i = 0; i < effects.size(); ++i)
        (is_harmful(effects[i].kind) ? out.curses : out.blessings).push_back(i);
    const std::size_t p = pity ? 1 : 0;
    if (out.curses.size() + p + out.blessings.size() == 0)
        return;
    const quotas q = strip_quotas(out.curses.size(), out.blessings.size(), p);

    float x = strip_curse_start;
    if (pity) {
        out.pieces.push_back({strip_piece::kind::badge, x, true, 0, 0, 0});
        x -= strip_pitch;
    }
    for (std::size_t n = 0; n < out.curses.size(); ++n) {
        // Reached only when the side was shortened: an unshortened side has a quota equal to its
        // size, and the loop ends first.
        if (n == q.curse_icons) {
            out.pieces.push_back({strip_piece::kind::box, x, true, 0, n, out.curses.size() - n});
            break;
        }
        out.pieces.push_back({strip_piece::kind::effect, x, true, out.curses[n], 0, 0});
        x -= strip_pitch;
    }
    x = strip_blessing_start;
    for (std::size_t n = 0; n < out.blessings.size(); ++n) {
        if (n == q.blessing_icons) {
            out.pieces.push_back({strip_piece::kind::box, x, false, 0, n, out.blessings.size() - n});
            break;
        }
        out.pieces.push_back({strip_piece::kind::effect, x, false, out.blessings[n], 0, 0});
        x += strip_pitch;
    }
}

} // namespace vessarine
