/*
 * Turns a class name into fixed lists of item ids by exact comparison. starting_gear takes its
 * first line from default_weapon and treats an empty result as an unknown class, so a new class
 * needs a weapon there before it can get any gear. The lines then follow in a fixed order: weapon,
 * class extras, two rings, neck and body.
 */
#include "game/data/starting_gear.h"

namespace vessarine {

std::string default_weapon(const std::string& class_name)
{
    if (class_name == "magician")
        return "staff_oak";
    if (class_name == "priest")
        return "tome_novice";
    if (class_name == "rogue")
        return "dagger_iron";
    if (class_name == "warrior")
        return "sword_iron";
    return {};
}

std::vector<starting_gear_item> starting_gear(const std::string& class_name)
{
    const std::string weapon = default_weapon(class_name);
    if (weapon.empty())
        return {};

    std::vector<starting_gear_item> lines{{weapon, 1, true}};
    if (class_name == "warrior") {
        lines.push_back({"shield_round", 1, true});
    } else if (class_name == "rogue") {
        // A second dagger beside the default one, as a line of its own and not as a count of 2.
        lines.push_back({"dagger_iron", 1, true});
        lines.push_back({"bow_wooden", 1, false});
        lines.push_back({"arrow", 500, false});
    }

    std::string ring, neck, body;
    if (class_name == "magician") {
        ring = "ring_silver", neck = "pendant_scholar", body = "silks_1";
    } else if (class_name == "priest") {
        ring = "ring_silver", neck = "pendant_scholar", body = "vestments_1";
    } else if (class_name == "warrior") {
        ring = "ring_iron", neck = "chain_iron", body = "plate_1";
    } else {
        // Only the rogue gets here, since unknown names have already returned.
        ring = "ring_braided", neck = "cord_hunter", body = "leather_1";
    }
    lines.push_back({ring, 1, true});
    lines.push_back({ring, 1, true});
    lines.push_back({neck, 1, true});
    lines.push_back({body, 1, false});
    return lines;
}

} // namespace vessarine
