// The townsfolk services without drawing: which townsperson the pointer picks, which
// one the interact action talks to, and what each role opens.
#include "game/ui/townsfolk_services.h"

#include "engine/scene/camera.h"
#include "game/data/quests.h"
#include "tests/game/ui/interface_frame_fixture.h"
#include "tests/support/console_capture.h"

#include <gtest/gtest.h>

namespace vessarine {
namespace {

using test::interface_fixture;

// A ray from the eye at (0, 1, 10) looking along -z: townsfolk on the z axis stand on it.
zorl::ray forward_ray()
{
    zorl::ray r;
    r.origin = {0, 1, 10};
    r.direction = {0, 0, -1};
    return r;
}

TEST(townsfolk_services, the_pointer_picks_the_nearest_service_townsperson_along_the_ray)
{
    struct row {
        const char* what;
        std::vector<std::pair<const char*, glm::vec3>> townsfolk; // role, position (y is its ground)
        const char* picked;                                       // name (= role here), or null
    };
    // The distance along the ray is 10 - z, so a z of 12 lies behind the eye. In the row of two,
    // the guild is 30 m along and the bulletin 10 m; the bulletin wins although it stands 0.5 m
    // off the line and comes second in the list. The rows at 1.05 and 1.2 m enclose the sideways
    // limit.
    const row rows[] = {
        {"behind the eye", {{"market", {0, 0, 12}}}, nullptr},
        {"ahead on the ray", {{"market", {0, 0, 2}}}, "market"},
        {"1.05 m off the ray", {{"market", {1.05f, 0, 2}}}, "market"},
        {"1.2 m off the ray", {{"market", {1.2f, 0, 2}}}, nullptr},
        {"aim point below the ray by its own height", {{"market", {0, -1.5f, 2}}}, nullptr},
        {"the nearer along the ray of two", {{"guild", {0, 0, -20}}, {"bulletin", {0.5f, 0, 0}}}, "bulletin"},
        {"a role that offers nothing", {{"villager", {0, 0, 2}}}, nullptr},
        {"a trader by its id", {{"merchant", {0, 0, 2}}}, "merchant"},
    };
    for (const row& r : rows) {
        // A new fixture for each row keeps the townsfolk of earlier rows out of the level.
        interface_fixture f;
        for (const auto& [role, at] : r.townsfolk)
            f.add_npc(role, role, at);
        const level::npc* n = pick_service_npc(f.current_level, nullptr, forward_ray());
        if (r.picked) {
            // Fatal, because the next line reads through n.
            ASSERT_NE(n, nullptr) << r.what;
            EXPECT_EQ(n->name, r.picked) << r.what;
        } else {
            EXPECT_EQ(n, nullptr) << r.what;
        }
    }
}

TEST(townsfolk_services, nearest_in_reach_is_measured_on_the_ground_and_only_a_strictly_nearer_one_replaces)
{
    interface_fixture f;
    EXPECT_EQ(nearest_service_npc(f.current_level, nullptr), nullptr) << "no hero, nobody";
    // From here "tall" and "tie" are both 3 m away on the ground, while "chatter" at 1 m would win
    // if its role counted.
    f.make_hero({0, 0, 0});
    f.add_npc("far", "market", {5, 0, 0}, 4);       // 1 m beyond its reach
    f.add_npc("tall", "bulletin", {3, 40, 0}, 4);   // the height does not count
    f.add_npc("tie", "respec", {0, 0, 3}, 4);       // as near as "tall": the earlier stays
    f.add_npc("chatter", "villager", {1, 0, 0}, 4); // offers nothing
    const level::npc* n = nearest_service_npc(f.current_level, f.hero.get());
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->name, "tall");

    // Clicked, the one beyond its reach answers with the log line; talking ignores it.
    interface_fixture g;
    g.make_hero({0, 0, 0});
    // He stands on the ray but 5 m from the hero with a reach of 4, so the pointer finds him and
    // the distance turns the click down.
    g.add_npc("Bram", "market", {0, 0, 5}, 4);
    zorl::ray down;
    down.origin = {0, 1, 10};
    down.direction = {0, 0, -1};
    EXPECT_EQ(click_service_npc(g.context, down), npc_service::none);
    ASSERT_FALSE(g.log.lines().empty());
    EXPECT_EQ(g.log.lines().back().text, "Come closer to Bram");
    EXPECT_EQ(talk_to_nearest_npc(g.context), npc_service::none);
    EXPECT_FALSE(g.marketplace.is_open());
}

TEST(townsfolk_services, each_role_opens_its_own_window)
{
    // The quest table is global, so it is emptied before and after. This test uses only EXPECT
    // checks, so the clearing at its end is reached even when one fails.
    quests().clear();
    quests().push_back({"wolves", "Wolves", "Hunt them.", "", false});
    // Made before the first service is opened, since the lines checked at the end are gathered
    // from here on.
    zorl::test::console_capture console;
    interface_fixture f;
    f.client.apply_body(test::entered_world_body(/*market=*/false));
    f.make_hero({0, 0, 0});

    EXPECT_EQ(open_npc_service(f.context, nullptr), npc_service::none);
    EXPECT_EQ(open_npc_service(f.context, &f.add_npc("Old Tam", "quest", {2, 0, 1}, 3, "nothing_known")),
              npc_service::none)
        << "a quest id that names no quest opens nothing";
    EXPECT_EQ(open_npc_service(f.context, &f.add_npc("Tam", "quest", {2, 5, 1}, 3, "wolves")), npc_service::quest);
    // The quest giver stands at height 5, but the spot kept for the window has a y of 0, so only
    // the place on the ground is remembered.
    EXPECT_EQ(f.quest_spot, glm::vec3(2, 0, 1));
    EXPECT_EQ(f.quest_reach, 3);
    EXPECT_EQ(open_npc_service(f.context, &f.add_npc("Vela", "appearance", {-1, 0, 2}, 5)), npc_service::appearance);
    // The appearance window has a spot of its own, apart from the quest's.
    EXPECT_EQ(f.appearance_spot, glm::vec3(-1, 0, 2));

    // The guild master opens the election tab only on election day with the prompt on.
    const level::npc* master = &f.add_npc("Orm", "guild", {0, 0, 1});
    EXPECT_EQ(open_npc_service(f.context, master), npc_service::guild) << "no leader state yet";
    // Each body replaces the leader state before it. A first value of 0 makes it election day and
    // 7200 does not, while prompt_off keeps the tab back even on the day itself.
    f.client.apply_body(test::warchiefs_body(0, 1800));
    EXPECT_EQ(open_npc_service(f.context, master), npc_service::guild_election);
    f.client.apply_body(test::warchiefs_body(0, 1800, /*prompt_off=*/true));
    EXPECT_EQ(open_npc_service(f.context, master), npc_service::guild);
    f.client.apply_body(test::warchiefs_body(7200, 9000));
    EXPECT_EQ(open_npc_service(f.context, master), npc_service::guild);

    // The level was entered with market false, so the role alone is not enough; the refusal goes
    // to the console and is checked below.
    EXPECT_EQ(open_npc_service(f.context, &f.add_npc("Pell", "market", {0, 0, 1})), npc_service::none);
    EXPECT_FALSE(f.marketplace.is_open()) << "no marketplace in this level";

    // Talking twice to the same trader closes its counter and the bag with it.
    const level::npc* trader = &f.add_npc("Hedda", "merchant", {0, 0, 1});
    EXPECT_EQ(open_npc_service(f.context, trader), npc_service::trader);
    EXPECT_TRUE(f.counter.is_open());
    EXPECT_TRUE(f.bag_window.is_open());
    // The result names the service the role stands for, not whether its window is now open, so the
    // closing call returns trader too.
    EXPECT_EQ(open_npc_service(f.context, trader), npc_service::trader);
    EXPECT_FALSE(f.counter.is_open());
    EXPECT_FALSE(f.bag_window.is_open());

    EXPECT_EQ(open_npc_service(f.context, &f.add_npc("Brann (the smith)", "upgrade", {0, 0, 1})), npc_service::altar);
    EXPECT_TRUE(f.altar.is_open());
    // The title drops the brackets from the name, while the console line below keeps the name as
    // it was given.
    EXPECT_EQ(f.altar.title(), "Brann the smith");
    EXPECT_EQ(open_npc_service(f.context, &f.add_npc("Sefa", "respec", {0, 0, 1})), npc_service::mentor);
    EXPECT_TRUE(f.skills.is_open());
    EXPECT_EQ(open_npc_service(f.context, &f.add_npc("Jon", "villager", {0, 0, 1})), npc_service::none);
    // Read once for all the lines; find accepts each one anywhere in the text, so their order is
    // not tested.
    const std::string out = console.text();
    EXPECT_NE(out.find("Pell,does not deal here"), std::string::npos) << out;
    EXPECT_NE(out.find("Brann (the smith),: three of a kind, and I will make it one"), std::string::npos) << out;
    EXPECT_NE(out.find("Sefa,: think again, and I will reset what you chose"), std::string::npos) << out;
    quests().clear();
}

TEST(townsfolk_services, a_market_level_toggles_the_marketplace)
{
    interface_fixture f;
    // With market true, the same name, role and place that were refused in the test above give a
    // service.
    f.client.apply_body(test::entered_world_body(/*market=*/true));
    f.make_hero();
    const level::npc* market = &f.add_npc("Pell", "market", {0, 0, 1});
    EXPECT_EQ(open_npc_service(f.context, market), npc_service::market);
    EXPECT_TRUE(f.marketplace.is_open());
    // The result is not looked at here; the closed window is the proof of the toggle.
    open_npc_service(f.context, market);
    EXPECT_FALSE(f.marketplace.is_open());
}

} // namespace
} // namespace vessarine
