// A character's possessions: 24 bag slots, 7 worn slots indexed by worn_slot, the
// wearer's class and own attributes, and coins. Plain data with the rules of adding
// (stacking), counting, taking, moving, wearing and taking off, combining three into
// one of the next level, and the setters through which the server's snapshot replaces
// it. The bag never talks to the server itself. Main thread only; no locks.
//
// Every operation is a linear scan over at most 24 or 7 records and nothing is cached,
// so the panels may ask for counts and totals every frame. Nothing throws: refusals
// are answers (0 added or taken, false, a wear_result), a read out of range gives a
// shared empty record, and an id without a definition behaves like a plain item that
// stacks to 1.
#pragma once

#include "game/items/item_def.h"
#include "game/items/item_enums.h"
#include "game/world/attributes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vessarine {

// One slot of the bag or of the worn list. Filled when the id is not empty and the
// count is above 0; every other record counts as empty whatever it holds.
struct bag_slot {
    std::string id;
    std::int32_t count = 0;
    std::uint8_t level = 0; // upgrade level, 0 to 3
    std::uint8_t bound = 0; // the slot's own binding, 0 or 1

    bool filled() const { return !id.empty() && count > 0; }
    // The slot's own flag, or failing that the item's definition binds.
    bool is_bound() const;
    // How many more of the item one slot can take: a whole stack when empty, the rest
    // of the stack when it holds the same id, level and binding, else 0.
    std::int32_t room_for(const item_def& item, const std::string& item_id, std::uint8_t item_level,
                          std::uint8_t item_bound) const;

    bool operator==(const bag_slot&) const = default;
};

enum class wear_result : std::uint8_t {
    worn_ok = 0,
    not_carrying = 1,
    not_wearable = 2,
    wrong_kind = 3,
    too_weak = 4,
    no_room = 5,
};

// The line the bag and altar windows show; "no" for a value without one.
const char* wear_result_text(wear_result result);

class bag {
public:
    static constexpr unsigned slot_count = 24;
    static constexpr unsigned worn_count = 7;

    bag();

    // Slots and counts ----------------------------------------------------------
    const bag_slot& slot(unsigned index) const;
    const std::vector<bag_slot>& slots() const { return slots_; }
    int used_slots() const;
    // Summed over the filled bag slots with that id and level, bound or not.
    std::int32_t count_of(const std::string& id, std::uint8_t level) const;
    std::int32_t count_unbound(const std::string& id, std::uint8_t level) const;
    std::int32_t count_any_level(const std::string& id) const;
    // Whether the whole record would go in; true for an empty record.
    bool has_room(const bag_slot& record) const;

    // Tops up matching stacks first, then fills empty slots, in slot order; answers how
    // many went in (what does not fit is not added). A bound of 0 takes the item's own
    // binding; any other value binds. Copies of another level or binding never share.
    std::int32_t add(const std::string& id, std::int32_t count, std::uint8_t level = 0, std::uint8_t bound = 0);
    // Takes from the slots with their own binding first, and within each group from the
    // smaller stacks first (ties in slot order); answers how many were taken. With
    // skip_bound, slots that count as bound are left alone; bound_taken (when given)
    // gets how many came from slots with their own binding.
    std::int32_t take(const std::string& id, std::int32_t count, std::uint8_t level, bool skip_bound,
                      std::int32_t* bound_taken);
    std::int32_t take(const std::string& id, std::int32_t count, std::uint8_t level);
    std::int32_t take_unbound(const std::string& id, std::int32_t count, std::uint8_t level);
    // Onto a matching stack as many as it can take; in every other case the two swap.
    void move_slot(unsigned from, unsigned to);
    // The slot's record, leaving the slot empty.
    bag_slot take_slot(unsigned index);

    // Worn slots ----------------------------------------------------------------
    // For none or a value above necklace, a shared empty record.
    const bag_slot& worn(worn_slot slot) const;
    bool is_worn(worn_slot slot) const;
    wear_result wear_check(const std::string& id, std::uint8_t level) const;
    // Wears one of (id, level) from the bag; what it replaces goes back into the bag.
    // Nothing changes unless the answer is worn_ok (a two-handed item may have taken
    // the off hand off before a later refusal).
    wear_result wear(const std::string& id, std::uint8_t level);
    // Into the bag; false when the slot is empty or the bag has no room for it.
    bool take_off(worn_slot slot);
    // ring_left when empty, else ring_right when empty, else none.
    worn_slot free_ring_slot() const;

    bool dual_wields() const;
    // The wearer's own attributes plus what the worn items grant (the off hand of a
    // dual wielder grants half, a half going up).
    attributes worn_attributes() const;
    float worn_attack() const;
    float worn_defence() const;
    // The worn weapon's kind is named so; true for an empty name.
    bool wields_kind(const std::string& kind_name) const;
    // The worn weapon's damage factor for the school; a dual wielder's off hand adds
    // half of its own bonus above 1.
    float element_bonus(const std::string& school) const;

    // Wearer and coins ----------------------------------------------------------
    void set_wearer(const std::string& class_name, const attributes& own);
    const std::string& wearer_class() const { return wearer_class_; }
    const attributes& wearer_attributes() const { return wearer_attributes_; }
    std::int64_t coins() const { return coins_; }
    void set_coins(std::int64_t amount);   // a negative amount stores 0
    void add_coins(std::int64_t amount);   // only an amount above 0 is added
    bool spend_coins(std::int64_t amount); // only 0..coins; else false and no change

    // Combining -----------------------------------------------------------------
    bool can_combine(const std::string& id, std::uint8_t level) const;
    // 0 not done, 1 failed (one of the three is lost, a bound one first), 2 one of
    // level + 1 made. roll is in [0, 1); the combine fails when it is at least the
    // upgrade chance.
    int combine_three_with_roll(const std::string& id, std::uint8_t level, float roll);
    // The roll drawn from one process-wide mt19937, seeded on first use from
    // std::random_device("default").
    int combine_three(const std::string& id, std::uint8_t level);

    // Snapshot setters ----------------------------------------------------------
    // Empties every bag and worn slot and sets the coins to 0; wearer stays.
    void clear();
    void clear_worn();
    // Empties every bag slot, then copies the filled entries of the first 24 by index,
    // levels capped at 3.
    void set_slots(const std::vector<bag_slot>& list);
    // For weapon..necklace: an empty record empties the slot; an item without a
    // definition changes nothing; an item that fits is worn (level capped at 3); one
    // that does not goes into the bag. For any other slot a known item goes into the
    // bag. Answers how many went into the bag.
    std::int32_t set_worn(worn_slot slot, const bag_slot& record);

    bool operator==(const bag&) const = default;

private:
    bag_slot& worn_record(worn_slot slot) { return worn_[static_cast<std::uint8_t>(slot)]; }

    std::vector<bag_slot> slots_;
    std::array<bag_slot, worn_count> worn_;
    std::string wearer_class_;
    attributes wearer_attributes_;
    std::int64_t coins_ = 0;
};

} // namespace vessarine
