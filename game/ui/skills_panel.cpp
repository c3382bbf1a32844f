/*
 * Draws the window from a character sheet it never changes, and turns clicks and drops into fields
 * that wait for take_requests. Points and resets show their effect once the sheet itself changes,
 * while bar edits show at once because they are made on a local copy, pending_. shown_bar decides
 * between that copy and the sheet's bar, and edit_bar is the way into the copy for clears, sets
 * and swaps. A bar-slot drag spans several frames: drag_bar_slot records its source,
 * drop_on_bar_slot marks it as taken, and end_bar_drag settles it once ImGui's payload is gone.
 * The slot and cell corners are collected anew in each draw, so queries about them belong after
 * it.
 */
#include "game/ui/skills_panel.h"

#include "game/items/item_def.h"
#include "game/items/item_defs.h"
#include "game/main/ui/imgui_handles.h"
#include "game/main/ui/ui_ornaments.h"
#include "game/main/ui/ui_outside_text.h"
#include "game/main/ui/ui_window.h"
#include "game/ui/icon_cache.h"
#include "game/ui/hud_layout.h"
#include "game/world/skills.h"
#include "game/world/stats.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace vessarine {

namespace {

const ImVec4 gold(0.95f, 0.8f, 0.1f, 1);
const ImVec4 pale_grey(0.85f, 0.85f, 0.85f, 1);
const ImVec4 grey(0.7f, 0.7f, 0.7f, 1);
const ImVec4 honour_amber(1, 0.78f, 0.35f, 1);
const ImU32 shade = IM_COL32(0, 0, 0, 153);
const ImU32 faint_white = IM_COL32(255, 255, 255, 64);
const ImVec4 dimmed_icon(1, 1, 1, 0.28f);
constexpr float icon_side = 44;
// The 8-byte index plus 64 bytes of text. drop_on_bar_slot compares the payload's size with this
// before it reads the text, which keeps its 64-byte scan inside the payload.
constexpr std::size_t bag_payload_size = 72;

// Gives 0 when there is no cache, and the callers take 0 as "no picture" and fall back to an empty
// square or to text alone.
std::uint32_t skill_icon(icon_cache* icons, const skill& s) { return icons ? icons->icon_id(s.icon) : 0; }

// Checked before a slot number is cast to an unsigned index; without it, -1 would become a huge
// index.
bool in_bar(int slot) { return slot >= 0 && slot < skill_bar::slot_count; }

// A drink the bar can hold: it restores health or mana, or gives a status for a while.
bool drinkable(const item_def& item)
{
    // A status counts only with a positive duration: an item with has_status set, 0 seconds and no
    // health or mana is refused.
    const item_drink& d = item.drink;
    return d.health > 0 || d.mana > 0 || (d.has_status && d.seconds > 0);
}

} // namespace

// Compares the sheet's slots with those the edit started from, not with the edit itself. If the
// base was A and the player made B, B is shown while the sheet still says A; as soon as the sheet
// says B or C, the local copy is dropped and the sheet is shown. The reference points into
// pending_ or into the sheet, so a later edit or reset can change or end what it refers to.
const skill_bar& skills_panel::shown_bar(const character_sheet& sheet)
{
    // The server's copy moved on (its echo, or its own change): that copy wins.
    if (pending_ && sheet.bar.slots != pending_base_.slots)
        pending_.reset();
    return pending_ ? *pending_ : sheet.bar;
}

// Returns the local copy for the caller to change. The caller must then copy *pending_ into
// new_bar, since new_bar is what take_requests hands out along with bar_changed.
skill_bar& skills_panel::edit_bar(const character_sheet& sheet)
{
    // This call comes first because it may drop a copy the server has overtaken; the test below
    // then starts a new one from the sheet's bar. With a copy still valid, base and copy are both
    // kept, so a second edit builds on the first.
    const skill_bar& from = shown_bar(sheet);
    if (!pending_) {
        pending_base_ = sheet.bar;
        pending_ = from;
    }
    bar_changed = true;
    return *pending_;
}

void skills_panel::empty_bar_slot(const character_sheet& sheet, int slot)
{
    // An already empty slot ends here, so right-clicking it raises no request.
    if (!in_bar(slot) || shown_bar(sheet).slots[static_cast<std::size_t>(slot)].empty())
        return;
    edit_bar(sheet).clear(slot);
    new_bar = *pending_;
}

void skills_panel::drag_bar_slot(const character_sheet& sheet, int slot, icon_cache* icons)
{
    if (!in_bar(slot))
        return;
    const std::string& id = shown_bar(sheet).slots[static_cast<std::size_t>(slot)];
    if (id.empty())
        return;
    // The slots are drawn as images or dummies, which have no ImGui ID of their own; without this
    // flag ImGui would not accept them as a drag source.
    if (!ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceAllowNullID))
        return;
    const std::uint64_t index = static_cast<std::uint64_t>(slot);
    ImGui::SetDragDropPayload("bar_slot", &index, sizeof index);
    // This code runs again in each frame of the drag, so the flag is cleared only when the source
    // changes. Clearing it each time could lose a drop that was already noted, and end_bar_drag
    // would then empty the slot.
    if (drag_source_slot != slot)
        drag_taken_ = false;
    drag_source_slot = slot;
    // Fills the preview that follows the mouse. An id that is neither a skill nor an item still
    // drags, with nothing in the preview.
    if (const skill* s = find_skill(id)) {
        if (const std::uint32_t picture = skill_icon(icons, *s))
            ImGui::Image(texture_of(picture), ImVec2(icon_side, icon_side));
        ImGui::TextUnformatted(s->name.c_str());
    } else if (const item_def* item = find_item_def(id)) {
        ImGui::TextUnformatted(item->name.c_str());
    }
    ImGui::EndDragDropSource();
}

void skills_panel::drop_on_bar_slot(const character_sheet& sheet, int slot)
{
    if (!in_bar(slot) || !ImGui::BeginDragDropTarget())
        return;
    // AcceptDragDropPayload gives a payload of the named type when the mouse button is released
    // over the slot, not while it merely hovers, so the edit is made once for each drop.
    if (const ImGuiPayload* p = ImGui::AcceptDragDropPayload("skill")) {
        const char* text = static_cast<const char*>(p->Data);
        // The scan is bounded by the payload's size, so text without a terminating zero is cut
        // there instead of being read past its end.
        const std::string id = text ? std::string(text, strnlen(text, static_cast<std::size_t>(p->DataSize))) : "";
        edit_bar(sheet).set(slot, id);
        new_bar = *pending_;
    }
    if (const ImGuiPayload* p = ImGui::AcceptDragDropPayload("bar_slot")) {
        if (p->DataSize == sizeof(std::uint64_t)) {
            std::uint64_t source = 0;
            // Copied out byte by byte because the payload is a plain buffer with no promise of
            // alignment for a 64-bit read.
            std::memcpy(&source, p->Data, sizeof source);
            drag_taken_ = true; // even a drop on itself keeps the slot
            // The range is tested on the full 64 bits before the cast to int. Cast first, a value
            // such as 4294967299 (2^32 + 3) would usually pass as slot 3.
            if (source < static_cast<std::uint64_t>(skill_bar::slot_count) && static_cast<int>(source) != slot) {
                edit_bar(sheet).swap(static_cast<int>(source), slot);
                new_bar = *pending_;
            }
        }
    }
    if (const ImGuiPayload* p = ImGui::AcceptDragDropPayload("bag_slot")) {
        if (p->DataSize == static_cast<int>(bag_payload_size)) {
            // Skips the 8-byte bag index; the bar stores the item's id, not its place in the bag.
            const char* text = static_cast<const char*>(p->Data) + 8;
            const std::string id(text, strnlen(text, 64));
            // Anything but a known, drinkable item is ignored, and the slot keeps what it held.
            if (const item_def* item = find_item_def(id); item && drinkable(*item)) {
                edit_bar(sheet).set(slot, id);
                new_bar = *pending_;
            }
        }
    }
    ImGui::EndDragDropTarget();
}

// Works out how a drag ended after the fact. Slot 5 dropped on slot 9 has been swapped and marked
// as taken, so only the drag state is cleared here; slot 5 released over no slot was never marked,
// so it is emptied. While ImGui still holds a payload the drag counts as running and nothing is
// decided.
void skills_panel::end_bar_drag(const character_sheet& sheet)
{
    if (drag_source_slot < 0 || ImGui::GetDragDropPayload() != nullptr)
        return;
    const int slot = drag_source_slot;
    drag_source_slot = -1;
    if (!drag_taken_)
        empty_bar_slot(sheet, slot);
    drag_taken_ = false;
}

skills_panel::requests skills_panel::take_requests()
{
    requests out;
    take_requests(out);
    return out;
}

// Reads and clears each flag in one step, so a click is handed out once. There is room for one
// stat and one school: if two such clicks came in between calls, the later would replace the
// earlier.
void skills_panel::take_requests(requests& out)
{
    out.add_stat = std::exchange(add_stat, false);
    out.stat = std::exchange(stat, std::uint8_t{0});
    out.learn = std::exchange(learn, false);
    // The swap lets both strings keep their storage, and the clear then removes whatever the
    // caller's record held from the call before.
    out.school.swap(school);
    school.clear();
    out.bar_changed = std::exchange(bar_changed, false);
    // Every edit writes the whole of new_bar, so what the swap leaves in it is never read.
    if (out.bar_changed)
        std::swap(out.bar, new_bar);
    out.reset_stats = std::exchange(reset_stats, false);
    out.reset_skills = std::exchange(reset_skills, false);
}

bool skills_panel::editor_slot_corner(int slot, glm::vec2& out) const
{
    // A corner from an earlier frame may still be in the array, so the drawn flag decides whether
    // it counts.
    if (!in_bar(slot) || !editor_slot_drawn_[static_cast<std::size_t>(slot)])
        return false;
    out = editor_slots_[static_cast<std::size_t>(slot)];
    return true;
}

bool skills_panel::skill_cell_corner(const std::string& skill_id, glm::vec2& out) const
{
    // Cells are in drawing order, so if a skill was drawn twice the first cell is the one found.
    for (const auto& [s, corner] : cells_)
        if (s->id == skill_id) {
            out = corner;
            return true;
        }
    return false;
}

void skills_panel::draw(const glm::vec2& display_size, const character_sheet& sheet, icon_cache* icons)
{
    // Cleared before the test for a closed window, so that a closed window reports no corners left
    // from when it was open.
    editor_slot_drawn_.fill(false);
    cells_.clear();
    if (!open)
        return;
    // 80 px short of the bottom edge, and no lower than the room above the bar, whose
    // slots' names that would cover.
    ImGui::SetNextWindowPos(ImVec2(24, 60));
    // Both limits are heights counted from the window's top at y 60. On a display 1080 high the
    // first gives 940, which ends at 1000; the second takes 60 off a screen coordinate to turn it
    // into a height.
    ImGui::SetNextWindowSize(ImVec2(490, std::min(display_size.y - 140, hud::window_room(display_size).max.y - 60)));
    bool keep_open = true;
    if (ui::begin_window("skills and stats", &keep_open,
                         ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                             ImGuiWindowFlags_NoScrollWithMouse)) {
        ImGui::TextUnformatted(ui::outside_text(sheet.name).c_str());
        ImGui::SameLine();
        ImGui::TextDisabled("%s, level %d", ui::outside_text(sheet.class_name).c_str(), static_cast<int>(sheet.level));

        // ImGui takes a tab's identity from the part after "###" alone, so the tab stays selected
        // when the point count in its visible text changes.
        char skills_label[48], stats_label[48];
        if (sheet.skill_points > 0)
            std::snprintf(skills_label, sizeof skills_label, "Skills  (%d)    ###skills",
                          static_cast<int>(sheet.skill_points));
        else
            std::snprintf(skills_label, sizeof skills_label, "Skills###skills");
        if (sheet.stat_points > 0)
            std::snprintf(stats_label, sizeof stats_label, "Stats  (%d)    ###stats",
                          static_cast<int>(sheet.stat_points));
        else
            std::snprintf(stats_label, sizeof stats_label, "Stats###stats");

        // Places itself by the rectangle of the last item, so it has to be called straight after
        // BeginTabItem, before the page draws items of its own. That is why the results of
        // BeginTabItem are kept in skills_tab and stats_tab.
        const auto badge = [](std::int32_t count) {
            if (count <= 0)
                return;
            const ImVec2 max = ImGui::GetItemRectMax(), min = ImGui::GetItemRectMin();
            ui::draw_alert_badge(ImGui::GetWindowDrawList(), ImVec2(max.x - 7, min.y + 7), 13);
        };
        if (ImGui::BeginTabBar("##skills_and_stats")) {
            const bool skills_tab = ImGui::BeginTabItem(skills_label);
            badge(sheet.skill_points);
            if (skills_tab) {
                ImGui::BeginChild("##skills_page", ImVec2(0, 0), false, ImGuiWindowFlags_AlwaysVerticalScrollbar);
                ImGui::Spacing();
                draw_skills_page(sheet, icons);
                draw_bar_editor(sheet, icons);
                ImGui::Spacing();
                ImGui::EndChild();
                ImGui::EndTabItem();
            }
            const bool stats_tab = ImGui::BeginTabItem(stats_label);
            badge(sheet.stat_points);
            if (stats_tab) {
                ImGui::BeginChild("##stats_page", ImVec2(0, 0), false, ImGuiWindowFlags_AlwaysVerticalScrollbar);
                draw_stats_page(sheet);
                ImGui::EndChild();
                ImGui::EndTabItem();
            }
            ImGui::EndTabBar();
        }
    }
    // Stands outside the if because an ImGui window has to be ended even when its contents are
    // skipped.
    ImGui::End();
    if (!keep_open)
        open = false;
}

// Draws one square and makes it a drag source and a tooltip. learned gives the full picture and
// allows dragging, next gives the gold frame, and a level of 0 means there is no level to show, as
// for the basic skills.
void skills_panel::draw_skill_cell(const skill& s, bool learned, bool next, int level, icon_cache* icons)
{
    const ImVec2 p = ImGui::GetCursorScreenPos();
    // Keeps a pointer to the skill, not a copy, so the skill has to stay in place until the next
    // draw clears the list.
    cells_.emplace_back(&s, glm::vec2(p.x, p.y));
    if (const std::uint32_t picture = skill_icon(icons, s))
        ImGui::Image(texture_of(picture), ImVec2(icon_side, icon_side), ImVec2(0, 0), ImVec2(1, 1),
                     learned ? ImVec4(1, 1, 1, 1) : dimmed_icon);
    else
        ImGui::Dummy(ImVec2(icon_side, icon_side));
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 q(p.x + icon_side, p.y + icon_side);
    if (next)
        list->AddRect(p, q, ImGui::ColorConvertFloat4ToU32(gold), 2, 0, 2);
    else if (!learned)
        list->AddRect(p, q, shade, 2, 0, 1);
    // The number sits in a box that grows up and left from the bottom right corner. It is 6 px
    // wider than the text, which starts 3 px in, leaving 3 px on either side.
    if (!learned && level > 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", level);
        const ImVec2 size = ImGui::CalcTextSize(text);
        const ImVec2 corner(q.x - size.x - 6, q.y - size.y - 2);
        list->AddRectFilled(corner, q, IM_COL32(10, 10, 14, 220), 3);
        list->AddText(ImVec2(corner.x + 3, corner.y + 1), ImGui::ColorConvertFloat4ToU32(next ? gold : pale_grey),
                      text);
    }
    if (learned && ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceAllowNullID)) {
        // The extra byte carries the terminating zero. ImGui copies the data, so the payload does
        // not depend on this string afterwards.
        ImGui::SetDragDropPayload("skill", s.id.c_str(), s.id.size() + 1);
        if (const std::uint32_t picture = skill_icon(icons, s))
            ImGui::Image(texture_of(picture), ImVec2(icon_side, icon_side));
        ImGui::TextUnformatted(s.name.c_str());
        ImGui::EndDragDropSource();
    }
    // Held back during a drag, when the drag's own preview is already at the mouse.
    if (ImGui::IsItemHovered() && !ImGui::GetDragDropPayload()) {
        ImGui::SetNextWindowSize(ImVec2(300, 0));
        ImGui::BeginTooltip();
        ImGui::PushTextWrapPos(300 - ImGui::GetStyle().WindowPadding.x);
        ImGui::TextUnformatted(s.name.c_str());
        if (!s.description.empty()) {
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
            ImGui::TextUnformatted(s.description.c_str());
            ImGui::PopStyleColor();
        }
        if (level > 0)
            ImGui::TextColored(learned ? grey : gold, "learned at level %d", level);
        if (!learned)
            ImGui::TextColored(gold, "not learned yet");
        else if (s.spell.has_spell)
            ImGui::TextDisabled("drag onto a slot to put it there");
        else
            ImGui::TextDisabled("no spell for this one yet");
        ImGui::PopTextWrapPos();
        ImGui::EndTooltip();
    }
}

void skills_panel::draw_skills_page(const character_sheet& sheet, icon_cache* icons)
{
    ImGui::TextDisabled("what you know");
    if (sheet.skill_points > 0) {
        ImGui::SameLine();
        ImGui::TextColored(gold, "-- %d to spend", static_cast<int>(sheet.skill_points));
    }
    const std::int32_t total = school_points_total(sheet.school_points);
    if (sheet.at_mentor && total > 0) {
        ImGui::SameLine(372);
        if (ImGui::SmallButton("reset skills"))
            reset_skills = true;
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("every skill point back -- your attributes stay as they are");
    } else if (!sheet.at_mentor && total > 0) {
        ImGui::TextDisabled("a mentor in the shared city can reset this");
    }
    ImGui::Spacing();

    // With no schools the page ends here, before the basic skills; draw still puts the bar editor
    // below it.
    const std::vector<const vessarine::school*> schools = schools_of_class(sheet.class_name);
    if (schools.empty()) {
        ImGui::TextDisabled("no schools for a %s yet", ui::outside_text(sheet.class_name).c_str());
        return;
    }
    const std::vector<std::string>& basics = basic_skills_of(sheet.class_name);
    if (!basics.empty()) {
        ImGui::TextDisabled("what you are");
        ImGui::SameLine();
        ImGui::TextDisabled("-- yours from the first day, and not bought");
        ImGui::PushID("##basics");
        bool first = true;
        for (std::size_t i = 0; i < basics.size(); ++i) {
            const skill* s = find_skill(basics[i]);
            if (!s)
                continue;
            // Tests first rather than i, because unknown ids are skipped: if entry 0 is unknown,
            // entry 1 has to start the row instead of joining the line above.
            if (!first)
                ImGui::SameLine();
            first = false;
            ImGui::PushID(static_cast<int>(i));
            draw_skill_cell(*s, true, false, 0, icons);
            ImGui::PopID();
        }
        ImGui::PopID();
        ImGui::Spacing();
        ImGui::Separator();
        ImGui::Spacing();
    }
    for (const vessarine::school* each : schools) {
        // The "+" buttons share one label and the rungs restart from 0 in each school, so the
        // school's id is what keeps their ImGui IDs apart.
        ImGui::PushID(each->id.c_str());
        const int points = points_in_school(sheet.school_points, *each);
        const int open_rungs = rungs_open(points);
        const int ladder = static_cast<int>(each->ladder.size());
        const int most = points_for_rungs(ladder);
        ImGui::TextUnformatted(each->name.c_str());
        ImGui::SameLine();
        ImGui::TextDisabled("%d / %d", points, most);
        ImGui::SameLine(400);
        // Off with no point to spend or with the school full. A click only files the request, so
        // the count beside it stays until the sheet changes.
        ImGui::BeginDisabled(sheet.skill_points < 1 || points >= most);
        if (ImGui::SmallButton("+")) {
            learn = true;
            school = each->id;
        }
        ImGui::EndDisabled();
        // The bar shows progress within the current group of five: 7 points fill it to 2 / 5 =
        // 0.4, and 10 points show it empty again unless that completes the school.
        if (points < most)
            ImGui::ProgressBar(static_cast<float>(points % 5) / 5.0f, ImVec2(-1, 6), "");
        else
            ImGui::TextDisabled("the whole school");
        // Capped at the ladder's length. With 2 rungs open on a ladder of 6, cells 0 and 1 are
        // learned, cell 2 is next and the rest are dimmed; with all 6 open, no cell is next.
        const int learned_rungs = std::min(ladder, open_rungs);
        bool first = true;
        for (int i = 0; i < ladder; ++i) {
            const skill* s = find_skill(each->ladder[static_cast<std::size_t>(i)]);
            // A skipped rung does not renumber the ones after it, so level_of_rung still gets the
            // true position.
            if (!s)
                continue;
            if (!first)
                ImGui::SameLine();
            first = false;
            ImGui::PushID(i);
            draw_skill_cell(*s, i < learned_rungs, i == learned_rungs, level_of_rung(i), icons);
            ImGui::PopID();
        }
        ImGui::Spacing();
        ImGui::Separator();
        ImGui::Spacing();
        ImGui::PopID();
    }
}

void skills_panel::draw_bar_editor(const character_sheet& sheet, icon_cache* icons)
{
    ImGui::TextDisabled("your bar");
    ImGui::SameLine();
    ImGui::TextUnformatted("-- drag a skill onto a slot; right-click a slot to empty it");
    ImGui::Spacing();
    static const char* const pad_pages[] = {"I", "II", "III", "IV"};
    ImDrawList* list = ImGui::GetWindowDrawList();
    for (int page = 0; page < 4; ++page) {
        if (gamepad_connected_)
            ImGui::TextDisabled("%s", pad_pages[page]);
        else
            ImGui::TextDisabled("F%d", page + 1);
        // Starts the slots at the same x in each row, however wide the page's label is; the empty
        // dummy is the item that the first slot's SameLine continues from.
        ImGui::SameLine(34);
        ImGui::Dummy(ImVec2(0, 0));
        // Slots are numbered across the pages: page 2, the third row, holds 16 to 23.
        for (int k = page * 8; k < page * 8 + 8; ++k) {
            ImGui::SameLine();
            ImGui::PushID(k);
            const std::string id = shown_bar(sheet).slots[static_cast<std::size_t>(k)]; // a copy: edits below change it
            const ImVec2 p = ImGui::GetCursorScreenPos();
            editor_slots_[static_cast<std::size_t>(k)] = {p.x, p.y};
            editor_slot_drawn_[static_cast<std::size_t>(k)] = true;
            const skill* s = find_skill(id);
            const std::uint32_t picture = s ? skill_icon(icons, *s) : 0;
            if (picture)
                ImGui::Image(texture_of(picture), ImVec2(icon_side, icon_side));
            else
                ImGui::Dummy(ImVec2(icon_side, icon_side));
            // Both calls act on the last item drawn, so they have to follow the image or dummy
            // directly.
            drag_bar_slot(sheet, k, icons);
            drop_on_bar_slot(sheet, k);
            const bool hovered = ImGui::IsItemHovered();
            if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right))
                empty_bar_slot(sheet, k);
            const ImVec2 q(p.x + icon_side, p.y + icon_side);
            // The frame goes by the id and not by the picture, so a slot whose id names no skill
            // is still marked as filled. id was copied before the edits, so a drop made just now
            // shows from the next frame.
            if (!id.empty())
                list->AddRect(p, q, ImGui::ColorConvertFloat4ToU32(gold), 2, 0, 2);
            else
                list->AddRect(p, q, faint_white, 2, 0, 1);
            if (hovered && s && !ImGui::GetDragDropPayload()) {
                ImGui::BeginTooltip();
                ImGui::TextUnformatted(s->name.c_str());
                ImGui::EndTooltip();
            }
            ImGui::PopID();
        }
    }
}

void skills_panel::draw_stats_page(const character_sheet& sheet)
{
    ImGui::Spacing();
    if (sheet.honour < 100)
        ImGui::TextDisabled("%lld honour (worth nothing to kill under %lld)", static_cast<long long>(sheet.honour),
                            100LL);
    else
        ImGui::TextColored(honour_amber, "%lld honour", static_cast<long long>(sheet.honour));
    // This test also guards the division below. Without a positive amount needed, the level
    // decides between the two plain texts: below 40 there is no data yet, from 40 on there is
    // nothing further to earn.
    if (sheet.experience_needed > 0) {
        char overlay[64];
        std::snprintf(overlay, sizeof overlay, "%lld / %lld", static_cast<long long>(sheet.experience),
                      static_cast<long long>(sheet.experience_needed));
        ImGui::ProgressBar(
            static_cast<float>(static_cast<double>(sheet.experience) / static_cast<double>(sheet.experience_needed)),
            ImVec2(-1, 14), overlay);
        ImGui::TextDisabled("about %d more of your own size", static_cast<int>(kills_per_level(sheet.level)));
    } else if (sheet.level < 40) {
        ImGui::TextDisabled("no server, so nothing has been earned yet");
    } else {
        ImGui::TextDisabled("as far as anyone goes");
    }
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();

    ImGui::TextDisabled("what you are");
    if (ImGui::BeginTable("##worth", 3, ImGuiTableFlags_SizingStretchProp)) {
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        ImGui::TextDisabled("attack");
        ImGui::SameLine();
        ImGui::Text("%.0f", static_cast<double>(sheet.attack));
        ImGui::TableSetColumnIndex(1);
        ImGui::TextDisabled("defence");
        ImGui::SameLine();
        ImGui::Text("%.0f", static_cast<double>(sheet.defence));
        ImGui::TableSetColumnIndex(2);
        ImGui::TextDisabled("mana");
        ImGui::SameLine();
        ImGui::Text("%.0f / %.0f", static_cast<double>(sheet.mana), static_cast<double>(sheet.max_mana));
        ImGui::EndTable();
    }
    ImGui::Spacing();
    if (sheet.stat_points > 0) {
        ImGui::SameLine();
        ImGui::TextColored(gold, "-- %d to spend", static_cast<int>(sheet.stat_points));
    }
    if (sheet.at_mentor && !sheet.spent.none()) {
        ImGui::SameLine(380);
        if (ImGui::SmallButton("reset stats"))
            reset_stats = true;
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("every attribute point back, to spend again");
    }
    ImGui::Spacing();

    // Finds the main stat by comparing the class's base attributes at level 40. Strength is the
    // starting choice and the test is strict, so on a tie the earlier one stays: strength 30,
    // dexterity 30 and intelligence 20 give strength.
    const attributes top = base_attributes(sheet.class_name, 40);
    attribute main_stat = attribute::strength;
    for (attribute a : {attribute::dexterity, attribute::intelligence})
        if (top.get(a) > top.get(main_stat))
            main_stat = a;
    ImGui::TextDisabled("main stat");
    ImGui::SameLine();
    ImGui::TextColored(gold, "%s", attribute_name(main_stat));
    ImGui::SameLine();
    ImGui::TextDisabled("-- your attack grows with it");

    const attributes current = attributes_at_level(sheet.class_name, sheet.level, sheet.spent);
    attributes one_intelligence;
    one_intelligence.set(attribute::intelligence, 1);
    // Measures the gain as the difference between two results, so whatever mana the class has
    // without the point cancels out. If the two were 112 and 100, the tooltip would say 12.
    const long mana_per_point =
        std::lround(max_mana_of(sheet.class_name, one_intelligence) - max_mana_of(sheet.class_name, attributes()));
    const int health_points = static_cast<int>(health_per_point(sheet.class_name));
    const std::string& calling = sheet.class_name;

    if (ImGui::BeginTable("##traits", 4, ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_RowBg)) {
        ImGui::TableSetupColumn("trait", ImGuiTableColumnFlags_WidthStretch, 0.46f);
        ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch, 0.18f);
        ImGui::TableSetupColumn("spent", ImGuiTableColumnFlags_WidthStretch, 0.22f);
        ImGui::TableSetupColumn("add", ImGuiTableColumnFlags_WidthStretch, 0.14f);
        // n is both the attribute's value and the number sent as the request's stat, so the enum's
        // order and the order documented for stat have to agree.
        for (std::uint8_t n = 0; n < 4; ++n) {
            const attribute a = static_cast<attribute>(n);
            ImGui::PushID(n);
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            if (a == main_stat)
                ImGui::TextColored(gold, "%s", attribute_name(a));
            else
                ImGui::TextUnformatted(attribute_name(a));
            if (ImGui::IsItemHovered()) {
                std::string tip;
                // Health is tested first and gets its own text. The other three split on the main
                // stat, and intelligence adds its mana line in either case, since it raises mana
                // even for a class that does not attack with it.
                if (a == attribute::health) {
                    tip = "Your health: each point gives a " + calling + " " + std::to_string(health_points) + " more.";
                } else if (a == main_stat) {
                    tip = "Your main stat as a " + calling + ": every blow and every spell you cast grows with it.";
                    if (a == attribute::intelligence)
                        tip += "\nIt also deepens your mana: " + std::to_string(mana_per_point) + " for each point.";
                } else {
                    tip = "Not a " + calling + "'s main stat: it adds nothing to your attack. Yours is " +
                        attribute_name(main_stat) + ".";
                    if (a == attribute::intelligence)
                        tip += "\nIt does deepen your mana: " + std::to_string(mana_per_point) + " for each point.";
                }
                ImGui::BeginTooltip();
                ImGui::TextUnformatted(tip.c_str());
                ImGui::EndTooltip();
            }
            ImGui::TableSetColumnIndex(1);
            ImGui::Text("%d", static_cast<int>(current.get(a)));
            ImGui::TableSetColumnIndex(2);
            if (sheet.spent.get(a) > 0)
                ImGui::TextColored(gold, "+%d", static_cast<int>(sheet.spent.get(a)));
            else
                ImGui::TextDisabled("--");
            ImGui::TableSetColumnIndex(3);
            // The limit applies to the total, level growth and spent points together: at 63 one
            // more can be asked for, at 64 the button is off even with points left.
            const bool full = current.get(a) >= 64;
            ImGui::BeginDisabled(sheet.stat_points <= 0 || full);
            if (ImGui::SmallButton("+")) {
                add_stat = true;
                stat = n;
            }
            ImGui::EndDisabled();
            // ImGui does not report a disabled item as hovered without this flag. The hint is for
            // a full attribute; a button that is off for lack of points gets none.
            if (full && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
                ImGui::SetTooltip("already as high as it goes");
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
}

} // namespace vessarine
