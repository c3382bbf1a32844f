/*
 * Converts the action bar and the school points to and from text, and works out which skills a
 * class knows from the points spent. The basic list and the open rungs are merged in one place,
 * and two functions then drop replaced skills, each in its own way. A list of known skills is what
 * upgrade_or_drop and add_missing take. Running the upgrade first lets a replacing skill inherit
 * the old slot instead of landing in another one.
 */
#include "game/world/skill_bar.h"

#include "game/items/item_defs.h"
#include "game/world/skills.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

namespace vessarine {

namespace {

constexpr int points_per_rung = 5;
constexpr int first_page_slots = 8;
constexpr int most_level = 40;

// Tests against the real length and not slot_count, since slots is public and can have been
// resized.
bool in_bar(const skill_bar& bar, int slot) { return slot >= 0 && slot < static_cast<int>(bar.slots.size()); }

void resize_to_slot_count(skill_bar& bar) { bar.slots.resize(skill_bar::slot_count); }

// A decimal count as a standard string-to-int conversion reads it: leading white
// space, one sign, digits up to the first other character. None when no digit is
// read or the number does not fit 32 bits.
std::optional<std::int32_t> leading_int(const std::string& text)
{
    std::size_t at = 0;
    // Tab to carriage return is one unbroken run of character codes, so this range covers the line
    // breaks and the vertical tab too.
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    std::int64_t value = 0;
    bool digits = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        digits = true;
        value = value * 10 + (text[at] - '0');
        // The limit is one above INT32_MAX so that the digits of -2147483648 get through; the same
        // digits without a minus are refused by the last range test. Stopping here also keeps the
        // 64-bit value from overflowing on a long run of digits.
        if (value > std::int64_t(INT32_MAX) + 1)
            return std::nullopt;
    }
    if (!digits)
        return std::nullopt;
    if (negative)
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

template <typename add_id>
void collect_known(const std::string& class_name, const school_points& points, add_id&& add)
{
    for (const std::string& id : basic_skills_of(class_name))
        add(id);
    for (const school* entry : schools_of_class(class_name)) {
        // With 12 points two rungs are open, so ladder entries 0 and 1 are added. The count is cut
        // to the ladder's length because points can go on past the last rung. rungs_open never
        // returns a negative number, which the unsigned cast relies on.
        const std::size_t open = static_cast<std::size_t>(rungs_open(points_in_school(points, *entry)));
        const std::size_t rungs = std::min(open, entry->ladder.size());
        for (std::size_t rung = 0; rung < rungs; ++rung)
            add(entry->ladder[rung]);
    }
}

} // namespace

std::string skill_bar::to_text() const
{
    std::string text;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (i > 0)
            text += ',';
        text += slots[i];
    }
    return text;
}

void skill_bar::set(int slot, const std::string& id)
{
    if (in_bar(*this, slot))
        slots[slot] = id;
}

void skill_bar::clear(int slot)
{
    if (in_bar(*this, slot))
        slots[slot].clear();
}

void skill_bar::swap(int a, int b)
{
    if (a == b || !in_bar(*this, a) || !in_bar(*this, b))
        return;
    slots[a].swap(slots[b]);
}

bool skill_bar::contains(const std::string& id) const
{
    return !id.empty() && std::find(slots.begin(), slots.end(), id) != slots.end();
}

bool skill_bar::any() const
{
    return std::any_of(slots.begin(), slots.end(), [](const std::string& slot) { return !slot.empty(); });
}

void skill_bar::upgrade_or_drop(const std::vector<std::string>& known)
{
    resize_to_slot_count(*this);
    for (std::string& slot : slots) {
        // Items are recognised before the known list is consulted, otherwise an item id would be
        // cleared as an unknown skill.
        if (slot.empty() || find_item_def(slot))
            continue;
        if (std::find(known.begin(), known.end(), slot) != known.end())
            continue;
        const std::string* upgrade = nullptr;
        for (const std::string& id : known) {
            const skill* found = find_skill(id);
            if (found && found->replaces == slot)
                upgrade = &id;
        }
        // The whole bar is searched, including slots upgraded earlier in this pass. If two slots
        // hold y and x replaces y, the first becomes x and the second is cleared.
        if (!upgrade || contains(*upgrade)) {
            slot.clear();
        } else {
            slot = *upgrade;
        }
    }
}

void skill_bar::add_missing(const std::vector<std::string>& known)
{
    resize_to_slot_count(*this);
    for (const std::string& id : known) {
        if (contains(id))
            continue;
        // Needs at least eight slots, which the resize above ensures.
        const auto first_page_end = slots.begin() + first_page_slots;
        // Searched afresh for each skill, because the one before may have taken the first free
        // slot.
        const auto free = std::find_if(slots.begin(), first_page_end, [](const std::string& s) { return s.empty(); });
        if (free != first_page_end)
            *free = id;
    }
}

skill_bar parse_skill_bar(const std::string& text)
{
    // Starts with 32 free slots, so stopping early leaves the rest free: "a,,b" gives a, a free
    // slot, b and 29 more free ones.
    skill_bar bar;
    std::size_t at = 0;
    for (int slot = 0; slot < skill_bar::slot_count; ++slot) {
        // At the end of the text (an empty text, or one that ends with a comma) this
        // slot's field is empty and the reading stops.
        if (at >= text.size())
            break;
        const std::size_t comma = text.find(',', at);
        if (comma == std::string::npos) {
            bar.slots[slot] = text.substr(at);
            break;
        }
        bar.slots[slot] = text.substr(at, comma - at);
        at = comma + 1;
    }
    return bar;
}

school_points parse_school_points(const std::string& text)
{
    school_points points;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(start, end - start);
        // After the last field this is one past the text's length, which ends the loop.
        start = end + 1;

        // The first colon splits the item. For "a:3:4" the id is "a" and the count is 3, as the
        // number stops at the second colon.
        const std::size_t colon = item.find(':');
        if (item.empty() || colon == std::string::npos || colon == 0)
            continue;
        const auto count = leading_int(item.substr(colon + 1));
        if (!count || *count <= 0)
            continue;
        points[item.substr(0, colon)] = *count;
    }
    return points;
}

std::string school_points_text(const school_points& points)
{
    std::string text;
    for (const auto& [id, count] : points) {
        if (!text.empty())
            text += ',';
        text += id;
        text += ':';
        text += std::to_string(count);
    }
    return text;
}

std::int32_t school_points_total(const school_points& points)
{
    // Wide enough that two large counts from the server cannot wrap to a negative total.
    std::int64_t total = 0;
    for (const auto& [id, count] : points)
        total += count;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(total, INT32_MIN, INT32_MAX));
}

std::int32_t points_in_school(const school_points& points, const school& which)
{
    const auto found = points.find(which.id);
    return found == points.end() ? 0 : found->second;
}

// Division drops the remainder: 4 points give 0 rungs and 12 give 2. Without the test, -7 would
// give -1.
int rungs_open(int points) { return points < 0 ? 0 : points / points_per_rung; }

int points_for_rungs(int rungs)
{
    if (rungs < 0)
        return 0;
    // Compares by division because the product itself could overflow a signed int.
    return rungs > INT_MAX / points_per_rung ? INT_MAX : rungs * points_per_rung;
}

int clamp_level(int level) { return std::clamp(level, 1, most_level); }

int level_of_rung(int rung)
{
    if (rung < 0)
        rung = 0;
    // Rung 0 already costs 5 points, hence the added one; INT_MAX is left as it is because adding
    // to it would overflow. Rung 2 needs 15, and level 15 is the first to reach it. Rung 8 needs
    // 45, which no level reaches, so the result is 40.
    const int needed = points_for_rungs(rung == INT_MAX ? rung : rung + 1);
    for (int level = 1; level <= most_level; ++level) {
        if (clamp_level(level) >= needed)
            return level;
    }
    return most_level;
}

std::vector<const school*> schools_of_class(const std::string& class_name)
{
    // The pointers lead into the schools table and go stale when the skills are read again.
    std::vector<const school*> found;
    for (const school& entry : schools()) {
        if (entry.class_name.empty() || entry.class_name == class_name)
            found.push_back(&entry);
    }
    return found;
}

std::vector<std::string> skills_known_by(const std::string& class_name, const school_points& points)
{
    std::vector<std::string> known;
    // Only answers whether an id was seen before; known keeps the order in which the ids came.
    std::set<std::string> taken;
    collect_known(class_name, points, [&](const std::string& id) {
        if (taken.insert(id).second)
            known.push_back(id);
    });

    // Front to back, removing at once: a skill removed before its turn replaces nothing.
    std::size_t i = 0;
    while (i < known.size()) {
        const skill* found = find_skill(known[i]);
        if (found && !found->replaces.empty()) {
            const auto replaced = std::find(known.begin(), known.end(), found->replaces);
            if (replaced != known.end()) {
                known.erase(replaced);
                // The index stays put after a removal. If the removed skill stood earlier, the
                // rest moved down and i already names the next one. If it stood later, the same
                // skill is looked at once more, finds nothing left to replace and is passed.
                continue;
            }
        }
        ++i;
    }
    return known;
}

std::set<std::string> known_skill_set(const std::string& class_name, const school_points& points)
{
    std::set<std::string> known;
    collect_known(class_name, points, [&](const std::string& id) { known.insert(id); });
    // The loop walks a copy, so a skill that was itself removed still removes what it replaces,
    // and erasing cannot break the iteration.
    const std::set<std::string> collected = known;
    for (const std::string& id : collected) {
        const skill* found = find_skill(id);
        if (found && !found->replaces.empty())
            known.erase(found->replaces);
    }
    return known;
}

} // namespace vessarine
