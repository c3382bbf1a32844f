/*
 * Keeps the bag and worn records consistent while items move between them. Wearing, taking off and
 * combining are built on add and take, so stacking and binding are decided in those two.
 * Operations that may fail for lack of room either ask has_room first or put back what they took.
 * Snapshot setters write records directly, without checking stack sizes, so the stacking code
 * clamps instead of trusting a count.
 */
#include "game/items/bag.h"

#include "game/items/item_defs.h"
#include "game/items/item_rules.h"

#include <algorithm>
#include <random>

namespace vessarine {

namespace {

// One constant record for every out-of-range read, so the references handed out stay valid and no
// bag can be changed through them.
const bag_slot empty_record{};

// Any non-zero binding argument binds; 0 stands for the item's own.
std::uint8_t binding_for(const item_def& item, std::uint8_t bound) { return bound != 0 || item.bound ? 1 : 0; }

// A definition with a stack size of 0 or less still gives one item per slot.
std::int32_t stack_of(const item_def& item) { return std::max(item.stack_max, 1); }

// Compares the stored binding, not is_bound, so callers pass the binding they would store. An
// empty slot never matches.
bool same_stack(const bag_slot& slot, const std::string& id, std::uint8_t level, std::uint8_t bound)
{
    return slot.filled() && slot.id == id && slot.level == level && slot.bound == bound;
}

// Counts from the server may each be as large as a signed 32-bit count can be; their
// sum stops there instead of overflowing.
template <class Pred>
std::int32_t sum_counts(const std::vector<bag_slot>& slots, Pred&& pred)
{
    std::int64_t total = 0;
    for (const bag_slot& s : slots) {
        if (s.filled() && pred(s))
            total += s.count;
    }
    // The total is 64 bits wide, so two counts of 2000000000 add up to 4000000000 before being cut
    // to 2147483647.
    return static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX));
}

bool is_ring_slot(worn_slot slot) { return slot == worn_slot::ring_left || slot == worn_slot::ring_right; }

// Weapon to necklace: the slots an item can be worn in.
bool is_wearing_slot(worn_slot slot)
{
    const auto index = static_cast<std::uint8_t>(slot);
    // Index 0 is none, so with worn_count at 7 the valid indices are 1 to 6.
    return index >= 1 && index < bag::worn_count;
}

float draw_combine_roll()
{
    // The lambda runs once, on the first draw; later draws continue the same sequence.
    static std::mt19937 generator = [] {
        std::random_device device("default");
        return std::mt19937(device());
    }();
    const float roll = static_cast<float>(generator()) / 4294967296.0f;
    // A draw near 2^32 rounds up to 1.0 in single precision.
    return roll < 1.0f ? roll : 0.99999994f;
}

} // namespace

const char* wear_result_text(wear_result result)
{
    switch (result) {
    case wear_result::worn_ok:
        return "worn";
    case wear_result::not_carrying:
        return "you are not carrying one";
    case wear_result::not_wearable:
        return "that is not worn";
    case wear_result::wrong_kind:
        return "your kind does not use those";
    case wear_result::too_weak:
        return "you are not strong enough yet";
    case wear_result::no_room:
        return "no room for what comes off";
    }
    return "no";
}

bool bag_slot::is_bound() const
{
    if (bound != 0)
        return true;
    const item_def* item = find_item_def(id);
    return item && item->bound;
}

// The binding is compared exactly, so pass the one that would be stored, as has_room does.
std::int32_t bag_slot::room_for(const item_def& item, const std::string& item_id, std::uint8_t item_level,
                                std::uint8_t item_bound) const
{
    if (!filled())
        return stack_of(item);
    if (id != item_id || level != item_level || bound != item_bound)
        return 0;
    // A snapshot may hold more than a full stack: with a stack of 20 and a count of 25 the room is
    // 0, not -5.
    return std::max(stack_of(item) - count, 0);
}

// The vector gets its 24 records here and is never resized, which is what lets every index check
// compare with slot_count.
bag::bag() : slots_(slot_count) {}

// Slots and counts ----------------------------------------------------------------

const bag_slot& bag::slot(unsigned index) const { return index < slot_count ? slots_[index] : empty_record; }

int bag::used_slots() const
{
    return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const bag_slot& s) { return s.filled(); }));
}

std::int32_t bag::count_of(const std::string& id, std::uint8_t level) const
{
    return sum_counts(slots_, [&](const bag_slot& s) { return s.id == id && s.level == level; });
}

// Uses is_bound, so copies of an item whose definition binds are left out even when their own flag
// is 0.
std::int32_t bag::count_unbound(const std::string& id, std::uint8_t level) const
{
    return sum_counts(slots_, [&](const bag_slot& s) { return s.id == id && s.level == level && !s.is_bound(); });
}

std::int32_t bag::count_any_level(const std::string& id) const
{
    return sum_counts(slots_, [&](const bag_slot& s) { return s.id == id; });
}

bool bag::has_room(const bag_slot& record) const
{
    if (!record.filled())
        return true;
    const item_def& item = item_def_or_empty(record.id);
    // Resolved the same way as in add, so both look at the same stacks and a true answer means add
    // takes the whole record.
    const std::uint8_t bound = binding_for(item, record.bound);
    // 64 bits wide, so the sum over the slots cannot overflow.
    std::int64_t room = 0;
    for (const bag_slot& s : slots_) {
        room += s.room_for(item, record.id, record.level, bound);
        if (room >= record.count)
            return true;
    }
    return false;
}

// Two passes, so that no new stack is opened while an old one has room. With a stack size of 20, a
// matching slot at 15 and 45 to add, the first pass puts in 5 and the second fills two empty slots
// with 20 each.
std::int32_t bag::add(const std::string& id, std::int32_t count, std::uint8_t level, std::uint8_t bound)
{
    if (id.empty() || count <= 0)
        return 0;
    const item_def& item = item_def_or_empty(id);
    const std::uint8_t binding = binding_for(item, bound);
    const std::int32_t stack = stack_of(item);
    std::int32_t remaining = count;
    for (bag_slot& s : slots_) {
        if (remaining == 0)
            break;
        if (!same_stack(s, id, level, binding))
            continue;
        // The clamp keeps an overfull slot from giving a negative n, which would take items out of
        // it and raise remaining.
        const std::int32_t n = std::min(remaining, std::max(stack - s.count, 0));
        s.count += n;
        remaining -= n;
    }
    for (bag_slot& s : slots_) {
        if (remaining == 0)
            break;
        if (s.filled())
            continue;
        const std::int32_t n = item.stack_max < 2 ? 1 : std::min(item.stack_max, remaining);
        s = bag_slot{id, n, level, binding};
        remaining -= n;
    }
    return count - remaining;
}

std::int32_t bag::take(const std::string& id, std::int32_t count, std::uint8_t level, bool skip_bound,
                       std::int32_t* bound_taken)
{
    // Set before the early returns, so the caller reads 0 even when nothing is taken.
    if (bound_taken)
        *bound_taken = 0;
    if (id.empty() || count <= 0)
        return 0;
    // Collects the indices of the matching slots and sorts those, so the slots themselves keep
    // their places.
    std::array<unsigned, slot_count> order{};
    unsigned found = 0;
    for (unsigned i = 0; i < slot_count; ++i) {
        const bag_slot& s = slots_[i];
        if (!s.filled() || s.id != id || s.level != level)
            continue;
        if (skip_bound && s.is_bound())
            continue;
        order[found++] = i;
    }
    // With stacks of 5 and 3 without their own binding and one of 4 with it, taking 6 empties the
    // 4, then takes 2 from the 3; bound_taken is 4. The stable sort keeps ties in slot order.
    std::stable_sort(order.begin(), order.begin() + found, [this](unsigned a, unsigned b) {
        const bag_slot& x = slots_[a];
        const bag_slot& y = slots_[b];
        if ((x.bound != 0) != (y.bound != 0))
            return x.bound != 0;
        return x.count < y.count;
    });
    std::int32_t remaining = count;
    for (unsigned k = 0; k < found && remaining > 0; ++k) {
        bag_slot& s = slots_[order[k]];
        const std::int32_t n = std::min(s.count, remaining);
        s.count -= n;
        remaining -= n;
        // Only the slot's own flag counts here, whereas skip_bound above also considers the
        // definition.
        if (s.bound != 0 && bound_taken)
            *bound_taken += n;
        // Resets the whole record, so no id, level or binding is left behind in an emptied slot.
        if (s.count == 0)
            s = bag_slot{};
    }
    return count - remaining;
}

std::int32_t bag::take(const std::string& id, std::int32_t count, std::uint8_t level)
{
    return take(id, count, level, false, nullptr);
}

std::int32_t bag::take_unbound(const std::string& id, std::int32_t count, std::uint8_t level)
{
    return take(id, count, level, true, nullptr);
}

void bag::move_slot(unsigned from, unsigned to)
{
    if (from >= slot_count || to >= slot_count || from == to)
        return;
    bag_slot& source = slots_[from];
    bag_slot& target = slots_[to];
    // Two matching stacks never swap: when the target is already full, n is 0 and both stay as
    // they are.
    if (source.filled() && same_stack(target, source.id, source.level, source.bound)) {
        const std::int32_t n = std::min(
            source.count, target.room_for(item_def_or_empty(source.id), source.id, source.level, source.bound));
        target.count += n;
        source.count -= n;
        if (source.count == 0)
            source = bag_slot{};
        return;
    }
    // Also covers an empty side: moving onto an empty slot relocates the record, and moving from
    // an empty slot pulls the target back.
    std::swap(source, target);
}

bag_slot bag::take_slot(unsigned index)
{
    if (index >= slot_count)
        return {};
    bag_slot out = std::move(slots_[index]);
    // A moved-from record still has its count and an unspecified id, so it is reset explicitly.
    slots_[index] = bag_slot{};
    return out;
}

// Worn slots ------------------------------------------------------------------

const bag_slot& bag::worn(worn_slot slot) const
{
    return is_wearing_slot(slot) ? worn_[static_cast<std::uint8_t>(slot)] : empty_record;
}

bool bag::is_worn(worn_slot slot) const { return worn(slot).filled(); }

worn_slot bag::free_ring_slot() const
{
    if (!is_worn(worn_slot::ring_left))
        return worn_slot::ring_left;
    if (!is_worn(worn_slot::ring_right))
        return worn_slot::ring_right;
    return worn_slot::none;
}

// The order of the tests picks the reason reported when several apply. Only copies in the bag
// count as carried, not those already worn.
wear_result bag::wear_check(const std::string& id, std::uint8_t level) const
{
    const item_def* item = find_item_def(id);
    if (!item || worn_slot_of_kind(item->kind) == worn_slot::none)
        return wear_result::not_wearable;
    if (count_of(id, level) <= 0)
        return wear_result::not_carrying;
    if (!class_may_use_item(wearer_class_, *item))
        return wear_result::wrong_kind;
    // Measured against the wearer's own attributes, so bonuses from worn items do not help to meet
    // a requirement.
    if (!wearer_attributes_.meets(item->requires_))
        return wear_result::too_weak;
    return wear_result::worn_ok;
}

// Picks the slot, clears a hand that conflicts, takes the item out of the bag, then swaps it with
// what was worn. Each later step relies on the check having passed, which also guarantees the
// definition exists.
wear_result bag::wear(const std::string& id, std::uint8_t level)
{
    const wear_result check = wear_check(id, level);
    if (check != wear_result::worn_ok)
        return check;
    const item_def& item = *find_item_def(id);

    worn_slot target = worn_slot_of_kind(item.kind);
    const item_def* weapon = is_worn(worn_slot::weapon) ? find_item_def(worn(worn_slot::weapon).id) : nullptr;
    if (is_ring_slot(target)) {
        target = free_ring_slot();
        // With both ring slots taken, the left ring is the one replaced.
        if (target == worn_slot::none)
            target = worn_slot::ring_left;
    } else if (can_hold_in_off_hand(wearer_class_, item) && weapon && can_hold_in_off_hand(wearer_class_, *weapon) &&
               !is_worn(worn_slot::offhand)) {
        // A second weapon goes to the empty off hand only if both it and the worn weapon may be
        // held there; otherwise it replaces the weapon.
        target = worn_slot::offhand;
    }

    if (target == worn_slot::weapon && item.is_two_handed() && is_worn(worn_slot::offhand)) {
        // The slot is known to be filled, so a refusal here can only mean that the bag has no
        // room.
        if (!take_off(worn_slot::offhand))
            return wear_result::no_room;
    } else if (target == worn_slot::offhand && weapon && weapon->is_two_handed()) {
        if (!take_off(worn_slot::weapon))
            return wear_result::no_room;
    }

    std::int32_t bound_taken = 0;
    // Taken before the old item is added, so a slot this empties can receive what comes off. In a
    // full bag, swapping one unstacked sword for another works for that reason.
    if (take(id, 1, level, false, &bound_taken) == 0)
        return wear_result::not_carrying;
    const std::uint8_t was_bound = bound_taken > 0 ? 1 : 0;

    bag_slot& record = worn_record(target);
    // A copy, because the next line overwrites the record it came from.
    const bag_slot previous = record;
    record = bag_slot{id, 1, level, was_bound};
    if (previous.filled() && add(previous.id, 1, previous.level, previous.bound) == 0) {
        // What comes off has nowhere to go: put everything back as it was.
        worn_record(target) = previous;
        add(id, 1, level, was_bound);
        return wear_result::no_room;
    }
    return wear_result::worn_ok;
}

bool bag::take_off(worn_slot slot)
{
    if (!is_worn(slot))
        return false;
    // A copy, since worn returns a reference to the very slot that is emptied below.
    const bag_slot record = worn(slot);
    // Asked before anything changes, so the add further down cannot fail and lose the item.
    if (!has_room(bag_slot{record.id, 1, record.level, record.bound}))
        return false;
    worn_record(slot) = bag_slot{};
    add(record.id, 1, record.level, record.bound);
    return true;
}

// Both hands must hold a one-handed weapon; any other off-hand item does not count, and neither
// does an id without a definition.
bool bag::dual_wields() const
{
    if (!is_worn(worn_slot::weapon) || !is_worn(worn_slot::offhand))
        return false;
    const item_def* weapon = find_item_def(worn(worn_slot::weapon).id);
    const item_def* offhand = find_item_def(worn(worn_slot::offhand).id);
    return weapon && offhand && weapon->is_one_handed_weapon() && offhand->is_one_handed_weapon();
}

attributes bag::worn_attributes() const
{
    attributes total = wearer_attributes_;
    const bool dual = dual_wields();
    for (std::uint8_t index = 1; index < worn_count; ++index) {
        const bag_slot& record = worn_[index];
        if (!record.filled())
            continue;
        attributes grants = item_def_or_empty(record.id).grants_at(record.level);
        // Halved per attribute before summing: a grant of 5 becomes 3 and a grant of 4 becomes 2,
        // as the cast drops the fraction after 0.5 is added.
        if (dual && static_cast<worn_slot>(index) == worn_slot::offhand) {
            for (auto& value : grants.values)
                value = static_cast<std::int32_t>(value * 0.5 + 0.5);
        }
        total.add(grants);
    }
    return total;
}

// The highest of the three totals counts, not their sum: 12, 30 and 9 give 30.
float bag::worn_attack() const
{
    const attributes total = worn_attributes();
    return static_cast<float>(std::max(
        {total.get(attribute::strength), total.get(attribute::dexterity), total.get(attribute::intelligence)}));
}

// Unlike the attributes, the off hand's defence is counted in full for a dual wielder.
float bag::worn_defence() const
{
    float total = 0;
    for (std::uint8_t index = 1; index < worn_count; ++index) {
        const bag_slot& record = worn_[index];
        if (record.filled())
            total += static_cast<float>(item_def_or_empty(record.id).defence_at(record.level));
    }
    return total;
}

bool bag::wields_kind(const std::string& kind_name) const
{
    if (kind_name.empty())
        return true;
    if (!is_worn(worn_slot::weapon))
        return false;
    const item_def* weapon = find_item_def(worn(worn_slot::weapon).id);
    return weapon && kind_name == item_kind_name(weapon->kind);
}

float bag::element_bonus(const std::string& school) const
{
    const item_def* weapon = is_worn(worn_slot::weapon) ? find_item_def(worn(worn_slot::weapon).id) : nullptr;
    const float a = item_def::element_bonus(weapon, school);
    if (!dual_wields())
        return a;
    const float b = item_def::element_bonus(find_item_def(worn(worn_slot::offhand).id), school);
    // Factors of 1.5 in the main hand and 1.25 in the off hand give 1.5 + 0.25 * 0.5 = 1.625.
    return a + (b - 1.0f) * 0.5f;
}

// Wearer and coins ------------------------------------------------------------

void bag::set_wearer(const std::string& class_name, const attributes& own)
{
    wearer_class_ = class_name;
    wearer_attributes_ = own;
}

void bag::set_coins(std::int64_t amount) { coins_ = amount < 0 ? 0 : amount; }

void bag::add_coins(std::int64_t amount)
{
    if (amount <= 0)
        return;
    // Saturates rather than wrapping into a negative purse.
    coins_ = amount > INT64_MAX - coins_ ? INT64_MAX : coins_ + amount;
}

bool bag::spend_coins(std::int64_t amount)
{
    if (amount < 0 || amount > coins_)
        return false;
    coins_ -= amount;
    return true;
}

// Combining -------------------------------------------------------------------

bool bag::can_combine(const std::string& id, std::uint8_t level) const
{
    // Level 3 is the highest, so there is nothing to combine into.
    if (level >= 3)
        return false;
    const item_def* item = find_item_def(id);
    // The three copies may lie in different slots and have different bindings.
    return item && item->upgradeable && count_of(id, level) >= 3;
}

// The three are removed first, then either two come back or one of the next level goes in. The
// caller supplies the roll, which makes the outcome repeatable.
int bag::combine_three_with_roll(const std::string& id, std::uint8_t level, float roll)
{
    if (!can_combine(id, level))
        return 0;
    std::int32_t bound = 0;
    take(id, 3, level, false, &bound);
    // The chance is looked up for the level being made, not for the level of the three.
    const float chance = upgrade_chance(static_cast<std::uint8_t>(level + 1));
    if (roll >= chance) {
        // With two bound copies, one bound and one unbound return; with none bound, two unbound
        // return. An add of 0 does nothing.
        const std::int32_t bound_back = std::max(bound - 1, 0);
        add(id, bound_back, level, 1);
        add(id, 2 - bound_back, level, 0);
        return 1;
    }
    // A single bound ingredient makes the result bound.
    if (add(id, 1, static_cast<std::uint8_t>(level + 1), bound > 0 ? 1 : 0) == 1)
        return 2;
    // No slot was free for the result, for instance when the three came from a larger stack in a
    // full bag. They go back with their bindings and the answer is 0.
    add(id, bound, level, 1);
    add(id, 3 - bound, level, 0);
    return 0;
}

int bag::combine_three(const std::string& id, std::uint8_t level)
{
    return combine_three_with_roll(id, level, draw_combine_roll());
}

// Snapshot setters ------------------------------------------------------------

void bag::clear()
{
    for (bag_slot& s : slots_)
        s = bag_slot{};
    clear_worn();
    coins_ = 0;
}

void bag::clear_worn()
{
    for (bag_slot& s : worn_)
        s = bag_slot{};
}

void bag::set_slots(const std::vector<bag_slot>& list)
{
    // Emptied first, so a list shorter than the bag leaves no old records in the remaining slots.
    for (bag_slot& s : slots_)
        s = bag_slot{};
    const std::size_t n = std::min<std::size_t>(list.size(), slot_count);
    for (std::size_t i = 0; i < n; ++i) {
        // Skipped entries leave a gap rather than moving later ones up, so slot numbers match the
        // list.
        if (!list[i].filled())
            continue;
        slots_[i] = list[i];
        // Only the level is capped; count and binding are stored as they came.
        slots_[i].level = std::min<std::uint8_t>(slots_[i].level, 3);
    }
}

std::int32_t bag::set_worn(worn_slot slot, const bag_slot& record)
{
    // Handled before the definition lookup, since an empty record usually has no id to look up.
    if (is_wearing_slot(slot) && !record.filled()) {
        worn_record(slot) = bag_slot{};
        return 0;
    }
    const item_def* item = find_item_def(record.id);
    if (!item || !record.filled())
        return 0;
    const auto level = std::min<std::uint8_t>(record.level, 3);
    if (is_wearing_slot(slot) && item->fits_slot(slot)) {
        // A worn slot holds exactly one, whatever count the record gives.
        worn_record(slot) = bag_slot{record.id, 1, level, record.bound};
        return 0;
    }
    // Answers what actually fitted, which may be less than the record's count when the bag is
    // nearly full.
    return add(record.id, std::max(record.count, 1), level, record.bound);
}

} // namespace vessarine
