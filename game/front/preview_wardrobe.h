// What a character preview asks of the wardrobe, the class looks and the held items,
// kept behind a small interface so that the preview works on model instances alone:
// the game's wardrobe provides it (one for the whole run, not owned by any preview),
// and tests give a stand-in that dresses a generated model.
#pragma once

#include "game/world/character_class.h"
#include "game/world/faction.h"

#include <any>
#include <memory>
#include <string>

namespace zorl {
class gltf_instance_3d;
class model_gltf;
class render_object_3d;
class scene_3d;
} // namespace zorl

namespace vessarine {

struct outfit;
struct skin;

// A dressed character as the preview needs it.
struct dressed_character {
    std::shared_ptr<zorl::model_gltf> model; // empty: nothing to show
    float scale = 1.0f;                      // on all three axes
    std::string idle_clip;                   // played looping when the model animates
    // The wardrobe's own record of the character (its grips), handed back to the hands.
    std::any record;
};

// The weapon and off-hand items of one preview, in the preview's scene.
class preview_hands {
public:
    virtual ~preview_hands() = default;
    // Hangs both items on the instance's rig with the character's grips (weapon hand,
    // then off hand) and shows the outfit's weapon and off-hand item at their levels.
    virtual void hold(const std::shared_ptr<zorl::gltf_instance_3d>& instance, const dressed_character& character,
                      const outfit& worn) = 0;
    // The items' level effects on or off.
    virtual void set_effects_shown(bool shown) = 0;
    // Follows the bones; seconds.
    virtual void update(float dt) = 0;
    // Takes both items off the character.
    virtual void detach() = 0;
};

class preview_wardrobe {
public:
    virtual ~preview_wardrobe() = default;
    // The character for the class and side in the armour's look tier, with the skin's
    // body model (a relative asset path) when not empty.
    virtual dressed_character dress(character_class_id id, faction side, const std::string& armour,
                                    const std::string& body_model) = 0;
    // The class look's portrait turn in degrees; 0 without a look.
    virtual float portrait_turn(const std::string& class_name) = 0;
    // The body's sheen: the armour's rarity colour at plus level 0, or the skin's sheen
    // when its amount is larger.
    virtual void apply_glow(zorl::render_object_3d& body, const std::string& armour, const skin* worn) = 0;
    // The two held items of a preview standing in that scene; null for none.
    virtual std::unique_ptr<preview_hands> make_hands(const std::shared_ptr<zorl::scene_3d>& scene,
                                                      const std::string& asset_folder) = 0;
};

} // namespace vessarine
