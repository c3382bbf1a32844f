/*
 * Paints the picture layer of the HUD and records what the text layer needs to write over it. The
 * setters store this frame's values, then draw_2d opens the renderer, runs the draw functions back
 * to front and closes it. On the way draw_target_frame and draw_action_bar refill the target
 * values and the slot labels, which the readouts read afterwards, so the pass has to run before
 * them. Nearly every gauge goes through draw_meter.
 */
#include "game/ui/hud_panel.h"

#include "engine/render/renderer_2d.h"
#include "engine/scene/camera.h"
#include "game/items/bag.h"
#include "game/items/drinks.h"
#include "game/items/item_def.h"
#include "game/items/item_defs.h"
#include "game/ui/hud_layout.h"
#include "game/ui/icon_cache.h"
#include "game/ui/map_view.h"
#include "game/world/caster.h"
#include "game/world/character_class.h"
#include "game/world/monster.h"
#include "game/world/player.h"
#include "game/world/remote_avatar.h"
#include "game/world/skills.h"
#include "game/world/stats.h"
#include "game/world/world_units.h"

#include <glm/geometric.hpp>
#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace vessarine {

namespace {

const glm::vec4 panel_colour{0.05f, 0.05f, 0.07f, 0.72f};
const glm::vec4 panel_edge{0.0f, 0.0f, 0.0f, 0.9f};
const glm::vec4 portrait_backing{0.1f, 0.09f, 0.08f, 0.95f};
const glm::vec4 health_red{0.8f, 0.13f, 0.12f, 1.0f};
const glm::vec4 mana_blue{0.32f, 0.48f, 0.95f, 1.0f};
const glm::vec4 strip_shade{0.0f, 0.0f, 0.0f, 0.3f};
const glm::vec4 cast_gold{1.0f, 0.85f, 0.35f, 1.0f};
const glm::vec4 experience_gold{0.85f, 0.7f, 0.2f, 1.0f};
const glm::vec4 crosshair_colour{1.0f, 0.95f, 0.4f, 0.8f};
const glm::vec4 slot_fill{0.16f, 0.16f, 0.2f, 0.85f};
const glm::vec4 slot_frame{0.0f, 0.0f, 0.0f, 0.9f};
const glm::vec4 shade_colour{0.0f, 0.0f, 0.0f, 0.65f};

} // namespace

float nameplate_scale(float camera_distance)
{
    // Keeps a zero distance out of the division. Beyond it the scale stays 1 out to 28 m, is 0.7
    // at 40 m and rests at 0.45 from about 62 m.
    if (camera_distance < 1)
        return 1;
    return std::clamp(28.0f / camera_distance, 0.45f, 1.0f);
}

bool nameplate_in_range(bool is_monster, bool is_target, float camera_distance, float player_distance,
                        float monster_range, float other_range)
{
    // For a monster neither being the target nor the distance to the player counts.
    if (is_monster)
        return camera_distance <= monster_range;
    if (camera_distance > other_range)
        return false;
    // The target is excused from the 60 m limit but not from the camera range tested above.
    return is_target || player_distance <= 60;
}

hud_panel::hud_panel(std::shared_ptr<zorl::renderer_2d> ui_renderer) : renderer(std::move(ui_renderer))
{
    // Gives draw_slot_labels eight blank labels to walk even before the first draw_action_bar.
    slot_labels.resize(8);
}

void hud_panel::set_draw_ranges(float monster, float other)
{
    monster_range = monster;
    other_range = other;
}

void hud_panel::set_bar(const std::vector<std::string>& entries, icon_cache* cache)
{
    // The list takes the size of what is passed, which may be under eight, so draw_action_bar
    // checks the index before it reads an entry.
    bar_entries.resize(entries.size());
    std::copy(entries.begin(), entries.end(), bar_entries.begin()); // reuses the strings' storage
    icons = cache;
}

void hud_panel::set_key_labels(const std::vector<std::string>& labels) { key_labels = labels; }

void hud_panel::set_drink_cooldown(float share) { drink_cooldown = std::clamp(share, 0.0f, 1.0f); }

void hud_panel::set_level(std::int32_t new_level, std::int64_t gathered, std::int64_t needed)
{
    // Has to be set before draw_2d: the target's colour band is worked out against this level.
    level = new_level;
    experience = gathered;
    experience_needed = needed;
}

void hud_panel::set_name(const std::string& own_name) { name = own_name; }

std::string hud_panel::take_take_off()
{
    std::string request = std::move(take_off_request);
    // A moved-from string has no guaranteed contents; clearing it keeps one request from being
    // handed out twice.
    take_off_request.clear();
    return request;
}

void hud_panel::draw_2d(const glm::vec2& screen_size, const player& hero, const world_units& units,
                        const std::shared_ptr<zorl::camera>& camera, const unit* target, std::int32_t aiming_slot)
{
    // Without a renderer the pass does nothing, and the target values and slot labels stay as they
    // were.
    if (!renderer)
        return;
    renderer->begin(screen_size);
    // Plates come first so that the frames and the bar are painted over them.
    if (camera)
        draw_nameplates(screen_size, units, camera, target, hero);
    draw_player_frame(hero);
    draw_target_frame(screen_size, hero, target);
    draw_cast_bar(screen_size, hero);
    draw_action_bar(screen_size, hero, aiming_slot);
    draw_experience_bar(screen_size);
    if (aiming_slot >= 0) {
        const glm::vec2 centre = screen_size * 0.5f;
        renderer->rect(centre + glm::vec2(-10, -1), {20, 2}, crosshair_colour);
        renderer->rect(centre + glm::vec2(-1, -10), {2, 20}, crosshair_colour);
    }
    renderer->end();
}

void hud_panel::draw_meter(const glm::vec2& p, const glm::vec2& s, const glm::vec4& c, float fraction)
{
    // The clamped share drives both the fill's width and the choice of the bright edge, so an
    // overfull value looks just like a full one.
    const float f = std::clamp(fraction, 0.0f, 1.0f);
    renderer->rect(p, s, {0.03f, 0.025f, 0.02f, 0.85f});
    renderer->rect(p, {s.x, std::max(0.22f * s.y, 1.0f)}, {0.0f, 0.0f, 0.0f, 0.45f});
    // The fill lies inside a 1 px rim. A 238 px meter at one half gets 118 px, starting 1 px in
    // from the left.
    const float e = (s.x - 2) * f;
    const float inner = s.y - 2;
    if (e > 0.5f && inner > 0) {
        // One strip for each pixel row, at least one. A plate 3.6 px high has 1.6 px inside and
        // gets two strips of 0.8, so the strips fill a fractional height exactly.
        const int n = std::max(1, static_cast<int>(std::lround(inner)));
        const float h = inner / static_cast<float>(n);
        for (int t = 0; t < n; ++t) {
            const float u = (static_cast<float>(t) + 0.5f) / static_cast<float>(n);
            // A bell-shaped highlight centred 22% of the way down; g is its strength, 0.42 at the
            // peak.
            const float z = (u - 0.22f) / 0.16f;
            const float g = 0.42f * std::exp(-z * z);
            // Darkens the colour downwards, from 1.05 times at the top to 0.5 at the bottom.
            const float k = 1.05f - 0.55f * u;
            // Shades the channel by k, then blends it towards white by g. At the highlight's
            // centre k is 0.929, so a red of 0.8 becomes 0.8 * 0.929 * 0.58 + 0.42, about 0.85.
            const auto channel = [&](float v) { return std::clamp(v * k * (1 - g) + g, 0.0f, 1.0f); };
            // The extra half pixel overlaps the next strip and hides seams; below the last one it
            // falls under the border drawn afterwards.
            renderer->rect({p.x + 1, p.y + 1 + static_cast<float>(t) * h}, {e, h + 0.5f},
                           {channel(c.r), channel(c.g), channel(c.b), c.a});
        }
        // The bright edge marks where the fill stops; a full meter has none.
        if (f < 1)
            renderer->rect({p.x + e, p.y + 1}, {1, inner}, {1.0f, 1.0f, 1.0f, 0.3f});
    }
    renderer->border(p, s, {0.0f, 0.0f, 0.0f, 0.9f}, 1);
    renderer->rect({p.x + 1, p.y + s.y - 1}, {s.x - 2, 1}, {0.84f, 0.7f, 0.38f, 0.35f});
}

void hud_panel::draw_player_frame(const player& hero)
{
    // These fixed numbers are repeated elsewhere: hud_layout.cpp has the right edge 356 and the
    // bottom 20 + 118, and draw_health_readout lays its window and texts over the same rectangles.
    // Move them together.
    renderer->rect({20, 20}, {336, 118}, panel_colour);
    renderer->border({20, 20}, {336, 118}, panel_edge, 2);
    renderer->rect({26, 26}, {72, 72}, portrait_backing);
    const glm::vec3 calling = hero.character_class().colour;
    renderer->border({25, 25}, {74, 74}, {calling, 1.0f}, 2);
    draw_meter({108, 50}, {238, 20}, health_red, hero.health_fraction());
    renderer->rect({108, 76}, {238, 12}, panel_colour);
    draw_meter({108, 76}, {238, 12}, mana_blue, hero.mana_fraction());
    // The backing of the status strip; draw_effects opens its window 1 px inside it, at (25, 106).
    renderer->rect({24, 105}, {328, 30}, strip_shade);
}

void hud_panel::draw_target_frame(const glm::vec2& screen_size, const player& hero, const unit* target)
{
    // Cleared before the early return, because an empty name is what tells draw_target_readout to
    // draw nothing. The health values may stay stale, as they are not read without a name.
    target_name.clear();
    target_level = 0;
    target_boss = false;
    if (!target || target->id() == hero.id())
        return;

    const glm::vec2 size{280, 46};
    // Centred, unless the player frame or the minimap would be in the way.
    const float minimap_width = minimap_side + 2 * ImGui::GetStyle().WindowPadding.x;
    const glm::vec2 p{hud::target_frame_left(screen_size, minimap_width), 18};
    renderer->rect(p, size, panel_colour);
    renderer->border(p, size, panel_edge, 2);
    // The meter's top, 29 px down in a frame 46 high, is the same line draw_target_readout reaches
    // as the height less 17.
    draw_meter({p.x + 8, p.y + 29}, {264, 12}, health_red, target->health_fraction());

    target_name = target->name();
    target_frame_position = p;
    target_frame_size = size;
    if (const auto* m = dynamic_cast<const monster*>(target)) {
        // A monster without a positive level keeps target_level at 0, and its boss mark stays off
        // too, since both are set in here.
        if (m->level() > 0) {
            target_level = m->level();
            target_band = level_difference_band(m->level(), level);
            target_boss = m->is_boss();
        }
    } else if (const auto* avatar = dynamic_cast<const remote_avatar*>(target)) {
        target_level = avatar->level();
        target_band = level_difference_band(avatar->level(), level);
    }
    target_health = target->health();
    target_max_health = target->max_health();
}

void hud_panel::draw_cast_bar(const glm::vec2& screen_size, const player& hero)
{
    const vessarine::caster& c = hero.caster_const();
    const spell* casting = c.casting_spell();
    // Instant spells have no duration to show.
    if (!casting || casting->cast_time <= 0)
        return;
    const glm::vec2 p{(screen_size.x - 280) / 2, 0.62f * screen_size.y};
    draw_meter(p, {280, 20}, cast_gold, c.cast_progress());
    renderer->rect({p.x + 2, p.y + 23}, {276, 3}, {casting->colour, 0.95f});
}

void hud_panel::draw_action_bar(const glm::vec2& screen_size, const player& hero, std::int32_t aiming_slot)
{
    slot_labels.resize(8);
    // Labels are emptied in place rather than rebuilt, and whatever the loop below leaves unset
    // stays blank and usable.
    for (hud_slot_label& label : slot_labels) {
        label.name_anchor = {0, 0};
        label.name.clear();
        label.usable = true;
        label.slot_corner = {0, 0};
        label.key_label.clear();
    }

    glm::vec2 min, max;
    hud::action_bar_bounds(screen_size, min, max);
    // The experience meter starts 6 px under the slots and is 7 high, hence 13. The backdrop
    // reaches 24 px above the slots and ends 6 px below the slots or, when it is shown, the meter.
    const float e = experience_needed > 0 ? 13.0f : 0.0f;
    const glm::vec2 back_position = min - glm::vec2(6, 24);
    const glm::vec2 back_size{max.x - min.x + 12, max.y - min.y + 18 + e + 12};
    renderer->rounded_rect(back_position, back_size, {0.07f, 0.07f, 0.06f, 0.72f}, 8);
    renderer->rounded_border(back_position, back_size, {0.3f, 0.25f, 0.1f, 0.8f}, 1, 8);

    const vessarine::caster& c = hero.caster_const();
    const glm::vec2 s = hud::slot_size();
    for (unsigned i = 0; i < 8; ++i) {
        const glm::vec2 p = hud::slot_position(screen_size, i);
        // Two sources describe a slot: the spell the caster has loaded there and the bar's entry.
        // They need not agree, and the three branches below sort out the combinations.
        const spell* loaded = c.slot(i);
        const skill* known = i < bar_entries.size() ? find_skill(bar_entries[i]) : nullptr;
        hud_slot_label& label = slot_labels[i];
        label.name_anchor = {p.x + s.x / 2, p.y - 16};
        label.slot_corner = p;
        if (i < key_labels.size())
            label.key_label = key_labels[i];

        // The entry names a skill but the caster has no spell in this slot: its picture is shown
        // faintly and the name greyed.
        if (!loaded && known) {
            label.name = known->name;
            label.usable = false;
            renderer->rect(p, s, slot_fill);
            if (icons)
                if (auto picture = icons->icon(known->icon))
                    renderer->image(p, s, picture, {1, 1, 1, 0.35f});
        } else if (!loaded) {
            renderer->rect(p, s, slot_fill);
            // With neither spell nor skill the entry may be an item; when it is not, the slot
            // stays a plain fill without a name.
            const item_def* item = i < bar_entries.size() ? find_item_def(bar_entries[i]) : nullptr;
            if (item) {
                label.name = item->name;
                // The definition's own icon, as a skill's: none when it names none.
                if (icons)
                    if (auto picture = icons->icon(item->icon))
                        renderer->image(p, s, picture);
                if (is_drink(*item))
                    renderer->bar(p, s, shade_colour, drink_cooldown);
            }
        } else {
            const float alpha = loaded->effect == spell_effect::healing ? 0.55f : 0.85f;
            renderer->rect(p, s, {loaded->colour, alpha});
            if (known && icons)
                if (auto picture = icons->icon(known->icon))
                    renderer->image(p, s, picture);
            // Marks a spell aimed at the ground with an inner frame 8 px in from each side, 36 px
            // square.
            if (loaded->targeting == spell_targeting::ground_area)
                renderer->border(p + glm::vec2(8), s - glm::vec2(16), {1, 1, 1, 0.55f}, 2);

            // Mana is tested first, and the bag's conditions on arrows, paired blades and weapon
            // kind can only take usability away. With no bag set, mana alone decides.
            bool usable = hero.has_mana(loaded->mana_cost);
            if (usable && bag) {
                if (loaded->needs_arrow && bag->count_of("arrow", 0) < 1)
                    usable = false;
                if (loaded->two_blades && !bag->dual_wields())
                    usable = false;
                if (!bag->wields_kind(loaded->weapon))
                    usable = false;
            }
            // Washed over the picture but under the cooldown shade, so a slot can show both at
            // once.
            if (!usable)
                renderer->rect(p, s, {0.0f, 0.0f, 0.05f, 0.62f});
            label.name = loaded->name;
            label.usable = usable;
            renderer->bar(p, s, shade_colour, c.cooldown_fraction(i));
        }
        // An aiming slot of -1 matches no index, and an empty slot is not highlighted even when
        // its number is given.
        if (loaded && static_cast<std::int32_t>(i) == aiming_slot)
            renderer->border(p, s, {1.0f, 0.95f, 0.4f, 1.0f}, 3);
        else
            renderer->border(p, s, slot_frame, 2);
    }
}

void hud_panel::draw_experience_bar(const glm::vec2& screen_size)
{
    // Also keeps zero out of the division below.
    if (experience_needed <= 0)
        return;
    glm::vec2 min, max;
    hud::action_bar_bounds(screen_size, min, max);
    // Divided as doubles, as 64-bit counts can exceed what a float holds exactly; draw_meter
    // limits the share when more was gathered than needed.
    draw_meter({min.x, max.y + 6}, {max.x - min.x, 7}, experience_gold,
               static_cast<float>(static_cast<double>(experience) / static_cast<double>(experience_needed)));
}

void hud_panel::draw_nameplates(const glm::vec2& screen_size, const world_units& units,
                                const std::shared_ptr<zorl::camera>& camera, const unit* target, const player& hero)
{
    const glm::vec3 eye = camera->position();
    const glm::vec3 hero_position = hero.position();
    for (const auto& member : units.all()) {
        if (!member || !member->is_alive() || member->id() == hero.id())
            continue;
        glm::vec2 q;
        // False leaves no usable screen point in q, so the unit is passed over.
        if (!camera->world_to_screen(member->overhead_point(), screen_size, q))
            continue;
        const glm::vec3 at = member->position();
        const float d = glm::distance(at, eye);
        const bool is_target = member.get() == target;
        const bool is_monster = dynamic_cast<const monster*>(member.get()) != nullptr;
        if (!nameplate_in_range(is_monster, is_target, d, glm::distance(at, hero_position), monster_range, other_range))
            continue;

        const float s = nameplate_scale(d);
        const glm::vec2 size{64 * s, 8 * s};
        // Centres the meter on the overhead point with its bottom 4 px above it. At scale 0.7 it
        // is 44.8 by 5.6 and starts 22.4 left of and 9.6 above the point.
        const glm::vec2 m = q - glm::vec2(32 * s, 4 + 8 * s);
        draw_meter(m, size, health_red, member->health_fraction());

        // Icons shrink with the plate but not under 10 px, a floor reached at about 45 m. The row
        // starts at the meter's left end, 3 px above it.
        const float a = std::max(10.0f, 16 * s);
        float x = m.x;
        const float y = m.y - a - 3;
        for (const status_effect& effect : member->effects().list()) {
            if (!is_harmful(effect.kind))
                continue;
            const glm::vec4 colour = status_kind_colour(effect.kind);
            // Without a cache or a picture, a square in the effect kind's colour takes the icon's
            // place.
            if (auto picture = icons ? icons->icon_for_status(effect) : nullptr)
                renderer->image({x, y}, {a, a}, picture);
            else
                renderer->rect({x, y}, {a, a}, colour);
            renderer->border({x, y}, {a, a}, colour, 1);
            x += a + 2;
        }
        if (is_target)
            renderer->border(m - glm::vec2(3), size + glm::vec2(6), {1.0f, 0.95f, 0.4f, 1.0f}, 2);
    }
}

} // namespace vessarine
