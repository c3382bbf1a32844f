// The heroes view of the front screen: the account's heroes, the chosen one on the
// stage with "Enter the World" and the level boosts, the new-hero card, and the
// automatic sign-in.
#include "game/front/front_screen.h"

#include "game/front/character_preview.h"
#include "game/front/outfit.h"
#include "game/main/ui/imgui_handles.h"
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_ornaments.h"
#include "game/main/ui/ui_outside_text.h"
#include "game/main/ui/ui_palette.h"
#include "game/main/ui/ui_widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vessarine {

using net::connection_state;

namespace {

constexpr ImGuiWindowFlags card_flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
    ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
    ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings;

// Needs a capacity of at least 1, for the closing zero. The cut counts bytes: with a capacity of
// 13, a name of 15 bytes keeps its first 12.
void copy_cut(char* to, std::size_t capacity, const std::string& from)
{
    const std::size_t n = std::min(from.size(), capacity - 1);
    std::memcpy(to, from.data(), n);
    to[n] = 0;
}

// Keeps an index within the four callings before it is used on the table.
int clamped_calling(std::int32_t calling) { return std::clamp(calling, 0, 3); }

// 48 points on an axis-aligned ellipse, the first at angle 0.
void fill_ellipse(ImDrawList* list, ImVec2 centre, ImVec2 radii, ImU32 colour)
{
    // The points are 7.5 degrees apart and the last is at 352.5, so the first is not repeated; the
    // fill closes the shape itself.
    ImVec2 points[48];
    for (int i = 0; i < 48; ++i) {
        const float a = float(i) / 48.0f * 6.28318530718f;
        points[i] = ImVec2(centre.x + radii.x * std::cos(a), centre.y + radii.y * std::sin(a));
    }
    list->AddConvexPolyFilled(points, 48, colour);
}

// Passes the end of the text explicitly, so the view needs no closing zero.
void text_in(ImDrawList* list, ImFont* font, ImVec2 at, ImU32 colour, std::string_view text)
{
    list->AddText(font, font->FontSize, at, colour, text.data(), text.data() + text.size());
}

// The name field's filter: ASCII letters and digits pass, anything else is dropped.
int drop_all_but_alnum(ImGuiInputTextCallbackData* data)
{
    const ImWchar c = data->EventChar;
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    return keep ? 0 : 1;
}

} // namespace

// Only stores what step_auto_sign_in will send later. The name serves twice, for the account and
// for a first hero.
void front_screen::set_auto_sign_in(const std::string& name, const std::string& password, const std::string& side)
{
    copy_cut(name_field, sizeof name_field, name);
    wipe(auto_password);
    // Cut to what the password field could hold, so the automatic sign-in sends the same password
    // as one typed by hand.
    auto_password = password.substr(0, sizeof password_field - 1);
    copy_cut(new_hero_name, sizeof new_hero_name, name);
    auto_side = side;
    new_hero_side = side == "smorcs" ? 1 : 0;
    auto_sign_in = true;
}

// Acts at most once per 0.9 of summed dt, and then on the connection state it finds. Each request
// has its own flag, set just before sending, so a slow answer does not make the next pass send it
// again.
void front_screen::step_auto_sign_in(float dt)
{
    auto_timer += dt;
    if (auto_timer < 0.9f)
        return;
    auto_timer = 0.0f;
    const connection_state st = client_->state();
    if (st == connection_state::connected) {
        if (!auto_login_sent) {
            auto_login_sent = true;
            // Taken before the login goes out, so that a later difference means an error came
            // after it. Until then the passes in this state do nothing.
            errors_at_login = client_->error_count();
            client_->send_login(name_field, auto_password);
        } else if (!auto_account_sent && client_->error_count() != errors_at_login) {
            // The login was refused: make the account.
            auto_account_sent = true;
            client_->send_create_account(name_field, auto_password);
            // The account request is the last one that needs the password, and its flag keeps this
            // branch from running again with an empty one.
            wipe(auto_password);
        }
    } else if (st == connection_state::logged_in) {
        wipe(auto_password);
        const auto& heroes = client_->characters();
        if (!heroes.empty()) {
            if (!auto_enter_sent) {
                auto_enter_sent = true;
                client_->send_enter_world(heroes.front().id);
            }
        } else if (!auto_hero_sent) {
            auto_hero_sent = true;
            client_->send_create_character(new_hero_name, auto_side, "magician");
        }
    }
}

// Brings the view's state in line with the hero list as it is now. It has to run before the
// drawing, which relies on the choice being in range and on notice_view being current.
void front_screen::settle_heroes()
{
    const std::size_t n = client_->characters().size();
    // A created hero is recognised by the list growing past its length at the request, and is
    // taken to be the last entry: with 2 heroes then and 3 now, index 2 is chosen.
    if (awaiting_new_hero && heroes_at_create < n) {
        awaiting_new_hero = false;
        new_hero_open = false;
        chosen_hero = std::int32_t(n - 1);
    }
    // An empty list says the account has no heroes only once it has come: on a slow
    // link "logged in" arrives first.
    if (!awaiting_new_hero && n == 0 && client_->characters_received())
        new_hero_open = true;
    // The inner max keeps the upper bound from falling to -1 on an empty list, which std::clamp
    // does not allow. With 3 heroes a choice of 5 becomes 2; with none it becomes 0, and chosen
    // returns null.
    chosen_hero = std::clamp<std::int32_t>(chosen_hero, 0, std::max<std::int32_t>(std::int32_t(n) - 1, 0));
    // Lets the name field ask for the keyboard again the next time the card opens.
    if (!new_hero_open)
        name_focused = false;
    const int view = new_hero_open ? new_hero_view : hero_list_view;
    // Changing view marks the errors so far as seen. With 3 errors when the card opens, the fourth
    // is shown there; going back to the list then takes 4 as seen, and the list starts without it.
    if (view != notice_view) {
        // From the sign-in card the count stays as its last frame saw it.
        if (notice_view != sign_in_view)
            errors_seen = client_->error_count();
        notice_view = view;
    }
}

// Gives the last error only to the view that settle_heroes recorded, and only if the count has
// moved since. A card opened by a click in this frame gets nothing until the next frame has
// recorded it.
std::string front_screen::notice(int view) const
{
    if (view != notice_view || client_->error_count() == errors_seen)
        return {};
    return ui::outside_line(client_->last_error());
}

// Also false while a request is unanswered, so a second press cannot send a second hero.
bool front_screen::can_create() const { return is_valid_hero_name(new_hero_name) && !awaiting_new_hero; }

// The state at the time of the request is noted before sending, because the answer is recognised
// by comparing with it: a longer list is success (settle_heroes), a higher error count is refusal
// (settle_create), and the name tells whether the refusal still concerns what is typed.
void front_screen::press_create()
{
    if (!can_create())
        return;
    awaiting_new_hero = true;
    heroes_at_create = client_->characters().size();
    errors_at_create = client_->error_count();
    name_at_create = new_hero_name;
    client_->send_create_character(new_hero_name, new_hero_side != 0 ? "smorcs" : "humans",
                                   callings[std::size_t(clamped_calling(calling))].id);
}

// Handles only the refusal, which frees "Create" for another try and leaves the card open.
void front_screen::settle_create()
{
    // A refusal is a new error, even one that reads like the last.
    if (awaiting_new_hero && client_->error_count() != errors_at_create)
        awaiting_new_hero = false;
}

// Null for an empty list or an index outside it. The pointer leads into the client's list, so
// fetch it anew each frame and do not keep it.
const net::character_entry* front_screen::chosen() const
{
    const auto& heroes = client_->characters();
    if (heroes.empty() || chosen_hero < 0 || std::size_t(chosen_hero) >= heroes.size())
        return nullptr;
    return &heroes[std::size_t(chosen_hero)];
}

void front_screen::press_enter_world()
{
    if (const net::character_entry* hero = chosen())
        client_->send_enter_world(hero->id);
}

// The order shows in the frame: a click in the list already changes the hero drawn after it, while
// typing in the new-hero card reaches the figure and its caption one frame later, as that card is
// drawn last.
void front_screen::draw_heroes(ImVec2 size)
{
    settle_heroes();
    draw_hero_list(size);
    draw_chosen_hero(size);
    if (new_hero_open)
        draw_new_hero(size);
    draw_leave(size, true);
}

void front_screen::draw_hero_list(ImVec2 size)
{
    const float w = size.x;
    const float h = size.y;
    const ui::font_set& f = ui::fonts();
    const auto& heroes = client_->characters();
    const std::size_t n = heroes.size();
    // On a screen 1920 wide the margin is 76.8 and the width stops at 310; at 1000 wide they are
    // 40 and 260. Below 700 the margin stays at 28.
    begin_card("##heroes", ImVec2(std::max(0.04f * w, 28.0f), 0.16f * h), ImVec2(0, 0), std::min(0.26f * w, 310.0f));
    ui::section_title("Your Heroes");
    if (n == 0) {
        if (client_->characters_received())
            ui::centred_text("Nobody yet.", f.large_body, ui::faded(1.0f));
    } else {
        // Each hero counts for 56 and the list takes at most half the height. On a screen 1080
        // high, 9 heroes need 504 and fit; 10 need 560, so the list stops at 540 and keeps its
        // scrollbar.
        const float list_height = std::min(0.5f * h, float(n) * 56.0f);
        ImGuiWindowFlags flags = ImGuiWindowFlags_NoBackground;
        if (float(n) * 56.0f <= 0.5f * h)
            flags |= ImGuiWindowFlags_NoScrollbar;
        ImGui::BeginChild("##list", ImVec2(0, list_height), false, flags);
        ImFont* name_font = or_current(f.button);
        ImFont* body_font = or_current(f.body);
        ImDrawList* list = ImGui::GetWindowDrawList();
        for (std::size_t i = 0; i < n; ++i) {
            const net::character_entry& hero = heroes[i];
            // While the new-hero card is open no row is marked, though chosen_hero keeps its value
            // for when the card closes.
            const bool is_chosen = !new_hero_open && std::int32_t(i) == chosen_hero;
            // Read before the button is placed, because the button moves the cursor on; the row is
            // then painted over this same rectangle.
            const ImVec2 p = ImGui::GetCursorScreenPos();
            const ImVec2 row(ImGui::GetContentRegionAvail().x, 50.0f);
            // All rows use the label "##card", so the index is what tells their buttons apart.
            ImGui::PushID(int(i));
            // An invisible button may not have a width of zero, hence the minimum of 1 when there
            // is no room.
            if (ImGui::InvisibleButton("##card", ImVec2(std::max(row.x, 1.0f), row.y))) {
                chosen_hero = std::int32_t(i);
                new_hero_open = false;
            }
            const bool hovered = ImGui::IsItemHovered();
            // Sends the id of this very row, so it does not depend on the choice made by the first
            // click.
            if (hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
                client_->send_enter_world(hero.id);
            ImGui::PopID();
            const ImVec2 q(p.x + row.x, p.y + row.y);
            if (is_chosen) {
                list->AddRectFilled(p, q, IM_COL32(74, 52, 28, 230), 12.0f);
                list->AddRect(p, q, ui::gold(1.0f), 12.0f, 0, 1.5f);
            } else if (hovered) {
                list->AddRectFilled(p, q, IM_COL32(46, 36, 27, 220), 12.0f);
                list->AddRect(p, q, ui::gold(0.6f), 12.0f, 0, 1.0f);
            } else {
                list->AddRectFilled(p, q, IM_COL32(22, 18, 15, 200), 12.0f);
                list->AddRect(p, q, ui::bronze(0.5f), 12.0f, 0, 1.0f);
            }
            const ImVec2 emblem(p.x + 26.0f, p.y + 25.0f);
            // Colours given straight to the draw list do not take on the style's alpha, so it is
            // worked in by hand: 0.5 becomes 127.
            const int a = int(std::clamp(ImGui::GetStyle().Alpha, 0.0f, 1.0f) * 255.0f);
            const ImU32 side_colour = hero.side == "smorcs" ? IM_COL32(150, 36, 30, a) : IM_COL32(36, 64, 140, a);
            list->AddCircleFilled(emblem, 14.0f, side_colour, 32);
            list->AddCircle(emblem, 14.0f, is_chosen ? ui::gold(1.0f) : ui::gold(0.7f), 32, 1.2f);
            ui::draw_diamond(list, emblem, is_chosen ? ui::light_gold(1.0f) : ui::light_gold(0.8f), 6.5f);
            text_in(list, name_font, ImVec2(p.x + 50.0f, p.y + 7.0f),
                    is_chosen ? ui::light_gold(1.0f) : ui::parchment(1.0f), ui::outside_text(hero.name).view());
            // A longer line is cut at 127 bytes by snprintf, so names of any length fit the
            // buffer.
            char line[128];
            std::snprintf(line, sizeof line, "Level %d %s of the %s", int(hero.level), calling_name(hero.class_name),
                          side_word(hero.side));
            text_in(list, body_font, ImVec2(p.x + 50.0f, p.y + 26.0f), ui::faded(1.0f), line);
        }
        ImGui::EndChild();
    }
    ImGui::Dummy(ImVec2(0, 4));
    if (!new_hero_open) {
        // At the limit a note replaces the button, so the card cannot be opened from here.
        if (n >= max_heroes) {
            ImGui::PushFont(or_current(f.body));
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
            ImGui::Text("%zu heroes, as many as an account may have.", max_heroes);
            ImGui::PopStyleColor();
            ImGui::PopFont();
        } else if (ui::button("Create a new hero", ui::button_style::secondary)) {
            new_hero_open = true;
            // The card starts with an empty name, but keeps the side and calling picked last.
            // Clearing name_at_create as well lets a new refusal show whatever is typed.
            std::memset(new_hero_name, 0, sizeof new_hero_name);
            name_at_create.clear();
        }
    }
    // A refused "enter world" or boost says why here, where the player looks.
    if (const std::string refusal = notice(hero_list_view); !refusal.empty()) {
        ImGui::Spacing();
        wrapped(refusal, f.body, ui::ember(1.0f));
    }
    end_card();
}

void front_screen::draw_new_hero(ImVec2 size)
{
    const float w = size.x;
    const ui::font_set& f = ui::fonts();
    // Mirrors the list's card: the same margin, taken from the right edge and with the right
    // corner as its anchor.
    begin_card("##new_hero", ImVec2(w - std::max(0.04f * w, 28.0f), 0.16f * size.y), ImVec2(1, 0),
               std::min(0.28f * w, 330.0f));
    ui::section_title("A New Hero");
    // Asked again until the field has it: a card that opens is measured in a hidden
    // first frame, which drops a focus request.
    if (!name_focused)
        ImGui::SetKeyboardFocusHere();
    // Filtered as typed (and pasted), so the field shows the name that will be sent;
    // the pass after it catches a name put there another way.
    ui::text_field("Name", "##new_name", new_hero_name, 13, 0, "letters and numbers, up to 12", drop_all_but_alnum);
    // Asks about the item just drawn, so it has to follow the field directly. Once the field has
    // been active the focus request stops, and the player can move to other controls.
    if (ImGui::IsItemActive())
        name_focused = true;
    keep_letters_and_digits(new_hero_name);

    auto caption = [&](const char* text) {
        ImGui::Dummy(ImVec2(0, 2));
        ImGui::PushFont(or_current(f.small));
        ImGui::PushStyleColor(ImGuiCol_Text, ui::gold(0.85f));
        ImGui::Indent(14.0f);
        ImGui::TextUnformatted(text);
        ImGui::Unindent(14.0f);
        ImGui::PopStyleColor();
        ImGui::PopFont();
    };
    caption("Side");
    // Two chips to a row with 8 kept for the gap: 300 of room gives 146 each.
    const float half = (ImGui::GetContentRegionAvail().x - 8.0f) * 0.5f;
    if (ui::chip("Humans of Kafkamur", new_hero_side == 0, 0, half))
        new_hero_side = 0;
    ImGui::SameLine();
    if (ui::chip("Smorcs of Anzor", new_hero_side == 1, 0, half))
        new_hero_side = 1;
    caption("Calling");
    // Only the odd entries stay on the line of the one before, which makes two rows of two.
    for (int i = 0; i < 4; ++i) {
        if (i % 2 == 1)
            ImGui::SameLine();
        if (ui::chip(callings[std::size_t(i)].name, calling == i, 0, half))
            calling = i;
    }
    ImGui::Dummy(ImVec2(0, 2));
    const calling_row& row = callings[std::size_t(clamped_calling(calling))];
    ui::large_text(row.description, ui::parchment(1.0f));
    const std::string holds = std::string("Holds ") + row.holds + ".";
    ui::large_text(holds.c_str(), ui::faded(1.0f));
    ImGui::PushFont(or_current(f.body));
    ImGui::PushStyleColor(ImGuiCol_Text, ui::bronze(1.0f));
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(
        "Both are for life: your side decides which cities admit you, your calling what you may ever hold.");
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::PopFont();
    ImGui::Dummy(ImVec2(0, 4));

    // Worked out after the field and its filter, so it already counts what was typed in this
    // frame.
    const bool usable = can_create();
    ImGui::BeginDisabled(!usable);
    if (ui::button("Create", ui::button_style::primary, 0.0f, 40.0f))
        press_create();
    ImGui::EndDisabled();
    // An empty field shows its hint; a name begun but too short says why "Create" waits.
    if (new_hero_name[0] && !is_valid_hero_name(new_hero_name)) {
        ImGui::PushFont(or_current(f.body));
        ImGui::PushStyleColor(ImGuiCol_Text, ui::faded(1.0f));
        ImGui::TextUnformatted("At least 3 letters and numbers, up to 12.");
        ImGui::PopStyleColor();
        ImGui::PopFont();
    }

    // Without heroes there is nothing to go back to, and settle_heroes would open the card again
    // once the empty list has come.
    if (!client_->characters().empty()) {
        ImFont* body = or_current(f.body);
        // Moves the cursor by half of the room left over: with 300 available and 32 for the word,
        // by 134. The max keeps it from moving left when there is too little room.
        const float text = body->CalcTextSizeA(body->FontSize, FLT_MAX, 0.0f, "Back").x + 4.0f;
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max((ImGui::GetContentRegionAvail().x - text) * 0.5f, 0.0f));
        if (ui::button("Back", ui::button_style::link)) {
            new_hero_open = false;
            // Gives up waiting, not the request itself: a hero that still arrives joins the list
            // but no longer takes over the choice.
            awaiting_new_hero = false;
        }
    }

    // Comes after the button, so a refusal makes "Create" usable from the next frame.
    settle_create();
    // Only what came since the card opened: an old refusal does not haunt a new card,
    // and the answer to a name goes once another name is typed.
    const bool same_name = name_at_create.empty() || name_at_create == new_hero_name;
    // If "Bob" was refused, typing "Boba" hides the reason, and going back to "Bob" shows it again
    // as long as no view change has marked it seen.
    if (const std::string refusal = same_name ? notice(new_hero_view) : std::string(); !refusal.empty()) {
        ImGui::Spacing();
        wrapped(refusal, f.body, ui::ember(1.0f));
    }
    end_card();
}

// Shows the hero being made while the card is open, else the chosen one, else an empty place. A
// new hero is shown with an empty outfit, since worn is filled only from an existing entry.
void front_screen::draw_chosen_hero(ImVec2 size)
{
    const net::character_entry* hero = chosen();
    std::string calling_id, side, name;
    outfit worn;
    if (new_hero_open) {
        calling_id = callings[std::size_t(clamped_calling(calling))].id;
        side = new_hero_side != 0 ? "smorcs" : "humans";
        name = new_hero_name[0] ? std::string(new_hero_name) : std::string("A new hero");
    } else if (hero) {
        calling_id = hero->class_name;
        side = hero->side;
        name = ui::outside_line(hero->name, ui::name_characters);
        worn.weapon = hero->weapon;
        worn.weapon_level = hero->weapon_level;
        worn.offhand = hero->offhand;
        worn.offhand_level = hero->offhand_level;
        worn.armour = hero->armour;
    }

    // Everything hangs on the screen size: at 1600 by 1000 the figure's window is 650 by 520 from
    // y 150, its name starts at 670 and the "Enter the World" card at 750.
    const float cx = 0.5f * size.x;
    const float H = 0.52f * size.y;
    const float top = 0.15f * size.y;
    const float W = 1.25f * H;
    ImDrawList* back = ImGui::GetBackgroundDrawList();
    // Stands in for the ground when the stage is not shown. Six ellipses lie on one another with
    // an alpha of 12 each: the rim is covered once, the middle six times, adding up to about a
    // quarter, so the glow fades outwards.
    if (!calling_id.empty() && !stage_shown())
        for (int k = 6; k >= 1; --k)
            fill_ellipse(back, ImVec2(cx, top + 0.87f * H),
                         ImVec2(0.5f * W * float(k) / 6.0f, 0.045f * H * float(k) / 6.0f), IM_COL32(255, 196, 110, 12));

    ImGui::SetNextWindowPos(ImVec2(cx - 0.5f * W, top));
    ImGui::SetNextWindowSize(ImVec2(W, H));
    // Without padding or border the preview fills the window exactly. Both settings stay pushed
    // until after End, where they are popped together.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin("##chosen", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    if (character_preview* p = hero_preview()) {
        if (!calling_id.empty()) {
            p->set_look(calling_id, side, worn);
        } else {
            // With nobody to show, the look set in an earlier frame has to be taken off, or the
            // preview would keep it.
            p->clear();
        }
        p->draw(glm::vec2(W, H));
    } else {
        // Holds the same space while there is no preview.
        ImGui::Dummy(ImVec2(W, H));
    }
    if (!name.empty()) {
        const ui::font_set& f = ui::fonts();
        ImFont* heading = or_current(f.heading);
        // Drawn on the background list because the text lies below the window, whose own draw list
        // would clip it.
        ui::draw_centred_text(back, heading, ImVec2(cx, top + H), name.c_str(), ui::light_gold(1.0f));
        const float y = top + H + (f.heading ? f.heading->FontSize : 16.0f);
        ui::draw_ornament_rule(back, ImVec2(cx, y + 6.0f), std::min(W, 280.0f), 0.8f);
        char line[256]; // the level name alone may take 32 four-byte characters and "..."
        // The hero may be null on the first path. The second needs no check: without the card, a
        // name that is not empty can only have come from an existing hero.
        if (new_hero_open) {
            std::snprintf(line, sizeof line, "%s of the %s", calling_name(calling_id), side_word(side));
        } else {
            std::snprintf(line, sizeof line, "Level %d %s of the %s  \xC2\xB7  last seen in %s", int(hero->level),
                          calling_name(calling_id), side_word(side),
                          readable_level_name(ui::outside_line(hero->level_name, ui::name_characters)).c_str());
        }
        ui::draw_centred_text(back, or_current(f.body), ImVec2(cx, y + 14.0f), line, ui::faded(1.0f));
    }
    ImGui::End();
    ImGui::PopStyleVar(2);

    // A hero still being made has no id to enter with, so the button and its boosts wait until the
    // card is closed.
    if (!new_hero_open && hero)
        draw_enter(*hero, cx, top + H + 80.0f);
}

void front_screen::draw_enter(const net::character_entry& hero, float cx, float y)
{
    ImGui::SetNextWindowPos(ImVec2(cx, y), ImGuiCond_Always, ImVec2(0.5f, 0.0f));
    // 266 is the button's 250 plus the padding of 8 on both sides; a height of 0 lets the window
    // grow with the boost question.
    ImGui::SetNextWindowSize(ImVec2(266, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 8));
    ImGui::Begin("##enter", nullptr, card_flags);
    const bool pressed = ui::button("Enter the World", ui::button_style::primary, 250.0f, 42.0f);
    // The Enter key counts once a press: key repeat does not send it again.
    const bool key = !ImGui::GetIO().WantTextInput && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false);
    // One condition for both, so a click and the key in the same frame send a single request.
    if (pressed || key)
        press_enter_world();

    // Kept in a local for the rest of the function, because b is picked from it and is read down
    // to the last button.
    const std::vector<net::boost> boosts = client_->boosts_owned();
    const net::boost* b = boost_above(boosts, hero.level);
    if (!b) {
        // Drops a question left open, so it does not come back by itself when a boost is on offer
        // again.
        boost_to_confirm.clear();
    } else {
        ImGui::Dummy(ImVec2(0, 4));
        // Holds the name of the boost being asked about, so the first press only asks. If another
        // boost comes on offer, the names differ and the plain button returns, and a "Yes" can
        // only spend the boost named when the question was opened.
        if (boost_to_confirm != b->name) {
            char label[64];
            std::snprintf(label, sizeof label, "Boost to level %d##boost", int(b->target_level));
            if (ui::button(label, ui::button_style::secondary, 250.0f, 30.0f))
                boost_to_confirm = b->name;
            const std::string count = boosts_to_spend(boosts.size());
            ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 250.0f);
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
            ImGui::TextUnformatted(count.c_str());
            ImGui::PopStyleColor();
            ImGui::PopTextWrapPos();
        } else {
            const std::string ask = "Take " + ui::outside_line(hero.name, ui::name_characters) + " to level " +
                std::to_string(b->target_level) + "? This spends the boost and cannot be undone.";
            ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 250.0f);
            ImGui::PushStyleColor(ImGuiCol_Text, ui::light_gold(1.0f));
            ImGui::TextUnformatted(ask.c_str());
            ImGui::PopStyleColor();
            ImGui::PopTextWrapPos();
            // Two buttons of 121 leave 8 of the 250 for the gap. The part after "##" is not shown
            // and only belongs to the button's id.
            const bool yes = ui::button("Yes##boost", ui::button_style::primary, 121.0f, 30.0f);
            ImGui::SameLine();
            const bool not_now = ui::button("Not now##boost", ui::button_style::secondary, 121.0f, 30.0f);
            if (yes)
                client_->send_redeem_boost(b->name, hero.id);
            // Either answer closes the question, without waiting for the server. If the boost is
            // refused, the reason appears under the hero list, and trying again takes both
            // presses.
            if (yes || not_now)
                boost_to_confirm.clear();
        }
    }
    ImGui::End();
    ImGui::PopStyleVar();
}

} // namespace vessarine
