/*
 * Keeps the chat's lines and draws them each frame with channel tabs, a scrolling list and a
 * typing row. draw_window places the window and calls draw_body, which picks the lines that pass
 * the tab's filter and has draw_line turn each into coloured runs. Enter parks the typed line in
 * the send fields, from which take_outgoing hands it over once. Scrolling and keyboard focus take
 * effect over several frames, so stick_to_end, last_scroll_, focus_countdown and focus_wait_ carry
 * them from one draw to the next.
 */
#include "game/ui/chat_panel.h"

#include "game/items/item_tooltip.h"
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_outside_text.h"
#include "game/main/ui/ui_palette.h"
#include "game/main/ui/ui_widgets.h"
#include "game/main/ui/ui_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace vessarine {

namespace {

constexpr ImU32 party_orange = IM_COL32(255, 160, 50, 255);

struct channel_look {
    const char* tag;
    ImU32 tag_colour;
    ImU32 text_colour;
};

// An unknown channel gets an empty tag rather than being dropped; its line still takes the tag
// column, so its text lines up with the others.
channel_look look_of(std::uint8_t channel)
{
    switch (channel) {
    case 0:
        return {"City", ui::gold(1.0f), ui::parchment(1.0f)};
    case 1:
        return {"Near", ui::parchment(0.8f), ui::parchment(1.0f)};
    case 2:
        return {"Party", party_orange, ui::parchment(1.0f)};
    case 3:
        return {"World", ui::light_gold(1.0f), ui::light_gold(1.0f)};
    case 4:
        return {"News", ui::gold(1.0f), ui::gold(0.95f)};
    default:
        return {"", ui::parchment(1.0f), ui::parchment(1.0f)};
    }
}

ImFont* small_font()
{
    ImFont* small = ui::fonts().small;
    return small ? small : ImGui::GetFont();
}

// Measures with the small font at its own size; ImGui::CalcTextSize would use the current font and
// give the wrong width for a tag.
float small_width(const std::string& text)
{
    ImFont* font = small_font();
    return font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, text.c_str(), text.c_str() + text.size()).x;
}

struct tab {
    const char* label;
    bool filter_on;
    std::uint8_t channel;
};
// The channel of "All" is a filler: draw_body compares channels only where filter_on is set.
constexpr tab tabs[] = {{"All", false, 0}, {"City", true, 0}, {"Nearby", true, 1}, {"Party", true, 2}};

} // namespace

void chat_log::add(const chat_line& line)
{
    // The sender and the text come from other players: kept as the window shows them.
    chat_line& kept = lines_.emplace_back();
    kept.channel = line.channel;
    kept.game_master = line.game_master;
    ui::append_outside_line(kept.sender, line.sender, ui::name_characters);
    ui::append_outside_line(kept.text, line.text, ui::line_characters);
    // The new line is already in, so at 301 the oldest leaves and 300 remain.
    while (lines_.size() > max_lines)
        lines_.pop_front();
}

bool chat_panel::take_outgoing(std::uint8_t& channel, std::string& text)
{
    if (!send_pending)
        return false;
    channel = send_channel;
    text = std::move(send_text);
    // A moved-from string has no promised content, so it is emptied by hand.
    send_text.clear();
    send_pending = false;
    return true;
}

// Builds the line's runs in order (tag, GM mark, sender, then the text with its links) and lays
// them out by hand. Rows are broken here only between runs: one that does not fit starts the next
// row whole.
void chat_panel::draw_line(const chat_line& line, float tag_width, float available)
{
    const channel_look look = look_of(line.channel);
    // The runs of every line go through one kept list; its strings keep their
    // capacity from frame to frame.
    std::size_t used = 0;
    // Hands out the next slot, growing the list when all are used. Growth can move the runs, so a
    // reference must be done with before the next call. The text, colour and fixed flag keep their
    // old values until the caller sets them.
    const auto next = [&]() -> chat::text_run& {
        if (used == runs_.size())
            runs_.emplace_back();
        chat::text_run& run = runs_[used++];
        run.item_id.clear();
        run.plus = 0;
        run.width = 0;
        return run;
    };
    chat::text_run& tag = next();
    tag.text.assign(look.tag);
    tag.colour = look.tag_colour;
    tag.fixed = true;
    // A width set here is used instead of a measured one, so every tag fills the same column and
    // what follows starts at one x.
    tag.width = tag_width;
    if (!line.sender.empty()) {
        if (line.game_master) {
            chat::text_run& gm = next();
            gm.text.assign("GM");
            gm.colour = ui::light_gold(1.0f);
            gm.fixed = true;
        }
        chat::text_run& sender = next();
        sender.text.assign(line.sender);
        sender.text.append(": ");
        sender.colour = look.tag_colour;
        sender.fixed = false;
    }
    // Slots past the returned count may hold leftovers of a longer line, so the loop below ends at
    // used and not at runs_.size().
    used = chat::split_links_reusing(line.text, look.text_colour, runs_, used);

    ImFont* small = small_font();
    // Lowers the small text onto the baseline of the normal font: ascents of 14 and 11 give 3
    // pixels. Rounded down to stay on whole pixels.
    const float baseline_shift = std::floor(ImGui::GetFont()->Ascent - small->Ascent);
    float running = 0.0f;
    for (std::size_t i = 0; i < used; ++i) {
        const chat::text_run& run = runs_[i];
        const char* begin = run.text.c_str();
        const char* end = begin + run.text.size();
        float width = 0.0f;
        if (run.fixed)
            width = run.width > 0.0f ? run.width : small_width(run.text) + 7.0f;
        else
            width = ImGui::CalcTextSize(begin, end).x;
        if (i > 0) {
            // With 300 pixels available and 250 taken, a run of 60 would reach 310: it goes to a
            // new row and running restarts at 60.
            if (running + width <= available)
                ImGui::SameLine(0.0f, 0.0f);
            else
                running = 0.0f;
        }
        running += width;

        // Most of the 300 lines lie outside the list's view: they only take their
        // place, without being measured again or drawn.
        const ImVec2 size(width, ImGui::GetTextLineHeight());
        if (!ImGui::IsRectVisible(size)) {
            ImGui::Dummy(size);
            continue;
        }
        if (run.fixed) {
            // The Dummy moves the cursor, so the position is read before it. The Dummy holds the
            // place in the layout while the text goes straight to the draw list in the small font.
            const ImVec2 at = ImGui::GetCursorScreenPos();
            ImGui::Dummy(size);
            ImGui::GetWindowDrawList()->AddText(small, small->FontSize, ImVec2(at.x, at.y + baseline_shift), run.colour,
                                                begin, end);
            continue;
        }
        ImGui::PushStyleColor(ImGuiCol_Text, run.colour);
        ImGui::TextUnformatted(begin, end);
        ImGui::PopStyleColor();
        if (!run.item_id.empty())
            show_item_tooltip(run.item_id, run.plus, nullptr, false);
    }
}

void chat_panel::draw_body()
{
    bool end_asked = false; // a tab change this frame wants the list's end
    if (ImGui::BeginTabBar("##channels")) {
        for (const tab& t : tabs) {
            if (!ImGui::BeginTabItem(t.label))
                continue;
            // Only the selected tab gets this far. A newly picked channel tab also points the
            // input at its channel; "All" leaves say_channel as it was.
            const bool differs = t.filter_on != filter_on || (t.filter_on && t.channel != filter_channel);
            if (differs) {
                stick_to_end = true;
                end_asked = true;
                filter_on = t.filter_on;
                filter_channel = t.channel;
                if (t.filter_on)
                    say_channel = t.channel;
            }
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }

    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, 6.0f);
    // A negative height leaves that much free at the bottom: one row for the input and 4 pixels.
    const float list_height = -(ImGui::GetFrameHeightWithSpacing() + 4.0f);
    if (ImGui::BeginChild("##lines", ImVec2(0, list_height), false)) {
        float tag_width = 0.0f;
        // Measured over the tags look_of can give, not over the lines in view, so the column keeps
        // its width from tab to tab. A new tag belongs in both places.
        for (const char* name : {"City", "Near", "Party", "World", "News"})
            tag_width = std::max(tag_width, small_width(name));
        tag_width += 8.0f;
        const float available = ImGui::GetContentRegionAvail().x;
        for (const chat_line& line : log.lines()) {
            // World and News pass every filter: the Party tab shows channels 2, 3 and 4.
            const bool always = line.channel == 3 || line.channel == 4;
            if (!always && filter_on && line.channel != filter_channel)
                continue;
            draw_line(line, tag_width, available);
        }
        // Scrolling to the end is asked for the next frame, so a reader's scroll up made
        // this frame would be undone by it and the list could never leave its end:
        // a view that moved up since the last frame stops following.
        if (!end_asked && ImGui::GetScrollY() < last_scroll_ - 0.5f)
            stick_to_end = false;
        // Works from the cursor, which now stands below the last line, so it has to come after the
        // loop; 1.0 puts that spot at the bottom of the view.
        if (stick_to_end)
            ImGui::SetScrollHereY(1.0f);
        // Taken from the real position, with 2 pixels of slack, so a reader who scrolls back down
        // to the end follows new lines again.
        stick_to_end = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 2.0f;
        last_scroll_ = ImGui::GetScrollY();
    }
    ImGui::EndChild();
    ImGui::PopStyleVar();

    if (!filter_on) {
        const char* label = "City";
        ImU32 tint = 0;
        if (say_channel == 1) {
            label = "Nearby";
            tint = ui::parchment(0.8f);
        } else if (say_channel == 2) {
            label = "Party";
            tint = party_orange;
        }
        // Each press moves on one channel: 0, 1, 2, then 0 again.
        if (ui::chip(label, true, tint, 70.0f))
            say_channel = static_cast<std::uint8_t>((say_channel + 1) % 3);
        ImGui::SameLine();
    }

    // From 2, the first draw leaves 1 and the second reaches 0 and asks. The keyboard request goes
    // to the next widget, so none may be put between this and the input.
    if (focus_countdown > 0 && --focus_countdown == 0) {
        ImGui::SetWindowFocus();
        ImGui::SetKeyboardFocusHere();
        // ImGui makes the input active in the frame after the one that asks.
        focus_wait_ = 2;
    }

    const char* hint = say_channel == 2 ? "Talk to your party"
        : say_channel == 1              ? "Talk to those nearby"
                                        : "Talk to the city";
    ImGui::SetNextItemWidth(-FLT_MIN);
    constexpr ImGuiInputTextFlags flags = ImGuiInputTextFlags_EnterReturnsTrue |
        ImGuiInputTextFlags_CallbackCharFilter | ImGuiInputTextFlags_CallbackEdit;
    const bool entered =
        ImGui::InputTextWithHint("##say", hint, input, sizeof input, flags, chat::input_limit_filter, input);
    // The wait only runs once the countdown is over: 2 becomes 1 in the asking frame, 0 in the
    // next, and at -1 in the one after the panel gives up.
    if (taking_focus_ && (ImGui::IsItemActive() || (focus_countdown == 0 && --focus_wait_ < 0)))
        taking_focus_ = false;
    const ImVec2 input_min = ImGui::GetItemRectMin();
    const ImVec2 input_max = ImGui::GetItemRectMax();
    if (entered) {
        // Enter on an empty input sends nothing. The channel is stored with the text, so a tab
        // change before take_outgoing cannot redirect the line.
        if (input[0] != '\0') {
            send_pending = true;
            send_text = input;
            send_channel = say_channel;
            stick_to_end = true;
        }
        input[0] = '\0';
    }

    // Shown from 201 characters on, just above the input and 10 pixels in from its right edge; it
    // changes colour once the limit is reached.
    if (const int count = chat::utf8_length(input); count > 200) {
        const std::string counter = std::to_string(count) + "/" + std::to_string(chat::input_char_limit);
        const ImVec2 size = ImGui::CalcTextSize(counter.c_str());
        const ImVec2 at(input_max.x - 10.0f - size.x, input_min.y - 1.0f - size.y);
        const ImU32 colour = count >= chat::input_char_limit ? ui::ember(1.0f) : ui::faded(1.0f);
        ImGui::GetWindowDrawList()->AddText(at, colour, counter.c_str());
    }
}

void chat_panel::draw_window(const hud::box& place)
{
    ImGui::SetNextWindowPos(ImVec2(place.min.x, place.min.y));
    ImGui::SetNextWindowSize(ImVec2(place.max.x - place.min.x, place.max.y - place.min.y));
    ImGui::SetNextWindowBgAlpha(0.55f);
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing;
    // Stops the build when the flag set or ImGui's values change: 0x2 + 0x4 + 0x8 + 0x100 +
    // 0x1000.
    static_assert(flags == 0x110e);
    if (ui::begin_window("chat", nullptr, flags))
        draw_body();
    else
        taking_focus_ = false; // collapsed: the input is not there to take it
    ImGui::End();
}

} // namespace vessarine
