// vessarine::wardrobe: dresses characters. From a class, a side, an armour tier and a
// skin's body model it builds a character_model: the class definition with its looks
// applied, the body model (loaded once per run and shared by every character dressed in
// it), the clips the body borrows from the class's animation rigs (once per body), and
// the hand rigs turned from the rig the grips were authored on to the body's own.
// One wardrobe lives in play for the whole run. Main thread only (it loads models, which
// needs the GL context); no lock.
#pragma once

#include "game/items/item_enums.h"
#include "game/world/character_class.h"
#include "game/world/character_model.h"
#include "game/world/faction.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zorl {
class model_gltf;
} // namespace zorl

namespace vessarine {

class wardrobe {
public:
    explicit wardrobe(std::string assets_dir);

    // The skin body may be empty (the skin has no body of its own). May load models,
    // borrow clips into them and print console lines.
    character_model dress(character_class_id id, faction side, rarity tier, const std::string& skin_body);
    // The model at a path relative to the asset folder, loaded and cached on first use;
    // empty for an empty path or one that failed before (reported once).
    std::shared_ptr<zorl::model_gltf> model(const std::string& path);
    // Sets the rig's orientation to the inverse of the rest-pose turn of its bone between
    // the authoring rig and the body.
    static void correct_grip(const zorl::model_gltf& body, const zorl::model_gltf& authored_on,
                             const std::vector<std::int32_t>& joint_map, hand_rig& rig);

    const std::string& assets_dir() const { return assets_dir_; }
    bool has_borrowed(const std::string& path) const { return borrowed_.count(path) != 0; }

private:
    std::string assets_dir_;
    std::map<std::string, std::shared_ptr<zorl::model_gltf>> cache_; // keyed by the path as given
    std::map<std::string, bool> failed_;
    std::set<std::string> borrowed_; // body paths that have borrowed their clips
};

} // namespace vessarine
