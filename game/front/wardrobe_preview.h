// vessarine::wardrobe_preview: the game's wardrobe, class looks and held items behind
// the character previews' preview_wardrobe seam. One lives beside play's wardrobe for
// the whole run and is handed to every preview; it owns nothing but the link.
// Main thread only.
#pragma once

#include "game/front/preview_wardrobe.h"

namespace vessarine {

class wardrobe;

class wardrobe_preview : public preview_wardrobe {
public:
    explicit wardrobe_preview(vessarine::wardrobe& closet) : closet_(closet) {}

    // The wardrobe's dressing for the armour's look tier; the character_model goes into
    // the record, for the hands' grips.
    dressed_character dress(character_class_id id, faction side, const std::string& armour,
                            const std::string& body_model) override;
    float portrait_turn(const std::string& class_name) override;
    void apply_glow(zorl::render_object_3d& body, const std::string& armour, const skin* worn) override;
    // Two held items in that scene, reading their models from the folder.
    std::unique_ptr<preview_hands> make_hands(const std::shared_ptr<zorl::scene_3d>& scene,
                                              const std::string& asset_folder) override;

private:
    vessarine::wardrobe& closet_;
};

} // namespace vessarine
