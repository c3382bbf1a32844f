// Drinking: the request and its refusals, and the log line that shows the server's
// answer. The server is stood in for by the recorded sends.
#include "game/items/drinks.h"

#include "game/items/item_defs.h"
#include "game/world/unit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vessarine::item_def;

// A minimal unit for the context to drink with. It stays at the origin and starts at 100 health,
// the figure the rows below expect to find unchanged.
class standing : public vessarine::unit {
public:
    standing() : unit("hero", vessarine::faction::humans, 100) {}
    glm::vec3 position() const override { return glm::vec3(0.0f); }
};

item_def drink(const char* id, const char* name, float health, float mana)
{
    item_def d;
    d.id = id;
    d.name = name;
    d.kind = vessarine::item_kind::consumable;
    d.stack_max = 10;
    // Both figures are fractions of the drinker's maximum, not points: 0.25 mana on a maximum of
    // 200 restores 50.
    d.drink.health = health;
    d.drink.mana = mana;
    return d;
}

struct item_rules_drinks : testing::Test {
    void SetUp() override
    {
        // The definitions are one shared table handed out by reference, so it is emptied before
        // filling, and TearDown empties it again to keep these items out of other tests.
        auto& table = vessarine::item_defs();
        table.clear();
        table.push_back(drink("potion_health", "Health potion", 0.5f, 0));
        table.push_back(drink("potion_mana", "Mana potion", 0, 0.25f));
        table.push_back(drink("potion_both", "Tonic", 0.3f, 0.2f));
        auto swift = drink("potion_swiftness", "Swiftness draught", 0, 0);
        // With health and mana both 0, the status alone makes this a drink. Without it the entry
        // would be like the stone below and be refused in silence.
        swift.drink.has_status = true;
        swift.drink.status = vessarine::status_kind::might;
        swift.drink.seconds = 30;
        table.push_back(swift);
        table.push_back(drink("stone", "Stone", 0, 0)); // not a drink
        // With a maximum of 200 and 50 to start, the mana potion adds 50 and the tonic 0.2 x 200 =
        // 40, and neither reaches the maximum.
        hero.set_max_mana(200);
        hero.set_mana(50);
        // The context holds plain pointers to members of the fixture, so a test can set the
        // cooldown or read the bag directly and drink_from_bag sees the same values.
        context.hero_bag = &hero_bag;
        context.player = &hero;
        context.drink_cooldown = &cooldown;
        context.send_drink = [this](const std::string& id) { sent.push_back(id); };
        context.log = [this](const std::string& text, const glm::vec4& colour) {
            lines.push_back(text);
            colours.push_back(colour);
        };
        // Two of each go in at level 0, the level that drinking looks for.
        for (const char* id : {"potion_health", "potion_mana", "potion_both", "potion_swiftness", "stone"})
            hero_bag.add(id, 2);
    }
    void TearDown() override { vessarine::item_defs().clear(); }

    vessarine::bag hero_bag;
    standing hero;
    float cooldown = 0;
    std::vector<std::string> sent, lines;
    std::vector<glm::vec4> colours;
    vessarine::drink_context context;
};

TEST_F(item_rules_drinks, the_log_line_shows_the_answer)
{
    struct row {
        const char* id;
        float health; // as the server reports it
        const char* line;
        float mana_after;
    };
    const row rows[] = {
        {"potion_health", 100, "+100 hp (Health potion)", 50},
        {"potion_health", 99.5f, "+100 hp (Health potion)", 50}, // halves away from zero
        {"potion_both", 30, "+30 hp, +40 mana (Tonic)", 90},
        {"potion_mana", 0, "+50 mana (Mana potion)", 100}, // health 0: the mana still counts
        {"potion_swiftness", 0, "Swiftness draught", 50},
    };
    for (const row& r : rows) {
        // The rows share one hero and apply_drink really adds the mana, so without this reset the
        // tonic's 40 would carry over into the next row.
        hero.set_mana(50);
        lines.clear();
        vessarine::apply_drink(context, *vessarine::find_item_def(r.id), false, r.health);
        ASSERT_EQ(lines.size(), 1u) << r.id;
        EXPECT_EQ(lines[0], r.line);
        // The colours are not cleared between rows as the lines are, so the newest one is
        // compared.
        EXPECT_EQ(colours.back(), vessarine::drink_line_colour);
        EXPECT_FLOAT_EQ(hero.mana(), r.mana_after) << r.id;
        EXPECT_FLOAT_EQ(hero.health(), 100) << "health stays the server's";
    }
    // Mana is never restored past the maximum, and the line shows what was added.
    hero.set_mana(190);
    lines.clear();
    // A quarter of 200 would be 50, but only 10 fit between 190 and 200, and the line reports
    // those 10.
    vessarine::apply_drink(context, *vessarine::find_item_def("potion_mana"), false, 0);
    EXPECT_EQ(lines.at(0), "+10 mana (Mana potion)");
}

TEST_F(item_rules_drinks, a_request_is_sent_once_a_second)
{
    vessarine::drink_from_bag(context, "potion_health");
    EXPECT_EQ(sent, std::vector<std::string>{"potion_health"});
    EXPECT_FLOAT_EQ(cooldown, 1.0f);
    EXPECT_EQ(hero_bag.count_of("potion_health", 0), 2) << "the server's inventory changes the bag";
    // No clock runs here, so the test writes the time left itself. Even a hundredth of a second
    // still blocks the request, for another potion too, since the cooldown is shared by all
    // drinks.
    cooldown = 0.01f;
    vessarine::drink_from_bag(context, "potion_mana");
    EXPECT_EQ(sent.size(), 1u) << "under a second later: nothing";
    EXPECT_TRUE(lines.empty()) << "and no message";
    cooldown = 0;
    vessarine::drink_from_bag(context, "potion_mana");
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(item_rules_drinks, refusals)
{
    vessarine::bag upgraded;
    upgraded.add("potion_health", 3, 1); // carried only at level 1
    context.hero_bag = &upgraded;
    // The bag does hold three of this potion, but those at level 1 do not count, so the answer is
    // "none left".
    vessarine::drink_from_bag(context, "potion_health");
    context.hero_bag = &hero_bag;
    vessarine::drink_from_bag(context, "unknown_potion"); // no definition: silence
    vessarine::drink_from_bag(context, "stone");          // not a drink: silence

    vessarine::status_effect blessing;
    blessing.kind = vessarine::status_kind::might;
    // The running effect has the same id and kind as the one the draught would give, with 20
    // seconds left, so drinking is refused rather than renewing it.
    blessing.id = "potion_swiftness";
    blessing.seconds_left = 20;
    hero.effects().add(blessing);
    vessarine::drink_from_bag(context, "potion_swiftness");

    // Exactly two lines for four attempts, in the order they were made: the unknown potion and the
    // stone add nothing between them.
    EXPECT_EQ(lines, (std::vector<std::string>{"none left", "you already have that -- take it off first"}));
    for (const glm::vec4& c : colours)
        EXPECT_EQ(c, vessarine::drink_refusal_colour);
    EXPECT_TRUE(sent.empty());
    // A refusal must not start the cooldown. If the first one did, the later attempts would be
    // dropped without a message and the second line would be missing.
    EXPECT_FLOAT_EQ(cooldown, 0.0f);
}

} // namespace
