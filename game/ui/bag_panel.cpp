/*
 * Draws the bag window, with worn places and stats above a grid six cells wide, and carries out
 * what the player does there. Grid cells only note a click or a drop, and draw acts on them once
 * the whole grid is drawn; worn cells act at once. A dragged item travels as a small payload of
 * slot index and item id, which the readers check for type, size and a terminated id. Releasing it
 * outside every window starts a confirmation that lasts over several frames, even with the bag
 * closed. draw answers whether the bag was changed.
 */
#include "game/ui/bag_panel.h"

#include "game/items/drinks.h"
#include "game/items/item_colours.h"
#include "game/items/item_defs.h"
#include "game/items/item_rules.h"
#include "game/items/item_tooltip.h"
#include "game/main/ui/imgui_handles.h"
#include "game/main/ui/ui_widgets.h"
#include "game/main/ui/ui_window.h"
#include "game/ui/hud_layout.h"
#include "game/ui/icon_cache.h"

#include <algorithm>
#include <cstring>

namespace vessarine {

namespace {

constexpr float worn_cell = 58; // pixels
const ImVec4 message_colour{0.95f, 0.8f, 0.4f, 1.0f};
const ImVec4 gear_bonus_colour{0.45f, 0.85f, 0.5f, 1.0f};
const ImVec4 gone_colour{0.9f, 0.45f, 0.35f, 1.0f};

// Channels are clamped before scaling, so a colour brighter than 1 becomes 255 and cannot spill
// into the neighbouring bytes of the packed value.
ImU32 byte_colour(const glm::vec3& c, int alpha)
{
    const auto channel = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    return IM_COL32(channel(c.r), channel(c.g), channel(c.b), std::clamp(alpha, 0, 255));
}

const char* worn_label(worn_slot which)
{
    switch (which) {
    case worn_slot::weapon:
        return "weapon";
    case worn_slot::offhand:
        return "off hand";
    case worn_slot::armor:
        return "armour";
    case worn_slot::necklace:
        return "necklace";
    case worn_slot::ring_left:
    case worn_slot::ring_right:
        return "ring";
    default:
        return "";
    }
}

} // namespace

// Bytes 0 to 7 hold the index in native byte order and the id starts at byte 8. At most 63 bytes
// of the id are copied over the zeroed buffer, so the last byte stays NUL, as the reader demands;
// an id of 80 bytes would arrive cut to 63.
void write_bag_slot_payload(std::uint64_t index, const std::string& item_id, unsigned char out[72])
{
    std::memset(out, 0, bag_slot_payload_size);
    std::memcpy(out, &index, sizeof index);
    std::memcpy(out + 8, item_id.data(), std::min<std::size_t>(item_id.size(), 63));
}

// The size must match exactly before a byte is read, and the search for the NUL stops at the
// payload's end. The index is copied out with memcpy because the bytes need not be aligned for a
// 64-bit read.
std::optional<bag_slot_payload> read_bag_slot_payload(const void* data, std::size_t size)
{
    if (data == nullptr || size != bag_slot_payload_size)
        return std::nullopt;
    const auto* bytes = static_cast<const unsigned char*>(data);
    const char* id = reinterpret_cast<const char*>(bytes + 8);
    const std::size_t length = strnlen(id, 64);
    if (length == 64)
        return std::nullopt; // no NUL inside the payload
    bag_slot_payload out;
    std::memcpy(&out.index, bytes, sizeof out.index);
    out.item_id.assign(id, length);
    return out;
}

// Null is the ordinary case: ImGui gives it when nothing is dragged or dropped, so callers pass
// its answer straight in. The type test matters for GetDragDropPayload, which returns a drag of
// any kind.
std::optional<bag_slot_payload> read_bag_slot_payload(const ImGuiPayload* payload)
{
    if (payload == nullptr || !payload->IsDataType(bag_slot_payload_type) || payload->DataSize < 0)
        return std::nullopt;
    return read_bag_slot_payload(payload->Data, static_cast<std::size_t>(payload->DataSize));
}

// Paints over a cell that is already laid out and adds no widget of its own, so the button beneath
// remains ImGui's last item.
void draw_item_cell_face(const bag_slot& slot, ImVec2 min, ImVec2 max, icon_cache& icons, bool with_count)
{
    ImDrawList* list = ImGui::GetWindowDrawList();
    if (const std::uint32_t icon = icons.item_icon_id(slot.id); icon != 0)
        list->AddImage(texture_of(icon), ImVec2(min.x + 2, min.y + 2), ImVec2(max.x - 2, max.y - 2));
    const glm::vec3 c = item_glow_colour(slot.id, slot.level);
    // A stronger glow is both more opaque and thicker: a strength of 0.5 gives alpha 0.6 * 255 =
    // 153 and a line of 2.25 pixels. It lies 2 pixels outside the cell, so it is drawn before the
    // clip rectangle is set.
    const float glow = item_glow_strength(find_item_def(slot.id), slot.level);
    if (glow > 0)
        list->AddRect(ImVec2(min.x - 2, min.y - 2), ImVec2(max.x + 2, max.y + 2),
                      byte_colour(c, static_cast<int>((glow * 0.5f + 0.35f) * 255.0f)), 4, 0, 1.5f + 1.5f * glow);
    list->AddRect(min, max, byte_colour(c, 229), 3, 0, 2);
    // Keeps a long count or level from running into the next cell.
    list->PushClipRect(min, max, true);
    char text[16];
    if (with_count && slot.count > 1) {
        std::snprintf(text, sizeof text, "%d", static_cast<int>(slot.count));
        const ImVec2 size = ImGui::CalcTextSize(text);
        list->AddText(ImVec2(max.x - 4 - size.x, max.y - 3 - size.y), IM_COL32(255, 255, 255, 235), text);
    }
    if (slot.level > 0) {
        std::snprintf(text, sizeof text, "+%d", static_cast<int>(slot.level));
        list->AddText(ImVec2(min.x + 3, min.y + 2), byte_colour(c, 255), text);
    }
    list->PopClipRect();
}

// Replaces any message still showing and restarts its time.
void bag_panel::show_message(const std::string& text)
{
    message = text;
    message_seconds = message_time;
}

bool bag_panel::draw(ImVec2 display_size, bag& b, icon_cache& icons, float above)
{
    closed_by_escape = false;
    // A throw still waiting for an answer outlives the bag window, so it is asked about with the
    // bag closed too.
    if (!open)
        return run_throw_confirmation(b, icons);

    // Counts down only while the bag is open, so a message set by the confirmation over a closed
    // bag is still there in full when the bag is opened.
    if (message_seconds > 0)
        message_seconds -= ImGui::GetIO().DeltaTime;

    // No lower than the room above the bar, nor than the toolbar where it stands raised
    // below the bag: on a short screen the bag scrolls instead.
    float bottom = hud::window_room(glm::vec2(display_size.x, display_size.y)).max.y;
    if (above > 0)
        bottom = std::min(bottom, above - 8);
    const float room = bottom - 60;
    // At the full 620 pixels scrolling is turned off below; anything shorter keeps it, so that the
    // lower rows can be reached.
    const float height = std::min(620.0f, room);
    ImGui::SetNextWindowPos(ImVec2(display_size.x - 424, 60));
    ImGui::SetNextWindowSize(ImVec2(400, height));
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse;
    if (height >= 620.0f)
        flags |= ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
    if (!ui::begin_window("Bag", nullptr, flags)) {
        ImGui::End();
        return false;
    }
    bool changed = false;

    ImGui::BeginGroup();
    draw_worn_grid(b, icons, changed);
    ImGui::EndGroup();
    ImGui::SameLine(0, 18);
    ImGui::BeginGroup();
    draw_stats(b);
    ImGui::EndGroup();
    ImGui::Separator();

    // Cleared before the grid, whose cells set it again; draw_summary reads it afterwards for the
    // tooltip.
    hovered = -1;
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    // Six cells share the width left by the five gaps: 376 pixels with a spacing of 8 gives (376 -
    // 40) / 6 = 56 each.
    const float cell = (ImGui::GetContentRegionAvail().x - 5 * spacing) / 6;
    bool clicked = false;
    bool shift = false;
    bag_slot clicked_slot;
    for (unsigned i = 0; i < bag::slot_count; ++i) {
        if (i % 6 != 0)
            ImGui::SameLine();
        draw_cell(b.slot(i), i, cell, icons, clicked, clicked_slot, shift);
    }
    // Done only after the loop, so that the bag does not change while its cells are being drawn.
    if (dropped) {
        dropped = false;
        b.move_slot(static_cast<unsigned>(drop_from), static_cast<unsigned>(drop_to));
        changed = true;
    }

    ImGui::Separator();
    if (message_seconds > 0) {
        ImGui::PushStyleColor(ImGuiCol_Text, message_colour);
        ImGui::TextUnformatted(message.c_str());
        ImGui::PopStyleColor();
    } else {
        ImGui::TextDisabled("%s", "click to wear -- the Altar of Rezirad makes three into one");
    }

    draw_summary(b);
    check_drop_outside(b);
    // Also left until after the grid, and given a copy of the slot, since a move just above may
    // have put something else in its place.
    if (clicked && run_click(b, clicked_slot, shift))
        changed = true;
    ImGui::End();

    if (run_throw_confirmation(b, icons))
        changed = true;
    return changed;
}

void bag_panel::draw_cell(const bag_slot& slot, unsigned index, float size, icon_cache& icons, bool& clicked,
                          bag_slot& clicked_slot, bool& shift)
{
    ImGui::PushID(static_cast<int>(index));
    // The label is the same in every cell; the pushed index makes the ids differ.
    const bool pressed = ImGui::Button("##slot", ImVec2(size, size));
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    slot_centres[index] = ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
    // During a drag the source cell is the active item, which would normally stop other cells from
    // counting as hovered.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem))
        hovered = static_cast<int>(index);

    const item_def* def = slot.filled() ? find_item_def(slot.id) : nullptr;
    // An empty slot cannot be dragged. An item without a definition can, but has no preview.
    if (slot.filled() && ImGui::BeginDragDropSource()) {
        unsigned char payload[bag_slot_payload_size];
        write_bag_slot_payload(index, slot.id, payload);
        // ImGui copies the bytes, so the local buffer may go out of scope.
        ImGui::SetDragDropPayload(bag_slot_payload_type, payload, sizeof payload);
        if (def != nullptr) {
            if (const std::uint32_t icon = icons.icon_id(def->icon); icon != 0) {
                ImGui::Image(texture_of(icon), ImVec2(size, size));
                ImGui::SameLine();
            }
            ImGui::TextUnformatted(def->name.c_str());
        }
        ImGui::EndDragDropSource();
    }
    if (ImGui::BeginDragDropTarget()) {
        // ImGui hands the payload over only when the button is released, so merely hovering with a
        // dragged item notes nothing.
        if (const auto p = read_bag_slot_payload(ImGui::AcceptDragDropPayload(bag_slot_payload_type))) {
            dropped = true;
            drop_from = p->index;
            drop_to = index;
        }
        ImGui::EndDragDropTarget();
    }
    // Drawn after the button, or the button's background would cover it.
    if (slot.filled())
        draw_item_cell_face(slot, min, max, icons, true);
    if (pressed && slot.filled()) {
        clicked = true;
        clicked_slot = slot;
        shift = ImGui::GetIO().KeyShift;
    }
    ImGui::PopID();
}

void bag_panel::draw_worn_grid(bag& b, icon_cache& icons, bool& changed)
{
    constexpr worn_slot none = worn_slot::none;
    const worn_slot rows[3][3] = {{none, worn_slot::necklace, none},
                                  {worn_slot::weapon, worn_slot::armor, worn_slot::offhand},
                                  {worn_slot::ring_left, none, worn_slot::ring_right}};
    for (const auto& row : rows) {
        for (int column = 0; column < 3; ++column) {
            if (column > 0)
                ImGui::SameLine();
            // Gaps take a dummy of the cell's size, which keeps the columns lined up.
            if (row[column] == none)
                ImGui::Dummy(ImVec2(worn_cell, worn_cell));
            else
                draw_worn_cell(b, row[column], icons, changed);
        }
    }
}

void bag_panel::draw_worn_cell(bag& b, worn_slot which, icon_cache& icons, bool& changed)
{
    ImGui::PushID(static_cast<int>(which));
    const bag_slot& slot = b.worn(which);
    const item_def* def = slot.filled() ? find_item_def(slot.id) : nullptr;
    const bool pressed = ImGui::Button("##worn", ImVec2(worn_cell, worn_cell));
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    worn_centres[static_cast<std::uint8_t>(which)] = ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
    if (def != nullptr) {
        draw_item_cell_face(slot, min, max, icons, false);
        show_item_tooltip(slot.id, slot.level, &b.wearer_attributes(), slot.bound != 0);
        // Acts at once, so the stats drawn after the worn grid already show the item gone. When
        // take_off refuses, the bag counts as unchanged and the player is told.
        if (pressed) {
            if (b.take_off(which))
                changed = true;
            else
                show_message("no room to take that off");
        }
    } else {
        const char* label = worn_label(which);
        ImFont* font = ImGui::GetFont();
        float font_size = ImGui::GetFontSize();
        ImVec2 size = ImGui::CalcTextSize(label);
        // Shrinks a label to fit the 58-pixel cell with 3 pixels to spare on each side: one 65
        // pixels wide gets its font scaled by 0.8. It is then measured again, since centring needs
        // the new size.
        if (size.x > 52) {
            font_size *= 52 / size.x;
            size = font->CalcTextSizeA(font_size, FLT_MAX, 0, label);
        }
        const ImVec2 at((min.x + max.x - size.x) * 0.5f, (min.y + max.y - size.y) * 0.5f);
        ImGui::GetWindowDrawList()->AddText(font, font_size, at, IM_COL32(200, 180, 140, 90), label);
    }
    if (ImGui::BeginDragDropTarget()) {
        if (const auto p = read_bag_slot_payload(ImGui::AcceptDragDropPayload(bag_slot_payload_type))) {
            if (p->index < bag::slot_count) {
                // A copy, because wearing the item may change the slot it came from.
                const bag_slot dragged = b.slot(static_cast<unsigned>(p->index));
                if (dragged.filled()) {
                    // wear gets only the id and level, so the worn cell under the mouse does not
                    // choose the place.
                    const wear_result r = b.wear(dragged.id, dragged.level);
                    if (r == wear_result::worn_ok)
                        changed = true;
                    else
                        show_message(wear_result_text(r));
                }
            }
        }
        ImGui::EndDragDropTarget();
    }
    ImGui::PopID();
}

void bag_panel::draw_stats(const bag& b)
{
    const attributes& own = b.wearer_attributes();
    const attributes total = b.worn_attributes();
    // The first number is the wearer's own and the green one what the worn things add: 10 alone
    // and 13 in all shows as 10 +3. A bonus of 0 or less is not shown, and attack and defence pass
    // 0 because they are given as one total.
    const auto row = [](const char* name, int value, int bonus) {
        ImGui::TextDisabled("%-13s", name);
        ImGui::SameLine(100);
        ImGui::Text("%d", value);
        if (bonus > 0) {
            ImGui::SameLine(0, 4);
            ImGui::TextColored(gear_bonus_colour, "+%d", bonus);
        }
    };
    for (attribute a : {attribute::health, attribute::strength, attribute::dexterity, attribute::intelligence})
        row(attribute_name(a), own.get(a), total.get(a) - own.get(a));
    row("attack", static_cast<int>(b.worn_attack()), 0);
    row("defence", static_cast<int>(b.worn_defence()), 0);
}

void bag_panel::draw_summary(const bag& b)
{
    ImGui::TextDisabled("%zu of %zu slots used", static_cast<std::size_t>(b.used_slots()),
                        static_cast<std::size_t>(bag::slot_count));
    ImGui::TextDisabled("%lld coins", static_cast<long long>(b.coins()));
    // No tooltip while something is dragged, as it would lie over the drag preview.
    if (hovered < 0 || ImGui::GetDragDropPayload() != nullptr)
        return;
    const bag_slot& slot = b.slot(static_cast<unsigned>(hovered));
    if (!slot.filled())
        return;
    ImGui::BeginTooltip();
    if (const item_def* def = find_item_def(slot.id)) {
        item_tooltip_body(*def, slot.level, &b.wearer_attributes(), slot.bound != 0);
    } else {
        ImGui::TextUnformatted(slot.id.c_str());
        ImGui::TextDisabled("%s", "nothing here knows what this is");
    }
    ImGui::EndTooltip();
}

void bag_panel::check_drop_outside(const bag& b)
{
    const auto p = read_bag_slot_payload(ImGui::GetDragDropPayload());
    // Over a window of any kind the release belongs to that window; only one over the open world
    // asks to throw.
    if (!p || !ImGui::IsMouseReleased(ImGuiMouseButton_Left) || ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow))
        return;
    // The index is compared at its full 64 bits before it is narrowed to unsigned, since narrowing
    // first could turn a huge value into a valid slot.
    if (p->index >= bag::slot_count)
        return;
    const bag_slot& slot = b.slot(static_cast<unsigned>(p->index));
    if (!slot.filled())
        return;
    throw_pending = true;
    throw_index = p->index;
    // A copy of the slot as it was when the question was raised, against which the answer is
    // checked later.
    throw_record = slot;
}

// Shift is tested first, so a shift-clicked drink gets the altar message. Drinks are turned away
// before wear, while an item without a definition goes on to wear, whose refusal is shown.
bool bag_panel::run_click(bag& b, const bag_slot& slot, bool shift)
{
    if (shift) {
        show_message("the Altar of Rezirad, in Dorazid, does that");
        return false;
    }
    if (const item_def* def = find_item_def(slot.id); def != nullptr && is_drink(*def)) {
        show_message("drag it to your bar to drink it");
        return false;
    }
    const wear_result r = b.wear(slot.id, slot.level);
    if (r == wear_result::worn_ok)
        return true;
    show_message(wear_result_text(r));
    return false;
}

// draw calls this outside the bag window on both of its paths, so the popup's id is the same with
// the bag open or closed. throw_pending keeps the question alive from frame to frame until it is
// answered.
bool bag_panel::run_throw_confirmation(bag& b, icon_cache& icons)
{
    if (!throw_pending)
        return false;
    if (!ImGui::IsPopupOpen("##throw away"))
        ImGui::OpenPopup("##throw away");
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    if (!ImGui::BeginPopupModal("##throw away", nullptr,
                                ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize))
        return false;
    bool thrown = false;
    if (const std::uint32_t icon = icons.item_icon_id(throw_record.id); icon != 0) {
        ImGui::Image(texture_of(icon), ImVec2(48, 48));
        ImGui::SameLine();
    }
    ImGui::BeginGroup();
    const glm::vec3 c = item_glow_colour(throw_record.id, throw_record.level);
    const std::string name = item_display_name(throw_record);
    ImGui::TextColored(ImVec4(c.r, c.g, c.b, 1.0f), "%s", name.c_str());
    if (throw_record.count > 1)
        ImGui::TextDisabled("all %d of them", static_cast<int>(throw_record.count));
    ImGui::EndGroup();
    ImGui::Separator();
    ImGui::TextUnformatted("Are you sure you want to throw this away?");
    ImGui::TextColored(gone_colour, "%s", "It is gone for good.");

    bool done = false;
    if (ui::button("Throw away", ui::button_style::primary, 140)) {
        done = true;
        // The bag can change while the question stands. Only a slot that still equals the record
        // is emptied; otherwise a different item, moved there meanwhile, would be lost.
        if (throw_index < bag::slot_count && b.slot(static_cast<unsigned>(throw_index)) == throw_record) {
            b.take_slot(static_cast<unsigned>(throw_index));
            show_message(name + " thrown away");
            thrown = true;
        } else {
            show_message("your bag changed -- nothing was thrown away");
        }
    }
    ImGui::SameLine();
    if (ui::button("Keep it", ui::button_style::secondary, 140))
        done = true;
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
        done = true;
        // Lets the caller tell that this Escape went to the question; it stays set until the next
        // call of draw.
        closed_by_escape = true;
    }
    if (done) {
        // Must be cleared along with the popup, or the next frame would open it again.
        throw_pending = false;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
    return thrown;
}

} // namespace vessarine
