/*
 * Turns an item definition, an upgrade level and an optional wearer into tooltip lines, and draws
 * them with ImGui. Building and drawing are separate: item_tooltip_lines makes the records,
 * item_tooltip_body paints them beside the icon, and show_item_tooltip wraps that in a tooltip for
 * the item under the pointer. draw_item_label puts swatch, selectable, painted name, tooltip and
 * suffix together, in an order that ImGui's "last item" rule dictates. The icon source and class
 * name live in function-local statics that the setters replace and later calls read.
 */
#include "game/items/item_tooltip.h"

#include "game/items/item_colours.h"
#include "game/items/item_defs.h"
#include "game/items/item_enums.h"
#include "game/world/stats.h"
#include "game/world/status_kind.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace vessarine {

namespace {

item_icon_source& icon_source()
{
    // Starts as an empty function, which tests false; item_tooltip_body then leaves the icon out.
    static item_icon_source source;
    return source;
}

std::string& class_name_setting()
{
    static std::string name;
    return name;
}

ImVec4 rgba(const glm::vec3& c, float alpha = 1.0f) { return ImVec4(c.r, c.g, c.b, alpha); }

void add_part(std::string& line, const std::string& part, const char* gap)
{
    // The gap goes in front of a part and is skipped for the first, so a line has no gap at either
    // end and stays empty when nothing was added.
    if (!line.empty())
        line += gap;
    line += part;
}

// Also the order in which attributes appear in the stats and needs lines.
constexpr attribute all_four[] = {attribute::health, attribute::strength, attribute::dexterity,
                                  attribute::intelligence};
constexpr attribute main_three[] = {attribute::strength, attribute::dexterity, attribute::intelligence};

// Says what the item's numbers mean in play: attack, health and how much lighter blows land. Parts
// that come to nothing are left out, and an empty result means no line.
std::string class_line(const item_def& item, std::uint8_t level, const attributes* wearer)
{
    const attributes grants = item.grants_at(level);
    std::string line;

    std::int32_t attack = 0;
    if (wearer) {
        attribute main = attribute::strength;
        // Finds the wearer's highest main attribute and counts the item's grant to that one as
        // attack. With strength 5, dexterity 8 and intelligence 8, dexterity wins, so an item that
        // grants intelligence alone shows no attack to this wearer.
        for (attribute a : main_three)
            if (wearer->get(a) > wearer->get(main))
                main = a; // strictly higher: ties keep the earlier
        attack = grants.get(main);
    } else {
        // With no wearer known, the largest of the three grants stands in; starting from 0 keeps
        // negative grants out.
        for (attribute a : main_three)
            attack = std::max(attack, grants.get(a));
    }
    if (attack > 0)
        add_part(line, "+" + std::to_string(attack) + " attack", "  ");

    const std::string& class_name = class_name_setting();
    // Subtracting the maximum health for empty attributes removes what the class has without the
    // item, leaving the part its grants add.
    const auto health =
        static_cast<std::int64_t>(max_health_of(grants, class_name) - max_health_of(attributes{}, class_name));
    if (health > 0)
        add_part(line, "+" + std::to_string(health) + " health", "  ");

    const std::int32_t defence = item.defence_at(level);
    if (defence > 0) {
        // A blow of 1 makes the reduced value the share that still lands. If 0.875 lands, 0.125 is
        // stopped and the line says 13%, rounded from 12.5.
        const float lighter = 1.0f - armour_reduce(1.0f, static_cast<float>(defence));
        const long percent = std::lround(lighter * 100.0f); // halves away from zero
        add_part(line, "blows land " + std::to_string(percent) + "% lighter", "   ");
    }
    return line;
}

// Health and mana are fractions shown as percentages, and the cast cuts decimals off: 0.25 reads
// as 25% and 0.125 as 12%. Seconds are cut the same way.
std::string drink_line(const item_drink& drink)
{
    std::string line;
    if (drink.health > 0)
        add_part(line, "+" + std::to_string(static_cast<std::int64_t>(drink.health * 100.0f)) + "% health", "  ");
    if (drink.mana > 0)
        add_part(line, "+" + std::to_string(static_cast<std::int64_t>(drink.mana * 100.0f)) + "% mana", "  ");
    if (drink.has_status && drink.seconds > 0)
        add_part(line,
                 std::to_string(static_cast<std::int64_t>(drink.seconds)) + "s of " + status_kind_name(drink.status),
                 "  ");
    return line;
}

void draw_line(const tooltip_line& line)
{
    // Each tint pushes exactly one colour to match the single pop below; a new tint without its
    // own push would unbalance ImGui's style stack.
    switch (line.tint) {
    case tooltip_tint::own:
        ImGui::PushStyleColor(ImGuiCol_Text, line.colour);
        break;
    case tooltip_tint::dimmed:
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        break;
    case tooltip_tint::text:
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_Text));
        break;
    }
    // The lines hold percent signs, as in "% lighter", which a formatting call would try to
    // interpret.
    ImGui::TextUnformatted(line.text.c_str(), line.text.c_str() + line.text.size());
    ImGui::PopStyleColor();
}

} // namespace

void set_item_icon_source(item_icon_source source) { icon_source() = std::move(source); }

void set_tooltip_class(const std::string& class_name) { class_name_setting() = class_name; }

const std::string& tooltip_class() { return class_name_setting(); }

// The order of the add calls is the order on screen. The name and kind_value lines are added for
// every item, and item_tooltip_body relies on the second to end the block beside the icon; the
// other lines depend on the item.
std::vector<tooltip_line> item_tooltip_lines(const item_def& item, std::uint8_t level, const attributes* wearer,
                                             bool bound)
{
    std::vector<tooltip_line> lines;
    const auto add = [&](tooltip_line_kind kind, std::string text, tooltip_tint tint, ImVec4 colour) {
        lines.push_back(tooltip_line{kind, std::move(text), tint, colour});
    };

    add(tooltip_line_kind::name, item_display_name(bag_slot{item.id, 1, level, 0}), tooltip_tint::own,
        item_colour(item.id, level));
    if (item.element != element::none) {
        std::string name = element_name(item.element);
        // Raises the first letter by plain ASCII arithmetic, so "ice" becomes "Ice" whatever the
        // locale.
        if (!name.empty() && name[0] >= 'a' && name[0] <= 'z')
            name[0] = static_cast<char>(name[0] - 'a' + 'A');
        add(tooltip_line_kind::element, name, tooltip_tint::own, rgba(element_colour(item.element)));
    }
    if (bound || item.bound)
        add(tooltip_line_kind::bound, "Bound -- yours, and nobody will buy it", tooltip_tint::own,
            ImVec4(0.85f, 0.70f, 0.45f, 1.0f));
    char value[160];
    // The cast to long long matches %lld on platforms where std::int64_t is another type.
    std::snprintf(value, sizeof value, "%s %s -- %lld coins", rarity_name(item.rarity), item_kind_name(item.kind),
                  static_cast<long long>(item.value_at(level)));
    // The empty colour is not used, because this tint takes the style's text colour when drawn;
    // the dimmed lines below do likewise.
    add(tooltip_line_kind::kind_value, value, tooltip_tint::text, ImVec4());

    const attributes grants = item.grants_at(level);
    std::string stats;
    for (attribute a : all_four)
        if (const std::int32_t g = grants.get(a); g != 0)
            add_part(stats, "+" + std::to_string(g) + " " + attribute_name(a), "  ");
    const std::int32_t defence = item.defence_at(level);
    if (defence > 0)
        add_part(stats, "+" + std::to_string(defence) + " defence", "  ");
    if (!stats.empty())
        add(tooltip_line_kind::stats, stats, tooltip_tint::own, ImVec4(0.45f, 0.85f, 0.50f, 1.0f));

    if (std::string line = class_line(item, level, wearer); !line.empty())
        add(tooltip_line_kind::class_line, line, tooltip_tint::own, ImVec4(0.92f, 0.86f, 0.62f, 1.0f));

    if (item.is_two_handed()) {
        add(tooltip_line_kind::hands, "two-handed", tooltip_tint::dimmed, ImVec4());
    } else if (item.is_one_handed_weapon()) {
        add(tooltip_line_kind::hands,
            item.kind == item_kind::dagger ? "one-handed -- in the off hand, half of it counts"
                                           : "one-handed -- beside a shield, or a second for half",
            tooltip_tint::dimmed, ImVec4());
    }

    // Restricted to kinds worn in the weapon slot: a fire shield gets the element line above but
    // no damage line.
    if (item.element != element::none && worn_slot_of_kind(item.kind) == worn_slot::weapon) {
        char text[160];
        std::snprintf(text, sizeof text, "+%d%% %s damage, except to spells of another element", 25,
                      element_name(item.element));
        add(tooltip_line_kind::element_damage, text, tooltip_tint::own, ImVec4(0.95f, 0.75f, 0.35f, 1.0f));
    }

    if (std::string line = drink_line(item.drink); !line.empty())
        add(tooltip_line_kind::drink, line, tooltip_tint::own, ImVec4(0.55f, 0.80f, 0.95f, 1.0f));

    if (!item.requires_.none()) {
        std::string needs;
        for (attribute a : all_four)
            if (const std::int32_t r = item.requires_.get(a); r != 0)
                add_part(needs, std::to_string(r) + " " + attribute_name(a), "  ");
        // Without a wearer the requirement counts as met and stays grey; red appears when a known
        // wearer falls short.
        const bool met = !wearer || wearer->meets(item.requires_);
        add(tooltip_line_kind::needs, "needs " + needs, tooltip_tint::own,
            met ? ImVec4(0.6f, 0.6f, 0.6f, 1.0f) : ImVec4(0.90f, 0.35f, 0.30f, 1.0f));
    }
    return lines;
}

void item_tooltip_body(const item_def& item, std::uint8_t level, const attributes* wearer, bool bound)
{
    // True while an ImGui group is open, so that EndGroup is called exactly once for a BeginGroup
    // and not at all without an icon.
    bool group = false;
    if (const item_icon_source& source = icon_source(); source) {
        if (const std::uint32_t texture = source(item.id); texture != 0) {
            const glm::vec3 border = rarity_colour(item.rarity);
            // The texture name is widened to pointer size before it is reinterpreted as
            // ImTextureID.
            ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture)), ImVec2(56, 56),
                         ImVec2(0, 0), ImVec2(1, 1), ImVec4(1, 1, 1, 1), rgba(border, 0.9f));
            ImGui::SameLine();
            // The group makes the first lines stack to the right of the icon; without it the
            // second line would return to the left edge, below the image.
            ImGui::BeginGroup();
            group = true;
        }
    }
    for (const tooltip_line& line : item_tooltip_lines(item, level, wearer, bound)) {
        draw_line(line);
        // Closing the group here lets the stats and everything after them use the full width under
        // the icon.
        if (line.kind == tooltip_line_kind::kind_value && group) {
            ImGui::EndGroup();
            group = false;
        }
    }
    if (group)
        ImGui::EndGroup();
}

// ImGui's hover test concerns the last submitted item, so call this right after the item it
// describes and before submitting another.
void show_item_tooltip(const std::string& item_id, std::uint8_t level, const attributes* wearer, bool bound)
{
    // Disabled items keep their tooltip: a trader's row the coins do not reach is one.
    if (!ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        return;
    ImGui::BeginTooltip();
    if (const item_def* def = find_item_def(item_id)) {
        item_tooltip_body(*def, level, wearer, bound);
    } else {
        ImGui::TextUnformatted(item_id.c_str(), item_id.c_str() + item_id.size());
        ImGui::TextDisabled("%s", "nothing here knows what this is");
    }
    ImGui::EndTooltip();
}

void draw_rarity_swatch(const std::string& item_id)
{
    const float h = ImGui::GetTextLineHeight();
    // Read before Dummy, which reserves the square in the layout and moves the cursor past it.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(h, h));
    ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + h, at.y + h), pack_colour(item_colour(item_id, 0)),
                                              2.0f);
}

bool draw_item_label(const std::string& item_id, std::uint8_t level, bool selected, const std::string& suffix,
                     const attributes* wearer)
{
    // An id without a definition serves as its own label, so unknown items still get a row.
    const std::string label = find_item_def(item_id) ? item_display_name(bag_slot{item_id, 1, level, 0}) : item_id;
    // Every row's selectable is called "##item", and the pushed item id is what tells rows apart.
    // A caller that lists the same item twice in one window needs an ID scope of its own around
    // each.
    ImGui::PushID(item_id.c_str(), item_id.c_str() + item_id.size());
    draw_rarity_swatch(item_id);
    ImGui::SameLine();
    // The name comes from a data file or a chat line: it is painted, never handed to
    // ImGui as a label, where "##" would cut it and "%" would be read.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImU32 colour = pack_colour(item_colour(item_id, level));
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    const bool clicked = ImGui::Selectable("##item", selected, 0, ImVec2(0, 0));
    ImGui::PopStyleColor();
    // Where a labelled selectable puts its text: its item rectangle also holds half the
    // item spacing above and below.
    ImGui::GetWindowDrawList()->AddText(at, colour, label.c_str(), label.c_str() + label.size());
    // Must come before the suffix: once the suffix is drawn it is the last item, and hovering the
    // name would no longer open the tooltip.
    show_item_tooltip(item_id, level, wearer, false);
    if (!suffix.empty()) {
        // The unlabelled selectable lays out no width of its own: the suffix goes after
        // the painted name, on its line, where it would follow a label, not on top of it.
        ImGui::SameLine();
        // Measures the whole label, including anything after "##", to match the text as painted.
        const float name_width = ImGui::CalcTextSize(label.c_str(), label.c_str() + label.size()).x;
        ImGui::SetCursorScreenPos(ImVec2(at.x + name_width + ImGui::GetStyle().ItemSpacing.x, at.y));
        ImGui::TextDisabled("%s", suffix.c_str());
    }
    ImGui::PopID();
    return clicked;
}

} // namespace vessarine
