// vessarine::wardrobe_statues: the game's wardrobe behind the statues' statue_dresser
// seam, so that a level's statues are dressed like players. One lives beside play's
// wardrobe for the whole run and is handed to the statues; it owns nothing but the
// link. Main thread only.
#pragma once

#include "game/level/statues.h"

namespace vessarine {

class wardrobe;

class wardrobe_statues : public statue_dresser {
public:
    explicit wardrobe_statues(vessarine::wardrobe& closet) : closet_(closet) {}

    // The class and side in the armour's look tier with no skin body; each hand's grip
    // for its item (the weapon in hand 1, the off-hand item in hand 2): the rig's node
    // first, its bone as the fallback.
    statue_dressing dress(character_class_id id, faction side, const std::string& armour, const std::string& weapon,
                          const std::string& offhand) override;

private:
    vessarine::wardrobe& closet_;
};

} // namespace vessarine
