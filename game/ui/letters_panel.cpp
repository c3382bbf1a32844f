/*
 * Draws the letters window: a letterbox with a list and a reading pane, and a form for writing
 * with things attached from the bag. It changes neither the letters nor the bag. A press leaves
 * one request in outgoing, which the owner collects with take_outgoing after draw and sends; the
 * server's reply comes back through set_result, which empties the form on success. Letters are
 * remembered by id and attachments by bag slot, and both are checked again against the current
 * lists when drawn, because those can change between frames.
 */
#include "game/ui/letters_panel.h"

#include "game/items/item_colours.h"
#include "game/items/item_tooltip.h"
#include "game/main/ui/imgui_handles.h"
#include "game/main/ui/ui_ornaments.h"
#include "game/main/ui/ui_outside_text.h"
#include "game/main/ui/ui_palette.h"
#include "game/main/ui/ui_widgets.h"
#include "game/main/ui/ui_window.h"
#include "game/ui/icon_cache.h"
#include "game/ui/hud_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace vessarine {

namespace {

constexpr float cell = 44; // pixels

// Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 only continuation bytes
// have. A two-byte letter such as é (C3 A9) therefore counts once.
std::size_t utf8_characters(const char* text)
{
    std::size_t n = 0;
    for (const char* p = text; *p != '\0'; ++p)
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80)
            ++n;
    return n;
}

// Cuts the text in place after its first max characters.
void cut_characters(char* text, std::size_t max)
{
    std::size_t n = 0;
    for (char* p = text; *p != '\0'; ++p) {
        // The cut falls on the first byte of character max + 1, so no character is split. With max
        // 2, "aéb" counts a and é, then ends at b and leaves "aé"; a text of max characters or
        // fewer is untouched.
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80 && n++ == max) {
            *p = '\0';
            return;
        }
    }
}

// Copies at most capacity - 1 bytes, never splitting a character.
void copy_cut(char* out, std::size_t capacity, const std::string& text)
{
    // Capacity must be at least 1, or the subtraction wraps round. For "abcé" (5 bytes) and a
    // capacity of 5, n starts at 4, which is the second byte of é, and steps back to 3, giving
    // "abc". A text that fits whole skips the stepping back.
    std::size_t n = std::min(text.size(), capacity - 1);
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// The alpha given replaces the colour's own.
ImU32 packed(const ImVec4& c, float alpha) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.x, c.y, c.z, alpha)); }

void centred_faded(const char* text)
{
    const float width = ImGui::CalcTextSize(text).x;
    // With 400 pixels free, a text 100 wide and the cursor at 8, the text starts at 158. A text
    // wider than the space moves left, but not past the window's edge.
    ImGui::SetCursorPosX(std::max(0.0f, (ImGui::GetContentRegionAvail().x - width) / 2 + ImGui::GetCursorPosX()));
    ImGui::PushStyleColor(ImGuiCol_Text, ui::faded(1));
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
}

} // namespace

std::int64_t letter_sent_at(std::uint64_t sent_at)
{
    // Caps the unsigned time at the largest signed value, since a plain cast of anything larger
    // would come out negative and pass for a very old letter.
    constexpr auto latest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(std::min(sent_at, latest));
}

// Gives the age in whole units, rounded down: 89 seconds is "just now", 90 is "1 min ago", 3599 is
// "59 min ago", 7200 is "2 h ago", 86400 is "1 day ago" and 172800 is "2 days ago". A letter dated
// later than now gives a negative difference and also reads "just now".
std::string letter_time_ago(std::int64_t sent_at, std::int64_t now)
{
    // Both are at least 0 here, so the difference cannot overflow.
    const std::int64_t d = std::max<std::int64_t>(now, 0) - std::max<std::int64_t>(sent_at, 0);
    char text[64];
    if (d < 90)
        return "just now";
    if (d < 3600)
        std::snprintf(text, sizeof text, "%d min ago", static_cast<int>(d / 60));
    else if (d < 86400)
        std::snprintf(text, sizeof text, "%d h ago", static_cast<int>(d / 3600));
    else if (d / 86400 == 1)
        return "1 day ago";
    else
        std::snprintf(text, sizeof text, "%lld days ago", static_cast<long long>(d / 86400));
    return text;
}

bool item_cell(icon_cache& icons, const std::string& item_id, std::uint8_t plus, std::int32_t count, bool dim)
{
    // Every cell uses the same button id, so callers must push an id of their own around each call
    // or the cells would clash. A dim cell still reports presses; refusing them is up to the
    // caller.
    const bool pressed = ImGui::Button("##thing", ImVec2(cell, cell));
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    ImDrawList* list = ImGui::GetWindowDrawList();
    // Without an icon only the picture is left out; the frame, count, plus and tooltip still
    // appear.
    if (const std::uint32_t icon = icons.item_icon_id(item_id); icon != 0)
        list->AddImage(texture_of(icon), ImVec2(lo.x + 2, lo.y + 2), ImVec2(hi.x - 2, hi.y - 2), ImVec2(0, 0),
                       ImVec2(1, 1), dim ? IM_COL32(255, 255, 255, 90) : IM_COL32(255, 255, 255, 255));
    const ImVec4 colour = item_colour(item_id, plus);
    list->AddRect(lo, hi, packed(colour, dim ? 0.35f : 0.9f), 3, 0, 2);
    if (count > 1) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(count));
        const ImVec2 size = ImGui::CalcTextSize(text);
        list->AddText(ImVec2(hi.x - 4 - size.x, hi.y - 3 - size.y), IM_COL32(255, 255, 255, 235), text);
    }
    if (plus > 0) {
        char text[16];
        std::snprintf(text, sizeof text, "+%d", static_cast<int>(plus));
        list->AddText(ImVec2(lo.x + 3, lo.y + 2), packed(colour, 1), text);
    }
    // Still asks about the button, because drawing through the draw list adds no ImGui item.
    if (ImGui::IsItemHovered())
        show_item_tooltip(item_id, plus, nullptr, false);
    return pressed;
}

// Closing drops the question about throwing a letter away, so it is not waiting when the window
// opens again. The half-written form and the chosen letter are kept.
void letters_panel::set_open(bool value)
{
    open = value;
    if (!open)
        confirm_throw = false;
}

void letters_panel::toggle() { set_open(!open); }

outgoing_letter letters_panel::take_outgoing()
{
    outgoing_letter out = std::move(outgoing);
    // Moving leaves the action's value in place, so without this reset the same request would be
    // handed out again every frame.
    outgoing = outgoing_letter{};
    return out;
}

void letters_panel::empty_form()
{
    // Ending each buffer at its first byte is enough, as they are read as C strings. The selection
    // goes with the attachments because it is an index into them.
    to[0] = about[0] = body[0] = '\0';
    attachments.clear();
    selected_attachment = -1;
}

// Also discards a request not yet collected, but leaves the window open or closed as it was.
void letters_panel::clear()
{
    empty_form();
    show_write = false;
    reading_id = 0;
    confirm_throw = false;
    status.clear();
    outgoing = outgoing_letter{};
}

void letters_panel::set_result(const std::string& text, bool ok)
{
    // An empty text is ignored altogether, even with ok set: the old status and the form both
    // stay. After a failure the form is kept, so the player can correct it and send again.
    if (text.empty())
        return;
    status = ui::outside_line(text); // the server's words
    if (ok)
        empty_form();
}

void letters_panel::draw(ImVec2 screen_size, const std::vector<net::letter>& letters, const bag& b, icon_cache& icons,
                         std::int64_t now)
{
    if (!open) {
        // The wish to show the Write tab does not survive a closed window.
        show_write = false;
        return;
    }
    // No lower than the room above the bar.
    const float room = hud::window_room(glm::vec2(screen_size.x, screen_size.y)).max.y;
    ImGui::SetNextWindowPos(ImVec2((screen_size.x - 680) / 2, 64));
    // Starting 64 pixels down, the window is 500 high unless the room ends sooner: a room ending
    // at 500 leaves 436.
    ImGui::SetNextWindowSize(ImVec2(680, std::min(500.0f, room - 64)));
    bool still_open = open;
    if (ui::begin_window("Letters", &still_open,
                         ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse)) {
        if (ImGui::BeginTabBar("##letters")) {
            const int unread = static_cast<int>(
                std::count_if(letters.begin(), letters.end(), [](const net::letter& l) { return !l.read; }));
            char box_label[64] = "Letterbox###box";
            // ImGui takes the tab's id from the part after ###, so the tab stays the same one
            // while the unread number in its label changes. The extra spaces leave room for the
            // badge.
            if (unread > 0)
                std::snprintf(box_label, sizeof box_label, "Letterbox  (%d)    ###box", unread);
            const bool box_open = ImGui::BeginTabItem(box_label);
            if (unread > 0) {
                // The tab's rectangle has to be read before its contents are drawn, as they would
                // become the last item.
                const ImVec2 tab_lo = ImGui::GetItemRectMin(), tab_hi = ImGui::GetItemRectMax();
                ui::draw_alert_badge(ImGui::GetWindowDrawList(), ImVec2(tab_hi.x - 7, tab_lo.y + 7), 13);
            }
            if (box_open) {
                if (!status.empty())
                    ImGui::TextDisabled("%s", status.c_str());
                draw_letterbox(letters, icons, now);
                ImGui::EndTabItem();
            }
            // Reply sets show_write earlier in this same draw, so the tab is chosen at once. The
            // flag is cleared at the end of the draw; left set, it would pull the player back to
            // this tab every frame.
            if (ImGui::BeginTabItem("Write", nullptr, show_write ? ImGuiTabItemFlags_SetSelected : 0)) {
                draw_form(b, icons);
                ImGui::EndTabItem();
            }
            ImGui::EndTabBar();
        }
    }
    ImGui::End();
    show_write = false;
    // Goes through set_open so that the close button also drops the throw-away question.
    if (!still_open)
        set_open(false);
}

void letters_panel::draw_letterbox(const std::vector<net::letter>& letters, icon_cache& icons, std::int64_t now)
{
    if (letters.empty()) {
        ImGui::Dummy(ImVec2(0, 120));
        centred_faded("No letters have come.");
        return;
    }
    // Found again by id on each draw, since the list may have been replaced; the pointer is good
    // for this draw only. If the letter has gone, the choice and its question go too.
    const net::letter* shown = nullptr;
    for (const net::letter& l : letters)
        if (l.id == reading_id)
            shown = &l;
    if (shown == nullptr) {
        reading_id = 0;
        confirm_throw = false;
    }

    ImGui::BeginChild("##letters", ImVec2(236, 0), true);
    for (const net::letter& l : letters) {
        // Keeps the low 31 bits, so the id fits a non-negative int.
        ImGui::PushID(static_cast<int>(l.id & 0x7fffffff));
        const ImVec2 lo = ImGui::GetCursorScreenPos();
        if (ImGui::Selectable("##letter", l.id == reading_id, 0, ImVec2(0, 46))) {
            // Choosing a letter withdraws the question, so a Yes meant for one letter cannot fall
            // on another.
            confirm_throw = false;
            // The reading pane follows in the next frame, because shown was found before this
            // press.
            reading_id = l.id;
            // Only the request is made here. The letter keeps its unread look until the list
            // handed to draw says it is read.
            if (!l.read) {
                outgoing = outgoing_letter{};
                outgoing.action = letter_action::read;
                outgoing.letter_id = l.id;
            }
        }
        const ImVec2 hi = ImGui::GetItemRectMax();
        ImDrawList* list = ImGui::GetWindowDrawList();
        ImFont* font = ImGui::GetFont();
        const float size = ImGui::GetFontSize();
        const ui::outside_text sender(l.sender);
        list->AddText(ImVec2(lo.x + 6, lo.y + 4), l.read ? ui::parchment(1) : ui::light_gold(1), sender.begin(),
                      sender.end());
        const std::string when = letter_time_ago(letter_sent_at(l.sent_at), now);
        const float small = size * 0.8f;
        const float when_width = font->CalcTextSizeA(small, 1e6f, 0, when.c_str()).x;
        // An unread row leaves 22 pixels on the right instead of 4, to keep the time clear of the
        // badge.
        list->AddText(font, small, ImVec2(hi.x - (l.read ? 4 : 22) - when_width, lo.y + 4), ui::faded(1), when.c_str());
        std::string line = l.subject.empty() ? "(nothing said of what)" : ui::outside_line(l.subject);
        if (l.items.size() == 1)
            line += "  +1 thing";
        else if (l.items.size() > 1)
            line += "  +" + std::to_string(l.items.size()) + " things";
        // Cuts a long subject at the row's edge, where it would otherwise run on beyond it.
        const ImVec4 clip(lo.x, lo.y, hi.x - 4, hi.y);
        list->AddText(font, size, ImVec2(lo.x + 6, lo.y + 24), l.read ? ui::faded(1) : ui::parchment(1), line.c_str(),
                      line.c_str() + line.size(), 0.0f, &clip);
        if (!l.read)
            ui::draw_alert_badge(list, ImVec2(hi.x - 10, lo.y + 12), 13);
        ImGui::PopID();
    }
    ImGui::EndChild();
    ImGui::SameLine();
    ImGui::BeginChild("##reading", ImVec2(0, 0), true);
    if (shown == nullptr) {
        ImGui::Dummy(ImVec2(0, 110));
        centred_faded("Choose a letter to read it.");
    } else {
        draw_letter(*shown, icons, now);
    }
    ImGui::EndChild();
}

void letters_panel::draw_letter(const net::letter& shown, icon_cache& icons, std::int64_t now)
{
    ImGui::TextUnformatted("From");
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Text, ui::light_gold(1));
    ImGui::TextUnformatted(ui::outside_text(shown.sender).c_str());
    ImGui::PopStyleColor();
    const std::string when = letter_time_ago(letter_sent_at(shown.sent_at), now);
    ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - ImGui::CalcTextSize(when.c_str()).x);
    ImGui::TextDisabled("%s", when.c_str());
    if (!shown.subject.empty()) {
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(ui::outside_text(shown.subject, ui::line_characters).c_str());
        ImGui::PopTextWrapPos();
    }
    ImGui::Separator();
    const bool things = !shown.items.empty();
    // Reserves space below for the buttons and, if there are any, the things sent: of 400 pixels
    // the text gets 282 with things and 356 without. It never gets less than 60, however little is
    // left.
    const float said = std::max(60.0f, ImGui::GetContentRegionAvail().y - (things ? 118.0f : 44.0f));
    ImGui::BeginChild("##said", ImVec2(0, said));
    if (shown.text.empty()) {
        ImGui::TextDisabled("Nothing is written in it.");
    } else {
        // A member used as a buffer, emptied and rebuilt on each draw so that its storage can be
        // reused; the text is limited to letter_body_shown_characters.
        shown_body_.clear();
        ui::append_outside_lines(shown_body_, shown.text, letter_body_shown_characters);
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(shown_body_.c_str(), shown_body_.c_str() + shown_body_.size());
        ImGui::PopTextWrapPos();
    }
    ImGui::EndChild();
    if (things) {
        ui::field_label("Sent with it");
        int k = 0;
        for (const net::letter_item& item : shown.items) {
            ImGui::PushID(k);
            if (k++ > 0)
                ImGui::SameLine();
            // The press is ignored: things in a received letter are only looked at here, and Take
            // all fetches them together.
            item_cell(icons, item.item, item.item_level, static_cast<std::int32_t>(item.count), false);
            ImGui::PopID();
        }
    }
    // While the question stands it takes the place of the usual buttons, and the early return
    // keeps them from being drawn.
    if (confirm_throw) {
        ImGui::PushStyleColor(ImGuiCol_Text, ui::ember(1));
        ImGui::TextUnformatted("Throw it away?");
        ImGui::PopStyleColor();
        if (ui::button("Yes", ui::button_style::secondary, 80)) {
            outgoing = outgoing_letter{};
            outgoing.action = letter_action::throw_away;
            outgoing.letter_id = shown.id;
            confirm_throw = false;
        }
        ImGui::SameLine();
        if (ui::button("Keep it", ui::button_style::secondary, 100))
            confirm_throw = false;
        return;
    }
    if (things) {
        if (ui::button("Take all", ui::button_style::primary, 120)) {
            outgoing = outgoing_letter{};
            outgoing.action = letter_action::take_all;
            outgoing.letter_id = shown.id;
        }
        ImGui::SameLine();
    }
    if (ui::button("Reply", ui::button_style::secondary, 100)) {
        // The receiver is always replaced, but a subject already typed is kept, as is the body.
        // "Swords" becomes "Re: Swords", while a subject that begins with "Re: " gets no second
        // one.
        copy_cut(to, sizeof to, shown.sender);
        if (about[0] == '\0' && !shown.subject.empty()) {
            const bool already = shown.subject.rfind("Re: ", 0) == 0;
            copy_cut(about, sizeof about, already ? shown.subject : "Re: " + shown.subject);
            // The copy above limits bytes and this limits characters, so both are needed.
            cut_characters(about, letter_subject_characters);
        }
        open = true;
        show_write = true;
    }
    ImGui::SameLine();
    // A letter that still holds things cannot be thrown away; they have to be taken first.
    ImGui::BeginDisabled(things);
    if (ui::button("Throw away", ui::button_style::secondary, 130))
        confirm_throw = true;
    ImGui::EndDisabled();
}

// Drops attachments whose slot is out of range, empty, bound, or now holds another thing or plus.
// It must run before the form is drawn, which indexes the bag by these slots without checking.
void letters_panel::prune_attachments(const bag& b)
{
    const auto gone = [&](letter_attachment& a) {
        if (a.bag_slot < 0 || a.bag_slot >= static_cast<std::int64_t>(b.slots().size()))
            return true;
        const bag_slot& slot = b.slots()[static_cast<std::size_t>(a.bag_slot)];
        if (slot.id != a.item_id || slot.level != a.plus || slot.count <= 0 || slot.is_bound())
            return true;
        // If 10 were attached and the slot now holds 4, the count falls to 4. The test above has
        // ruled out an empty slot, so the upper bound is at least 1, as clamp requires.
        a.count = std::clamp(a.count, 1, slot.count);
        return false;
    };
    const std::size_t before = attachments.size();
    std::erase_if(attachments, gone);
    // Any removal may shift the entries, so the selected index could point at a different thing.
    if (attachments.size() != before)
        selected_attachment = -1;
    if (selected_attachment >= static_cast<int>(attachments.size()))
        selected_attachment = -1;
}

void letters_panel::draw_form(const bag& b, icon_cache& icons)
{
    prune_attachments(b);

    ImGui::AlignTextToFramePadding();
    ImGui::TextDisabled("To");
    ImGui::SameLine(64);
    ImGui::SetNextItemWidth(190);
    ImGui::InputTextWithHint("##to", "somebody's name", to, sizeof to, ImGuiInputTextFlags_CharsNoBlank);
    ImGui::SameLine();
    ImGui::TextDisabled("About");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-1);
    ImGui::InputTextWithHint("##about", "a few words", about, sizeof about);
    cut_characters(about, letter_subject_characters);

    ImGui::InputTextMultiline("##body", body, sizeof body, ImVec2(-1, 104));
    const std::size_t characters = utf8_characters(body);
    // Unlike the subject, a body that is too long is not cut: the counter changes colour and Send
    // is disabled until the player shortens it.
    const bool too_long = characters > letter_body_characters;
    {
        char counter[32];
        std::snprintf(counter, sizeof counter, "%d / %d", static_cast<int>(characters),
                      static_cast<int>(letter_body_characters));
        ImFont* font = ImGui::GetFont();
        const float small = ImGui::GetFontSize() * 0.8f;
        const float width = font->CalcTextSizeA(small, 1e6f, 0, counter).x;
        const ImVec2 at(ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x - width,
                        ImGui::GetCursorScreenPos().y);
        ImGui::GetWindowDrawList()->AddText(font, small, at, too_long ? ui::ember(1) : ui::faded(0.8f), counter);
        // The counter was painted without taking up layout space, so this reserves its height.
        ImGui::Dummy(ImVec2(0, small));
    }

    char caption[64];
    std::snprintf(caption, sizeof caption, "Sent with it  --  %d of %d", static_cast<int>(attachments.size()),
                  static_cast<int>(letter_things_max));
    ui::field_label(caption);
    // Removal waits until the loop is over, because erasing inside it would shift the entries
    // still to be drawn.
    int take_out = -1;
    for (std::size_t k = 0; k < letter_things_max; ++k) {
        if (k > 0)
            ImGui::SameLine();
        ImGui::PushID(static_cast<int>(k));
        if (k < attachments.size()) {
            const letter_attachment& a = attachments[k];
            const int slot_count = b.slots()[static_cast<std::size_t>(a.bag_slot)].count;
            if (item_cell(icons, a.item_id, a.plus, a.count, false)) {
                // Goes by what the slot holds, not by the number attached. With 5 in the slot the
                // first press selects the thing and shows the slider, and a second press takes it
                // out; a single thing comes out at the first press.
                if (slot_count > 1 && selected_attachment != static_cast<int>(k))
                    selected_attachment = static_cast<int>(k);
                else
                    take_out = static_cast<int>(k);
            }
            if (selected_attachment == static_cast<int>(k))
                ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), ui::light_gold(1),
                                                    3, 0, 2);
        } else {
            const ImVec2 lo = ImGui::GetCursorScreenPos();
            ImGui::Dummy(ImVec2(cell, cell));
            ImGui::GetWindowDrawList()->AddRect(lo, ImVec2(lo.x + cell, lo.y + cell), ui::bronze(0.5f), 3, 0, 1);
        }
        ImGui::PopID();
    }
    if (take_out >= 0) {
        attachments.erase(attachments.begin() + take_out);
        selected_attachment = -1;
    }

    if (selected_attachment >= 0) {
        letter_attachment& a = attachments[static_cast<std::size_t>(selected_attachment)];
        const int most = b.slots()[static_cast<std::size_t>(a.bag_slot)].count;
        ImGui::TextDisabled("how many -- press it again to take it out");
        ImGui::SetNextItemWidth(-1);
        ImGui::SliderInt("##how_many", &a.count, 1, most, "%d");
        // ImGui lets a player type a number into a slider, and that may lie outside its ends.
        a.count = std::clamp(a.count, 1, most);
    } else {
        ImGui::TextDisabled(attachments.empty() ? "press a thing in your bag to send it"
                                                : "press one to take it back out");
    }

    ui::field_label("Your bag");
    // Leaves 46 pixels below for the Send row.
    ImGui::BeginChild("##bag", ImVec2(0, std::max(52.0f, ImGui::GetContentRegionAvail().y - 46)));
    bool any = false;
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    for (std::size_t i = 0; i < b.slots().size(); ++i) {
        const bag_slot& slot = b.slots()[i];
        if (!slot.filled() || slot.is_bound())
            continue;
        // Stays on the row only if another cell fits. With a spacing of 8 and a right edge at 400,
        // a cell ending at 340 needs 392 and fits; one ending at 352 needs 404 and starts a new
        // row.
        if (any && ImGui::GetItemRectMax().x + spacing + cell <= right)
            ImGui::SameLine();
        any = true;
        const bool attached = std::any_of(attachments.begin(), attachments.end(), [&](const letter_attachment& a) {
            return a.bag_slot == static_cast<std::int64_t>(i);
        });
        ImGui::PushID(static_cast<int>(i));
        // The cell is called first in the condition because the call also draws it; put after the
        // other tests, an attached thing would vanish from the bag.
        if (item_cell(icons, slot.id, slot.level, slot.count, attached) && !attached &&
            attachments.size() < letter_things_max) {
            // A stack is attached whole, and selecting it brings up the slider for lowering the
            // number.
            attachments.push_back(letter_attachment{static_cast<std::int64_t>(i), slot.id, slot.level, slot.count});
            if (slot.count > 1)
                selected_attachment = static_cast<int>(attachments.size()) - 1;
        }
        ImGui::PopID();
    }
    if (!any)
        ImGui::TextDisabled("Nothing in your bag can be sent.");
    ImGui::EndChild();

    // A letter needs a receiver and at least one of a subject, a body or an attached thing.
    const bool can_send = to[0] != '\0' && (about[0] != '\0' || body[0] != '\0' || !attachments.empty()) && !too_long;
    ImGui::BeginDisabled(!can_send);
    if (ui::button("Send", ui::button_style::primary, 130)) {
        outgoing = outgoing_letter{};
        outgoing.action = letter_action::send;
        outgoing.to = to;
        outgoing.about = about;
        outgoing.body = body;
        // The request names things by id, count and plus; the bag slot they came from is not
        // passed on.
        for (const letter_attachment& a : attachments)
            outgoing.items.push_back(bag_slot{a.item_id, a.count, a.plus, 0});
        // Only the old result goes. The form stays as written until set_result reports success.
        status.clear();
    }
    ImGui::EndDisabled();
    if (!status.empty()) {
        ImGui::SameLine();
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(status.c_str());
        ImGui::PopTextWrapPos();
    }
}

} // namespace vessarine
