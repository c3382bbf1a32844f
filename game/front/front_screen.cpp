/*
 * Runs the frame of the screen before the world: it brings the sign-in state up to date, fades the
 * backdrop over the stage, and then draws either the credentials card or the heroes. The
 * connection state read through client_ decides which, so signing in or losing the connection
 * switches the view without a separate flag. The steps in draw run before the drawing and share
 * token_sent, the error counts and the hero flags with it. The rest is the card frame both views
 * can use, the log-out, and small text helpers for names, levels and boosts.
 */
#include "game/front/front_screen.h"

#include "game/front/character_preview.h"
#include "game/front/character_stage.h"
#include "game/main/ui/imgui_handles.h"
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_ornaments.h"
#include "game/main/ui/ui_palette.h"
#include "game/main/ui/ui_widgets.h"
#include "game/main/settings.h"
#include "game/net/site_address.h"
#include "game/net/token_file.h"

#include <algorithm>
#include <cstring>

namespace vessarine {

using net::connection_state;

// Writes through a volatile pointer because a compiler may drop plain writes to memory that is not
// read again, which is just the case for a password about to go away.
void wipe(char* buffer, std::size_t size)
{
    volatile char* p = buffer;
    for (std::size_t i = 0; i < size; ++i)
        p[i] = 0;
}

// The overwrite must come before clear(), which sets the size to 0 and would leave nothing to loop
// over.
void wipe(std::string& text)
{
    wipe(text.data(), text.size());
    text.clear();
}

front_screen::front_screen(front_link* client, const std::string& picture_path)
    : client_(client)
    , background_(picture_path)
{
    set_site(default_site_url);
}

// own_link_ is declared before client_, and members are initialised in that order, so get()
// already sees the new adapter here. Swapping the two declarations would break this.
front_screen::front_screen(net::client& client, const std::string& picture_path)
    : own_link_(std::make_unique<client_link>(client))
    , client_(own_link_.get())
    , background_(picture_path)
{
    set_site(default_site_url);
}

// The futures are destroyed after this body, and a future from std::async waits for its task, so
// closing the screen during a website call lasts until that call returns.
front_screen::~front_screen()
{
    wipe(password_field, sizeof password_field);
    wipe(auto_password);
}

// The address is kept twice: site_url serves the browser, the token refresh and the password
// sign-in, while steam_site holds its own. Change both together through here.
void front_screen::set_site(const std::string& url)
{
    site_url = url;
    steam_site.set_site(url);
}

// Wraps the real Steam object in an adapter the screen owns. Null removes the adapter and clears
// steam_, which makes through_steam() false and stops the Steam flow.
void front_screen::set_steam(vessarine::steam* steam)
{
    if (!steam) {
        own_steam_.reset();
        steam_ = nullptr;
        return;
    }
    own_steam_ = std::make_unique<steam_link>(*steam);
    steam_ = own_steam_.get();
}

// Only stores the address; it is used at the next connect from "Try again" or log_out. The port
// should lie in 0 to 65535, since the cast keeps just the low 16 bits.
void front_screen::set_server(const std::string& host, int port)
{
    server_host = host;
    server_port = std::uint16_t(port);
}

bool front_screen::signed_in() const
{
    const connection_state st = client_->state();
    return st == connection_state::logged_in || st == connection_state::playing;
}

bool front_screen::playing() const { return client_->state() == connection_state::playing; }

bool front_screen::stage_shown() const { return stage_ && stage_->ready() && signed_in(); }

// May be null: without a shown stage it returns whatever set_preview was given.
character_preview* front_screen::hero_preview() const { return stage_shown() ? stage_->hero_preview() : preview_; }

// The chosen hero's side decides, unless a new hero is being made or there are none; then the side
// picked for the new hero does.
std::string front_screen::stage_side() const
{
    const auto& heroes = client_->characters();
    if (!new_hero_open && !heroes.empty()) {
        const std::int64_t last = std::int64_t(heroes.size()) - 1;
        // The list can be shorter than the choice expects: with 3 heroes and chosen_hero at 5,
        // index 2 is used. The empty check above matters here too, as clamp needs its upper bound
        // not to be below 0.
        return heroes[std::size_t(std::clamp<std::int64_t>(chosen_hero, 0, last))].side;
    }
    return new_hero_side != 0 ? "smorcs" : "humans";
}

// Reading the request clears it, so one press of "Exit" is reported once.
bool front_screen::take_exit_request()
{
    const bool was = exit_requested;
    exit_requested = false;
    return was;
}

void front_screen::settle_sent_token()
{
    // Signed in, the token has done its work; with the connection gone (failed,
    // stopped, or starting over) its answer will never come.
    const connection_state st = client_->state();
    if (token_sent && st != connection_state::connected)
        token_sent = false;
}

void front_screen::draw(ImVec2 size)
{
    // A refusal belongs to the view it came to: the views start afresh after the
    // world. The sign-in card shows every refusal while it is up; one that came in the
    // burst that signed the account in is shown by the heroes view it opened.
    const int frame = ImGui::GetFrameCount();
    // drawn_frame starts at -2, so the first draw counts as a gap as well. If frame 100 was drawn
    // last, 101 carries on and 250 starts afresh.
    if (frame != drawn_frame + 1) {
        notice_view = no_view;
    } else if (!signed_in()) {
        notice_view = sign_in_view;
    }
    drawn_frame = frame;
    if (!signed_in()) {
        // This baseline follows the count while signed out and stands still after sign-in. If it
        // was 3 on the last signed-out frame and the sign-in burst brings a fourth error, that one
        // still counts as new.
        errors_seen = client_->error_count();
        // A new sign-in (after "Try again" as after "Log out") decides on its own list.
        new_hero_open = false;
        awaiting_new_hero = false;
    }
    // Must run before the automatic and Steam steps, which would otherwise act on a token_sent
    // left from a connection that has ended.
    settle_sent_token();
    if (auto_sign_in && !playing())
        step_auto_sign_in(ImGui::GetIO().DeltaTime);
    update_steam_sign_in();

    ImDrawList* back = ImGui::GetBackgroundDrawList();
    if (stage_ && signed_in())
        stage_->set_side(stage_side());

    float alpha = 1.0f;
    float fade = 0.0f;
    if (stage_shown()) {
        // The fade takes 0.8 seconds: at 60 frames a second each frame adds about 0.021, so it
        // ends after some 48 frames. If the stage stops being shown, fade stays 0 and the picture
        // is back at full strength at once.
        fade = stage_fade + ImGui::GetIO().DeltaTime / 0.8f;
        if (fade < 1.0f) {
            alpha = 1.0f - fade;
        } else {
            fade = 1.0f;
            alpha = 0.0f;
        }
    }
    stage_fade = fade;

    background_.draw_backdrop(size, 0.25f, alpha);
    // The vignette eases with the same fade, from 0.9 down to 0.75 once the stage stands alone.
    ui::draw_vignette(back, size, 0.9f - 0.15f * stage_fade);
    const bool in = signed_in();
    ui::draw_gold_title(back, ImVec2(0.5f * size.x, (in ? 0.03f : 0.08f) * size.y), "Vessarine Vevoze");
    if (in) {
        draw_heroes(size);
    } else {
        draw_credentials(size);
    }
}

namespace {

constexpr ImGuiWindowFlags screen_card_flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
    ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
    ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings;

} // namespace

// Pair each call with end_card, which pops the three style values pushed here. The height of 0
// lets ImGui fit the window to its content.
void front_screen::begin_card(const char* id, ImVec2 position, ImVec2 pivot, float width)
{
    ImGui::SetNextWindowPos(position, ImGuiCond_Always, pivot);
    ImGui::SetNextWindowSize(ImVec2(width, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(26, 30));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 6));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin(id, nullptr, screen_card_flags);
}

void front_screen::end_card()
{
    // Position and size must be read before End(), while this window is still the current one. The
    // frame is drawn last because the height depends on the content, and it goes to the background
    // list so that it lies behind the text.
    const ImVec2 p = ImGui::GetWindowPos();
    const ImVec2 s = ImGui::GetWindowSize();
    ImGui::End();
    ImGui::PopStyleVar(3);
    ui::draw_ornate_frame(ImGui::GetBackgroundDrawList(), p, ImVec2(p.x + s.x, p.y + s.y), 1.0f);
}

void front_screen::draw_leave(ImVec2 size, bool with_log_out)
{
    // Two buttons of 96 and the spacing of 8 make 200; "Exit" alone needs 96.
    const float width = with_log_out ? 200.0f : 96.0f;
    ImGui::SetNextWindowPos(ImVec2(size.x - 24.0f, 24.0f), ImGuiCond_Always, ImVec2(1, 0));
    ImGui::SetNextWindowSize(ImVec2(width, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 0));
    ImGui::Begin("##leave", nullptr, screen_card_flags);
    if (with_log_out) {
        if (ui::button("Log out", ui::button_style::secondary, 96.0f))
            log_out();
        ImGui::SameLine();
    }
    if (ui::button("Exit", ui::button_style::secondary, 96.0f))
        exit_requested = true;
    ImGui::End();
    ImGui::PopStyleVar(2);
}

// Returns the screen to a fresh sign-in. The remembered token is forgotten and stored_token_tried
// is set, so that the new connection opened at the end does not sign the same account straight
// back in. The typed name stays in its field; the password is wiped.
void front_screen::log_out()
{
    net::forget_token();
    browser.stop();
    stored_token_tried = true;
    token_sent = false;
    wipe(password_field, sizeof password_field);
    chosen_hero = 0;
    new_hero_open = false;
    awaiting_new_hero = false;
    link_message.clear();
    if (preview_)
        preview_->clear();
    if (stage_)
        stage_->clear_heroes();
    client_->connect(server_host, server_port);
}

std::string front_screen::site_name() const { return net::site_host(site_url); }

void front_screen::wrapped(const std::string& text, ImFont* font, ImU32 colour)
{
    ImGui::PushFont(or_current(font));
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::PushTextWrapPos(0.0f);
    // The end pointer is passed and no format string is involved, so a percent sign in outside
    // text is drawn as it stands.
    ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

// ---- words of the hero cards ------------------------------------------------------------

const std::array<calling_row, 4> callings{{
    {"magician", "Magician", "Fire, frost and lightning, called down from afar.", "staves and books"},
    {"priest", "Priest", "Heals the faithful, or turns to the shadow.", "staves and books"},
    {"rogue", "Rogue", "Poison and shadow: a blade in each hand, or a bow and eyes like a wolf's.", "daggers and bows"},
    {"warrior", "Warrior", "Plate, shield and fury at the front of the line.", "swords, axes, hammers and shields"},
}};

namespace {

// Compares plain ranges instead of asking the locale, so the bytes of accented UTF-8 letters are
// refused everywhere alike.
bool ascii_alnum(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

} // namespace

bool is_valid_hero_name(const std::string& name)
{
    if (name.size() < 3 || name.size() > 12)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return ascii_alnum(static_cast<unsigned char>(c)); });
}

const char* calling_name(const std::string& id)
{
    for (const calling_row& row : callings)
        if (id == row.id)
            return row.name;
    return "Adventurer";
}

const char* side_word(const std::string& side) { return side == "smorcs" ? "Smorcs" : "Humans"; }

// "black-fen_road" becomes "Black Fen Road". A blank already in the name clears start like any
// other character, so "old mill" becomes "Old mill".
std::string readable_level_name(const std::string& name)
{
    std::string out;
    out.reserve(name.size());
    bool start = true;
    for (char c : name) {
        if (c == '-' || c == '_') {
            out += ' ';
            start = true;
            continue;
        }
        out += start ? upper(c) : c;
        start = false;
    }
    return out;
}

// Strictly above: a hero at level 20 gets nothing from a boost to 20. The result points into the
// given list, so the caller must keep that list alive, which matters as boosts_owned returns a
// temporary.
const net::boost* boost_above(const std::vector<net::boost>& boosts, std::int64_t hero_level)
{
    for (const net::boost& b : boosts)
        if (std::int64_t(b.target_level) > hero_level)
            return &b;
    return nullptr;
}

std::string boosts_to_spend(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " boost to spend" : " boosts to spend");
}

// The write position never passes the read position, so no second buffer is needed: "An-na 7"
// becomes "Anna7". The text must not be null.
void keep_letters_and_digits(char* text)
{
    char* out = text;
    for (const char* in = text; *in; ++in)
        if (ascii_alnum(static_cast<unsigned char>(*in)))
            *out++ = *in;
    *out = 0;
}

} // namespace vessarine
