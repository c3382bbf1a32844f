// Experience, levels and the points they give (one stat point and one skill point a
// level), spending and resetting them, and the action bar the hero keeps.
#include "tests/support/world/world.h"

#include "game/world/skills.h"
#include "game/world/stats.h"

#include <algorithm>

namespace zorl::test::world {

namespace {

// The points left are worked out, not stored: level 5 with 3 points in schools leaves 5 - 3 = 2.
// Emptying the schools therefore gives the points back by itself, and more points than levels
// count as none left.
std::int32_t skill_points_left(const hero& h)
{
    return std::max(0, level_of(h) - vessarine::school_points_total(h.schools));
}

// The most points the school takes, or none when the class has no such school. With
// no skills table loaded every name is a school of up to eight rungs.
std::int32_t school_room(const hero& h, const std::string& id)
{
    // With no table to check names against, the length limit is what keeps an empty or very long
    // name from becoming a school.
    if (vessarine::schools().empty())
        return id.empty() || id.size() > 64 ? 0 : vessarine::points_for_rungs(8);
    const vessarine::school* s = vessarine::find_school(id);
    // A school without a class name is open to every class.
    if (!s || (!s->class_name.empty() && s->class_name != h.class_name))
        return 0;
    return vessarine::points_for_rungs(int(s->ladder.size()));
}

// What changed the maximum health changes the health by as much.
void health_follows(world_state& w, visitor& v, float old_top)
{
    // The caller must read old_top before the change. At 80 of 100, a new top of 110 gives 90 of
    // 110. At 5 of 110, a top of 100 would give -5, so the clamp leaves 1: losing points cannot
    // kill. A hero at 0 stays there.
    const float top = max_health_of(*v.in_world);
    if (top == old_top || v.health <= 0)
        return;
    v.health = std::clamp(v.health + top - old_top, 1.0f, top);
    send_level(w, v.in_world->level_name, health_body(v.unit, v.health, top));
}

} // namespace

bytes standing_body(const hero& h, std::int64_t gained)
{
    const std::int32_t level = level_of(h);
    message_writer m(message_kind::experience_gained);
    // Callers that changed something other than experience pass 0, so the same message serves to
    // refresh points, schools and the bar.
    m.put_u64(std::uint64_t(std::max<std::int64_t>(gained, 0)));
    m.put_u64(std::uint64_t(h.experience));
    m.put_u8(std::uint8_t(level));
    m.put_u64(std::uint64_t(vessarine::experience_for_level(level)));
    // This is the experience made within the level: a total of 450, where reaching the level took
    // 400, sends 50.
    m.put_u64(std::uint64_t(h.experience - vessarine::experience_to_reach(level)));
    // Capped before it is narrowed to a byte, since 256 would otherwise go out as 0.
    m.put_u8(std::uint8_t(std::min(vessarine::stat_points_left(level, h.spent), 255)));
    m.put_u8(std::uint8_t(std::min(skill_points_left(h), 255)));
    m.put_string(vessarine::format_attributes(h.spent));
    m.put_string(vessarine::school_points_text(h.schools));
    m.put_string(h.bar);
    m.put_u64(std::uint64_t(std::max<std::int64_t>(h.honour, 0)));
    return m.bytes();
}

std::string starting_bar(const std::string& class_name)
{
    vessarine::skill_bar bar;
    std::vector<std::string> basics = vessarine::basic_skills_of(class_name);
    // When no basic skills are listed for the class, one is chosen by its name, and any class but
    // the three named gets the staff skill, so the bar does not start empty.
    if (basics.empty()) {
        basics = {class_name == "warrior"      ? "basic_slash"
                      : class_name == "rogue"  ? "basic_stab"
                      : class_name == "priest" ? "basic_smite"
                                               : "fire_staff"};
    }
    bar.add_missing(basics);
    return bar.to_text();
}

bool keep_own_attributes(hero& h)
{
    const vessarine::attributes own = vessarine::attributes_at_level(h.class_name, level_of(h), h.spent);
    // Comparing first lets callers run this after any change and send the inventory just when the
    // attributes differ.
    if (own == h.bag.wearer_attributes())
        return false;
    h.bag.set_wearer(h.class_name, own);
    return true;
}

void gain_experience(world_state& w, visitor& v, std::int64_t amount)
{
    hero& h = *v.in_world;
    // The level is read before and after the gain, so a gain worth several levels is announced
    // once, with the level finally reached.
    const std::int32_t before = level_of(h);
    // A negative amount counts as 0: experience cannot be lost here.
    h.experience += std::max<std::int64_t>(amount, 0);
    w.dirty = true;
    send(v, standing_body(h, amount));
    const std::int32_t now = level_of(h);
    if (now == before)
        return;
    // A new level: everybody near sees it, and the hero is whole again.
    message_writer up(message_kind::world_event);
    up.put_u8(4);
    up.put_u32(v.unit);
    up.put_u32(v.unit);
    up.put_f32(float(now));
    up.put_string("");
    up.put_vec3(v.x, v.y, v.z);
    up.put_f32(0);
    send_level(w, h.level_name, up.bytes());
    v.health = max_health_of(h);
    send_level(w, h.level_name, health_body(v.unit, v.health, v.health));
    if (keep_own_attributes(h))
        send(v, inventory_body(h.bag));
    // The geared message carries the level too, which is why the others in the level get it now.
    // The hero itself is left out, and one who is unseen is not announced this way.
    if (!v.unseen)
        send_level(w, h.level_name, geared_body(v), &v);
    w.say(h.name + " reached level " + std::to_string(now));
    send(v, level_access_body(w, h)); // a level's least level may be met now
}

// Mode 0 puts a point into a stat, 1 into a school, 2 takes back the stat points and 3 the school
// points. Any other mode is ignored without an answer. All four end in the same steps: mark for
// saving, send the standing, then the bag and health if they changed.
void spend_point(world_state& w, visitor& v, std::uint8_t mode, const std::string& name)
{
    hero& h = *v.in_world;
    const float old_top = max_health_of(h);
    if (mode == 0) {
        bool ok = false;
        const vessarine::attribute which = vessarine::parse_attribute(name, ok);
        if (!ok || !vessarine::can_raise_attribute(h.class_name, level_of(h), h.spent, which)) {
            refuse(v, refusal::not_allowed, "No stat point can go there.");
            return;
        }
        h.spent.set(which, h.spent.get(which) + 1);
    } else if (mode == 1) {
        // Looked up with find, because indexing would leave an empty entry in the map for a name
        // that is then refused. A school the class lacks has room 0, so 0 points already fill it.
        const auto it = h.schools.find(name);
        const std::int32_t points = it == h.schools.end() ? 0 : it->second;
        if (skill_points_left(h) <= 0 || points >= school_room(h, name)) {
            refuse(v, refusal::not_allowed, "No skill point can go there.");
            return;
        }
        h.schools[name] = points + 1;
    } else if (mode == 2) {
        h.spent = {};
    } else if (mode == 3) {
        h.schools.clear();
        // Skills no longer known leave the bar.
        if (!vessarine::schools().empty()) {
            vessarine::skill_bar bar = vessarine::parse_skill_bar(h.bar);
            bar.upgrade_or_drop(vessarine::skills_known_by(h.class_name, h.schools));
            h.bar = bar.to_text();
        }
    } else {
        return;
    }
    w.dirty = true;
    send(v, standing_body(h, 0));
    if (keep_own_attributes(h))
        send(v, inventory_body(h.bag));
    // Maximum health depends on class, level and spent stat points, so after a change of schools
    // the top is the same and nothing is sent.
    health_follows(w, v, old_top);
}

void set_action_bar(world_state& w, visitor& v, const std::string& text)
{
    // Parsing the text and writing it out again means the hero keeps the bar's own form of it and
    // not the client's raw text. The standing sent back carries the bar as kept.
    v.in_world->bar = vessarine::parse_skill_bar(text).to_text();
    w.dirty = true;
    send(v, standing_body(*v.in_world, 0));
}

} // namespace zorl::test::world
