// Taking a level's monsters away: bodies leave the scene while their units are still
// listed, then the units leave (one "despawned" each), the player's target is
// cleared, and everything that is not a monster stays.
#include "game/main/remove_monsters.h"

#include "engine/model/gltf_instance_3d.h"
#include "engine/scene/scene_3d.h"
#include "game/world/character_class.h"
#include "game/world/monster.h"
#include "game/world/player.h"
#include "game/world/world_event_queue.h"
#include "game/world/world_units.h"

#include "tests/support/creature_gltf.h"
#include "tests/support/gl_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace vessarine {
namespace {

// A scene that notes, for every body taken out, whether its unit was still listed.
class watching_scene : public zorl::scene_3d {
public:
    explicit watching_scene(const world_units& listed) : units(listed) {}
    void remove_child(std::shared_ptr<zorl::object_3d> child) override
    {
        const bool listed = std::any_of(units.all().begin(), units.all().end(), [&](const auto& member) {
            const auto* beast = dynamic_cast<const monster*>(member.get());
            return beast && beast->instance() && std::shared_ptr<zorl::object_3d>(beast->instance()) == child;
        });
        still_listed.push_back(listed);
        scene_3d::remove_child(std::move(child));
    }

    const world_units& units;
    std::vector<bool> still_listed;
};

class gl_remove_monsters : public zorl::test::gl_test {};

TEST_F(gl_remove_monsters, bodies_leave_the_scene_before_their_units_leave_the_list)
{
    world_event_queue events;
    std::vector<std::uint32_t> despawned;
    events.listen([&](const world_event& e) {
        if (e.kind == world_event_kind::despawned)
            despawned.push_back(e.subject);
    });
    world_units units;
    units.set_events(&events);
    auto scene = std::make_shared<watching_scene>(units);

    const auto model = zorl::test::load_creature({{"idle", 1}});
    std::vector<std::shared_ptr<monster>> monsters;
    for (int i = 0; i < 2; ++i) {
        monsters.push_back(
            std::make_shared<monster>("rat", model, glm::vec3(float(i), 0, 0), "idle", "", "", "", "", 10.0f, 1.0f));
        ASSERT_NE(monsters.back()->instance(), nullptr);
        scene->add_child(monsters.back()->instance());
        units.add(monsters.back());
    }
    character_class plain = character_class_for(character_class_id::priest);
    plain.spells = {};
    auto hero = std::make_shared<player>(character_class_id::priest, nullptr, faction::humans, &plain);
    units.add(hero);
    hero->set_target(monsters[1]);
    events.dispatch();
    despawned.clear();

    remove_monsters(units, *scene, hero.get());
    events.dispatch();

    EXPECT_EQ(scene->still_listed, (std::vector<bool>{true, true}));
    EXPECT_TRUE(scene->children().empty());
    ASSERT_EQ(units.all().size(), 1u);
    EXPECT_EQ(units.all()[0], hero);
    EXPECT_EQ(despawned, (std::vector<std::uint32_t>{monsters[0]->id(), monsters[1]->id()}));
    EXPECT_EQ(hero->target(), nullptr);

    // With no monster left the target is still cleared.
    hero->set_target(hero);
    remove_monsters(units, *scene, hero.get());
    EXPECT_EQ(hero->target(), nullptr);
    EXPECT_EQ(units.all().size(), 1u);
}

} // namespace
} // namespace vessarine
