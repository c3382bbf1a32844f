/*
 * Turns an outfit into what a character preview draws, by passing each request on to the shared
 * wardrobe, the class looks and two held items. Dressing keeps the whole character_model in the
 * result's type-erased record. The hands later read that record back to find the grip for each
 * item, so a character must be dressed before its hands can hang items on that body's own rigs.
 */
#include "game/front/wardrobe_preview.h"

#include "game/front/looks.h"
#include "game/front/outfit.h"
#include "game/front/skin.h"
#include "game/front/wardrobe.h"
#include "game/items/armour_look_tier.h"
#include "game/items/held_item.h"
#include "game/world/character_model.h"

namespace vessarine {

namespace {

// An id becomes a count of 1 and no id a count of 0, so an empty hand yields a record that is not
// filled.
bag_slot worn_slot_of(const std::string& id, std::uint8_t level) { return bag_slot{id, id.empty() ? 0 : 1, level, 0}; }

class held_item_hands : public preview_hands {
public:
    held_item_hands(const std::shared_ptr<zorl::scene_3d>& scene, const std::string& folder)
        : weapon_(scene, folder)
        , offhand_(scene, folder)
    {
    }

    void hold(const std::shared_ptr<zorl::gltf_instance_3d>& instance, const dressed_character& character,
              const outfit& worn) override
    {
        // The pointer form of any_cast answers null instead of throwing when the record is empty
        // or holds another type.
        const auto* model = std::any_cast<character_model>(&character.record);
        // A character dressed elsewhere carries no grips: the hands' own rigs of an empty model.
        static const character_model no_model;
        const character_model& grips = model ? *model : no_model;
        weapon_.hang_on_rig(instance, grips.grip(1, worn.weapon));
        offhand_.hang_on_rig(instance, grips.grip(2, worn.offhand));
        weapon_.show(worn_slot_of(worn.weapon, worn.weapon_level));
        offhand_.show(worn_slot_of(worn.offhand, worn.offhand_level));
    }
    void set_effects_shown(bool shown) override
    {
        weapon_.set_effects_shown(shown);
        offhand_.set_effects_shown(shown);
    }
    void update(float dt) override
    {
        weapon_.update(dt);
        offhand_.update(dt);
    }
    void detach() override
    {
        weapon_.detach();
        offhand_.detach();
    }

private:
    held_item weapon_;
    held_item offhand_;
};

} // namespace

dressed_character wardrobe_preview::dress(character_class_id id, faction side, const std::string& armour,
                                          const std::string& body_model)
{
    // The armour id is reduced to its look tier first, since the wardrobe knows tiers and not
    // items.
    character_model model = closet_.dress(id, side, armour_look_tier(armour), body_model);
    dressed_character out;
    out.model = model.model;
    out.scale = model.definition.scale;
    out.idle_clip = model.definition.clip(class_clip::idle);
    // Moved last, because the lines above still read the model.
    out.record = std::move(model);
    return out;
}

float wardrobe_preview::portrait_turn(const std::string& class_name)
{
    const class_look* look = looks::find(class_name);
    // A class without a look is not turned.
    return look ? look->portrait_turn : 0.0f;
}

void wardrobe_preview::apply_glow(zorl::render_object_3d& body, const std::string& armour, const skin* worn)
{
    // Without a skin the shorter call is used, so no sheen is passed on.
    if (worn)
        apply_item_glow(body, 0, armour, worn->sheen_amount, worn->sheen_colour);
    else
        apply_item_glow(body, 0, armour);
}

std::unique_ptr<preview_hands> wardrobe_preview::make_hands(const std::shared_ptr<zorl::scene_3d>& scene,
                                                            const std::string& asset_folder)
{
    return std::make_unique<held_item_hands>(scene, asset_folder);
}

} // namespace vessarine
