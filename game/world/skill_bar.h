// The action bar (32 slots of skill or item ids, four pages of eight, exchanged with
// the game server as one text), the points a character spends per school (also a
// text on the wire), the ladder arithmetic that opens a school's skills five points a
// rung, and the rule of which skills a class knows from its points. Main thread only;
// reads the skills tables and the item definitions.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vessarine {

struct school;

struct skill_bar {
    static constexpr int slot_count = 32; // slot n is position n % 8 of page n / 8

    // A skill id, an item id, or empty for a free slot.
    std::vector<std::string> slots = std::vector<std::string>(slot_count);

    // The slots joined with ","; 32 free slots give 31 commas.
    std::string to_text() const;

    // Slot numbers outside the bar change nothing.
    void set(int slot, const std::string& id);
    void clear(int slot);
    void swap(int a, int b);

    // Some slot holds exactly this id; never true for the empty id.
    bool contains(const std::string& id) const;
    // Some slot is not free.
    bool any() const;

    // Makes the bar 32 slots long, then every slot whose skill is no longer known
    // takes the known skill that replaces it (the last such in `known`), or becomes
    // free when there is none or that skill is on the bar already. Item ids stay.
    void upgrade_or_drop(const std::vector<std::string>& known);
    // Makes the bar 32 slots long and puts each known skill that is not on it into the
    // first free slot of the first page; what does not fit there is left off.
    void add_missing(const std::vector<std::string>& known);
};

// Fields split at ",", untrimmed, into 32 slots; fields past the 32nd are dropped.
skill_bar parse_skill_bar(const std::string& text);

// School id to the points spent in it.
using school_points = std::map<std::string, std::int32_t>;

// "fire:12,frost:3": items without a ":", with an empty id, with a count that is no
// decimal number or does not fit 32 bits, or with a count of 0 or less are skipped; a
// later item for the same school replaces an earlier one.
school_points parse_school_points(const std::string& text);
std::string school_points_text(const school_points& points);
// The sum, held to the 32-bit range.
std::int32_t school_points_total(const school_points& points);
// 0 when the map has nothing for the school's id.
std::int32_t points_in_school(const school_points& points, const school& which);

// One rung opens for every 5 points; negative points count as 0.
int rungs_open(int points);
int points_for_rungs(int rungs);
// Levels run from 1 to 40.
int clamp_level(int level);
// The level shown beside rung r (from 0): 5, 10, ... up to 40.
int level_of_rung(int rung);

// The schools of the class (or of every class), in file order.
std::vector<const school*> schools_of_class(const std::string& class_name);

// The class's basic skills, then the open rungs of its schools, each id once; then a
// pass from the front removes, as it meets them, the skills that a listed skill
// replaces. A skill removed before its own turn removes nothing: with x replacing y
// and y replacing z, x, y, z gives x, z and z, y, x gives x.
std::vector<std::string> skills_known_by(const std::string& class_name, const school_points& points);

// The same ids as a set, with every id that a collected skill replaces removed (so
// both orders above give x).
std::set<std::string> known_skill_set(const std::string& class_name, const school_points& points);

} // namespace vessarine
