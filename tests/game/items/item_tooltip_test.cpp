// The item tooltip's lines and colours, the item colours and names, and the item
// label drawn through the interface harness.
#include "game/items/item_colours.h"
#include "game/items/item_defs.h"
#include "game/items/item_tooltip.h"
#include "game/world/stats.h"

#include "tests/support/imgui_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vessarine;

// Fields not set here keep their defaults, among them a value of 10, which shows up as 10 coins in
// the label test.
item_def make(const std::string& id, const std::string& name, item_kind kind, rarity r)
{
    item_def d;
    d.id = id;
    d.name = name;
    d.kind = kind;
    d.rarity = r;
    return d;
}

// The four numbers go by position: health, strength, dexterity, intelligence.
attributes attrs(int health, int strength, int dexterity, int intelligence)
{
    attributes a;
    a.set(attribute::health, health);
    a.set(attribute::strength, strength);
    a.set(attribute::dexterity, dexterity);
    a.set(attribute::intelligence, intelligence);
    return a;
}

// The tooltip reads two pieces of global state, the item table and the class it is shown for. Both
// are set before each test and reset after it. The warrior class matters wherever granted
// attributes are turned into health.
struct ui_foundation_tooltip_lines : ::testing::Test {
    void SetUp() override
    {
        item_defs().clear();
        set_tooltip_class("warrior");
    }
    void TearDown() override
    {
        item_defs().clear();
        set_tooltip_class("");
    }
    // The reference points into the global vector, so a further add can leave it dangling. Tests
    // that add several items look them up by id instead.
    const item_def& add(item_def d)
    {
        item_defs().push_back(std::move(d));
        return item_defs().back();
    }
};

// Comparing the whole list of kinds checks the order of the lines and also that no unexpected line
// is present.
std::vector<tooltip_line_kind> kinds(const std::vector<tooltip_line>& lines)
{
    std::vector<tooltip_line_kind> out;
    for (const tooltip_line& l : lines)
        out.push_back(l.kind);
    return out;
}

// The result points into the vector passed in, so that vector must be kept in a variable for as
// long as the line is read.
const tooltip_line* find(const std::vector<tooltip_line>& lines, tooltip_line_kind kind)
{
    for (const tooltip_line& l : lines)
        if (l.kind == kind)
            return &l;
    return nullptr;
}

void expect_colour(const ImVec4& c, float r, float g, float b)
{
    EXPECT_FLOAT_EQ(c.x, r);
    EXPECT_FLOAT_EQ(c.y, g);
    EXPECT_FLOAT_EQ(c.z, b);
    EXPECT_FLOAT_EQ(c.w, 1.0f);
}

using k = tooltip_line_kind;

TEST_F(ui_foundation_tooltip_lines, a_common_drink_shows_name_kind_value_and_drink_only)
{
    item_def drink = make("potion_health", "Health Draught", item_kind::consumable, rarity::common);
    drink.value = 5;
    drink.drink.health = 0.4f;
    drink.drink.mana = 0.2f;
    const item_def& d = add(drink);
    const auto lines = item_tooltip_lines(d, 0, nullptr, false);
    // Level 0, no wearer and no grants: the lines for hands, stats, class and needs are left out
    // altogether, not shown empty.
    EXPECT_EQ(kinds(lines), (std::vector<k>{k::name, k::kind_value, k::drink}));
    EXPECT_EQ(lines[0].text, "Health Draught");
    expect_colour(lines[0].colour, 0.92f, 0.92f, 0.90f);
    EXPECT_EQ(lines[1].text, "common consumable -- 5 coins");
    // Some lines are checked by a tint and others by a fixed colour. This one uses the ordinary
    // text tint.
    EXPECT_EQ(lines[1].tint, tooltip_tint::text);
    // The shares are shown as whole percentages, 0.4 as 40%, with two spaces between the parts.
    EXPECT_EQ(lines[2].text, "+40% health  +20% mana");
    expect_colour(lines[2].colour, 0.55f, 0.80f, 0.95f);
}

TEST_F(ui_foundation_tooltip_lines, a_rare_ice_sword_at_level_two)
{
    item_def sword = make("frost_edge", "Frost Edge", item_kind::sword, rarity::rare);
    sword.element = element::ice;
    sword.value = 10;
    const auto lines = item_tooltip_lines(add(sword), 2, nullptr, false);
    EXPECT_EQ(kinds(lines), (std::vector<k>{k::name, k::element, k::kind_value, k::hands, k::element_damage}));
    EXPECT_EQ(lines[0].text, "Frost Edge +2");
    expect_colour(lines[0].colour, 0.35f, 0.62f, 1.0f);
    EXPECT_EQ(lines[1].text, "Ice");
    expect_colour(lines[1].colour, 0.35f, 0.70f, 1.0f);
    // The price shown is the one at the item's level: 10 tripled twice is 90.
    EXPECT_EQ(lines[2].text, "rare sword -- 90 coins");
    EXPECT_EQ(lines[3].text, "one-handed -- beside a shield, or a second for half");
    EXPECT_EQ(lines[3].tint, tooltip_tint::dimmed);
    EXPECT_EQ(lines[4].text, "+25% ice damage, except to spells of another element");
}

// The bow is two-handed by its kind and the hammer by its flag. A staff gets no such line although
// it is a weapon, and the dagger has wording of its own for the off hand.
TEST_F(ui_foundation_tooltip_lines, hands_by_kind)
{
    struct hand_case {
        item_kind kind;
        bool two_handed_flag;
        const char* text; // null: no hands line
    } cases[] = {
        {item_kind::dagger, false, "one-handed -- in the off hand, half of it counts"},
        {item_kind::axe, false, "one-handed -- beside a shield, or a second for half"},
        {item_kind::hammer, true, "two-handed"},
        {item_kind::bow, false, "two-handed"},
        {item_kind::staff, false, nullptr},
        {item_kind::armor, false, nullptr},
    };
    for (const hand_case& c : cases) {
        item_def d = make("thing", "Thing", c.kind, rarity::common);
        d.two_handed = c.two_handed_flag;
        const auto lines = item_tooltip_lines(d, 0, nullptr, false);
        const tooltip_line* hands = find(lines, k::hands);
        if (c.text) {
            ASSERT_NE(hands, nullptr) << item_kind_name(c.kind);
            EXPECT_EQ(hands->text, c.text);
        } else {
            EXPECT_EQ(hands, nullptr) << item_kind_name(c.kind);
        }
    }
}

TEST_F(ui_foundation_tooltip_lines, defence_counts_as_lighter_blows_rounded_half_away)
{
    struct defence_case {
        int defence;
        const char* stats;
        const char* class_line;
    } cases[] = {
        {10, "+10 defence", "blows land 8% lighter"},
        {50, "+50 defence", "blows land 31% lighter"},
        {110, "+110 defence", "blows land 50% lighter"},
        {0, nullptr, nullptr},
    };
    for (const defence_case& c : cases) {
        item_def d = make("mail", "Mail", item_kind::armor, rarity::common);
        d.defence = c.defence;
        const auto lines = item_tooltip_lines(d, 0, nullptr, false);
        const tooltip_line* stats = find(lines, k::stats);
        const tooltip_line* cls = find(lines, k::class_line);
        // Without defence or grants neither line exists, so the row ends here, before the pointers
        // are read.
        if (!c.stats) {
            EXPECT_EQ(stats, nullptr);
            EXPECT_EQ(cls, nullptr);
            continue;
        }
        ASSERT_NE(stats, nullptr);
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(stats->text, c.stats);
        EXPECT_EQ(cls->text, c.class_line);
        expect_colour(cls->colour, 0.92f, 0.86f, 0.62f);
    }
}

TEST_F(ui_foundation_tooltip_lines, attack_follows_the_wearers_main_stat_and_health_the_class)
{
    item_def d = make("plate", "Plate", item_kind::armor, rarity::epic);
    d.grants = attrs(3, 4, 6, 0);
    d.defence = 10;
    // Health is worked out as the difference that the grants make to a warrior's maximum, so the
    // test follows the game's own formula. The class has to match the one set in SetUp.
    const int health = static_cast<int>(max_health_of(d.grants, "warrior") - max_health_of(attributes{}, "warrior"));
    ASSERT_GT(health, 0);
    const std::string health_part = "+" + std::to_string(health) + " health";

    // has_wearer is kept apart from the attributes because a null wearer and a wearer with all
    // zeros are different cases.
    struct wearer_case {
        const char* what;
        bool has_wearer;
        attributes wearer;
        const char* attack;
    } cases[] = {
        {"strength and dexterity tie: the earlier", true, attrs(0, 10, 10, 5), "+4 attack"},
        {"dexterity highest", true, attrs(0, 5, 12, 5), "+6 attack"},
        {"intelligence highest, no grant there", true, attrs(0, 1, 1, 9), nullptr},
        {"no wearer: the largest grant", false, attributes{}, "+6 attack"},
    };
    for (const wearer_case& c : cases) {
        const auto lines = item_tooltip_lines(d, 0, c.has_wearer ? &c.wearer : nullptr, false);
        const tooltip_line* cls = find(lines, k::class_line);
        ASSERT_NE(cls, nullptr) << c.what;
        const std::string expected =
            (c.attack ? std::string(c.attack) + "  " : std::string()) + health_part + "   blows land 8% lighter";
        EXPECT_EQ(cls->text, expected) << c.what;
    }
    const auto lines = item_tooltip_lines(d, 0, nullptr, false);
    // This line lists the raw grants whoever wears the item, and the intelligence grant of 0 is
    // left out.
    EXPECT_EQ(find(lines, k::stats)->text, "+3 health  +4 strength  +6 dexterity  +10 defence");
}

TEST_F(ui_foundation_tooltip_lines, requirements_grey_when_met_or_unknown_red_when_short)
{
    item_def d = make("staff_oak", "Oak Staff", item_kind::staff, rarity::common);
    d.requires_ = attrs(0, 0, 3, 12);
    // strong has exactly the 12 intelligence needed, so equality is enough. weak is short by one
    // in a single attribute, and that turns the whole line red.
    const attributes strong = attrs(0, 0, 5, 12), weak = attrs(0, 0, 5, 11);
    // The cast gives the null a pointer type, since the list's element type cannot be deduced from
    // nullptr mixed with addresses.
    for (const attributes* wearer : {static_cast<const attributes*>(nullptr), &strong, &weak}) {
        const auto lines = item_tooltip_lines(d, 0, wearer, false);
        const tooltip_line* needs = find(lines, k::needs);
        ASSERT_NE(needs, nullptr);
        EXPECT_EQ(needs->text, "needs 3 dexterity  12 intelligence");
        if (wearer == &weak)
            expect_colour(needs->colour, 0.90f, 0.35f, 0.30f);
        else
            expect_colour(needs->colour, 0.6f, 0.6f, 0.6f);
    }
}

TEST_F(ui_foundation_tooltip_lines, bound_by_the_slot_or_the_definition)
{
    item_def free_item = make("ring_a", "Ring", item_kind::ring, rarity::common);
    item_def bound_item = free_item;
    bound_item.bound = true;
    EXPECT_EQ(find(item_tooltip_lines(free_item, 0, nullptr, false), k::bound), nullptr); // null: no dangling read
    // Each pair sets just one of the two sources, the slot or the definition, so either one must
    // be enough.
    for (const auto& [def, slot_bound] : {std::pair{free_item, true}, std::pair{bound_item, false}}) {
        const auto lines = item_tooltip_lines(def, 0, nullptr, slot_bound);
        const tooltip_line* bound = find(lines, k::bound);
        ASSERT_NE(bound, nullptr);
        EXPECT_EQ(bound->text, "Bound -- yours, and nobody will buy it");
    }
}

TEST_F(ui_foundation_tooltip_lines, a_drink_with_a_status)
{
    item_def d = make("elixir", "Elixir", item_kind::consumable, rarity::rare);
    d.drink.has_status = true;
    d.drink.seconds = 30.9f;
    const auto lines = item_tooltip_lines(d, 0, nullptr, false);
    const tooltip_line* line = find(lines, k::drink);
    ASSERT_NE(line, nullptr);
    // The seconds are cut and not rounded, so 30.9 shows as 30. Health and mana are 0 and leave no
    // parts in front.
    EXPECT_EQ(line->text, "30s of " + std::string(status_kind_name(d.drink.status)));
}

TEST_F(ui_foundation_tooltip_lines, colours_names_and_sheen)
{
    add(make("sword_golden", "Golden Sword", item_kind::sword, rarity::legendary));
    item_def fire = make("ember_axe", "Ember Axe", item_kind::axe, rarity::epic);
    fire.element = element::fire;
    add(fire);

    expect_colour(item_colour("sword_golden", 0), 1.0f, 0.62f, 0.18f);
    // An id with no definition gets the colour of a common item, whatever its level.
    expect_colour(item_colour("nobody_has_this", 2), 0.92f, 0.92f, 0.90f);
    // The third value of the slot is the level, shown as +3. Below, an unknown id stands in as its
    // own name.
    EXPECT_EQ(item_display_name(bag_slot{"sword_golden", 1, 3, 0}), "Golden Sword +3");
    EXPECT_EQ(item_display_name(bag_slot{"nobody_has_this", 1, 0, 0}), "nobody_has_this");
    EXPECT_EQ(item_glow_colour("ember_axe", 0), rarity_colour(rarity::epic)); // no glow at level 0
    EXPECT_EQ(item_glow_colour("ember_axe", 2), element_colour(element::fire));
    // An item with no element gets a pale white here instead of failing.
    EXPECT_EQ(item_element_colour("sword_golden"), glm::vec3(0.92f, 0.95f, 1.0f));
    EXPECT_EQ(rarity_colour(static_cast<rarity>(9)), glm::vec3(1.0f));
    EXPECT_EQ(element_colour(static_cast<element>(9)), glm::vec3(1.0f));
    // The strength stops growing at level 3, so level 4 and even 255 give the same 1.35.
    const float sheen[] = {0.0f, 0.45f, 0.95f, 1.35f, 1.35f};
    for (std::uint8_t level = 0; level < 5; ++level)
        EXPECT_FLOAT_EQ(item_sheen_strength(level), sheen[level]);
    EXPECT_FLOAT_EQ(item_sheen_strength(255), 1.35f);
}

TEST_F(ui_foundation_tooltip_lines, the_label_shows_names_as_typed_and_the_tooltip_on_hover)
{
    // The name holds printf directives and the ## with which ImGui hides the rest of a label. Used
    // as a format or as a label it would come out changed.
    item_def odd = make("odd", "%s%n##x 100%", item_kind::misc, rarity::rare);
    add(odd);
    zorl::test::imgui_frame ui;
    bool clicked = false;
    const auto draw = [&] {
        // Fixed positions let the mouse coordinates below hit a chosen label: y 25 lies on the
        // first and y 65 on the second.
        ImGui::SetCursorScreenPos(ImVec2(20, 20));
        clicked |= draw_item_label("odd", 0, false, "x3 %d", nullptr);
        ImGui::SetCursorScreenPos(ImVec2(20, 60));
        draw_item_label("%n##unknown", 1, false, "", nullptr);
    };
    ui.mouse(ImVec2(-100, -100), false);
    // Each mouse position is drawn twice and only the second result is kept, because ImGui works
    // out the hovered window from the layout of the frame before.
    ui.text_of(draw);
    const std::string idle = ui.text_of(draw);
    // The collected text has no blanks, so "x 100%" is searched for as "x100%".
    EXPECT_NE(idle.find("%s%n##x100%x3%d"), std::string::npos) << idle; // the suffix through "%s"
    EXPECT_EQ(idle.find("nothingherek"), std::string::npos);

    // Hovering the unknown id's label: the short tooltip, the id shown as typed.
    ui.mouse(ImVec2(60, 65), false);
    ui.text_of(draw);
    const std::string unknown = ui.text_of(draw);
    // The id appears twice, once as the label and once in the tooltip. The label was drawn at
    // level 1, yet an unknown id gets no +1.
    EXPECT_NE(unknown.find("%n##unknown%n##unknownnothingherekn"), std::string::npos) << unknown;

    // Hovering the known one: its body, the name as typed.
    ui.mouse(ImVec2(60, 25), false);
    ui.text_of(draw);
    const std::string known = ui.text_of(draw);
    EXPECT_NE(known.find("%n##unknown%s%n##x100%raremisc--10coins"), std::string::npos) << known;
    // Hovering alone must not count as a click. The flag gathers the result of all frames so far.
    EXPECT_FALSE(clicked);
    // The press and the release go to separate frames, and the flag is checked after both.
    ui.mouse(ImVec2(60, 25), true);
    ui.text_of(draw);
    ui.mouse(ImVec2(60, 25), false);
    ui.text_of(draw);
    EXPECT_TRUE(clicked);
}

} // namespace
