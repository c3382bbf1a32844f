// vessarine::front_screen: the screen before the world. The player signs in (the
// remembered web token, the browser, a name and password, or Steam), sees the
// account's heroes standing on the character stage, makes new ones and sends the
// chosen one into the world.
//
// The per-frame decisions (the token steps, the Steam flow, the automatic sign-in,
// the create-and-await logic) are plain member functions apart from the ImGui
// drawing, so that a test can drive them frame by frame with a stand-in client.
// The website calls run as tasks on threads of their own; the screen polls their
// futures without waiting and drops them once it has the result.
//
// Main thread only, no lock. play owns the one instance for the whole run; it points
// to, and does not own, the client, the Steam wrapper, the preview and the stage.
// Text from the server or the website is drawn unformatted; passwords and tokens are
// never shown or logged.
#pragma once

#include "game/front/front_link.h"
#include "game/main/ui/ui_picture.h"
#include "game/net/browser_sign_in.h"
#include "game/net/token_refresh.h"
#include "game/net/steam_site.h"

#include <imgui.h>

#include <array>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vessarine {

class character_preview;
class character_stage;

namespace net {
class client;
}

// One calling a new hero may take.
struct calling_row {
    const char* id;
    const char* name;
    const char* description;
    const char* holds;
};
extern const std::array<calling_row, 4> callings;

// 3 to 12 ASCII letters and digits.
bool is_valid_hero_name(const std::string& name);
// The calling's shown name; "Adventurer" for an id not in the table.
const char* calling_name(const std::string& id);
// "Smorcs" for "smorcs", else "Humans".
const char* side_word(const std::string& side);
// A level name as the player reads it: '-' and '_' become blanks and start words
// with a capital; the first character is a capital; blanks start no word.
std::string readable_level_name(const std::string& name);
// The first boost, in list order, above the hero's level; null when none.
const net::boost* boost_above(const std::vector<net::boost>& boosts, std::int64_t hero_level);
// "1 boost to spend", "2 boosts to spend".
std::string boosts_to_spend(std::size_t count);
// Keeps only the ASCII letters and digits of the zero-terminated text, in place.
void keep_letters_and_digits(char* text);

inline constexpr std::size_t max_heroes = 20;

class front_screen {
public:
    // The client is not owned and may be any link (tests give a stand-in).
    front_screen(front_link* client, const std::string& picture_path);
    // The game's own client.
    front_screen(net::client& client, const std::string& picture_path);
    ~front_screen();
    front_screen(const front_screen&) = delete;
    front_screen& operator=(const front_screen&) = delete;

    // ---- wiring --------------------------------------------------------------------
    void set_site(const std::string& url);
    void set_steam(vessarine::steam* steam);
    void set_steam(front_steam* steam) { steam_ = steam; }
    void set_preview(character_preview* preview) { preview_ = preview; }
    void set_stage(character_stage* stage) { stage_ = stage; }
    void set_server(const std::string& host, int port);
    void set_auto_sign_in(const std::string& name, const std::string& password, const std::string& side);

    // ---- per frame -----------------------------------------------------------------
    void draw(ImVec2 size);

    // ---- queries -------------------------------------------------------------------
    bool signed_in() const;
    bool playing() const;
    bool stage_shown() const;
    character_preview* hero_preview() const;
    std::string stage_side() const;
    bool take_exit_request();

    void log_out();

    // ---- the per-frame decisions (draw runs them; tests call them directly) ------------
    // draw's first step: a token that signed the account in has done its work, and
    // one sent on a connection that is gone is answered by nobody.
    void settle_sent_token();
    // draw_credentials' steps 1 to 5: the stored token, the refresh result, a refused
    // token, the browser's token and the password result.
    void step_sign_in();
    void update_steam_sign_in();
    bool through_steam() const;
    void ask_steam_ticket();
    void sign_in_with_token(const std::string& token);
    void keep_token(const std::string& token);
    // "Sign in" pressed (or Enter in the password field): starts the password task
    // when nothing else is under way and both fields hold text. The fields keep
    // what the player typed; the task signs in with copies of its own.
    void press_sign_in();
    // The card can sign in: connected, and the server greeted the connection. Until
    // then a server that accepted and says nothing is still being reached.
    bool reached() const;
    // The card waits on the game server: still reaching it, or a sent token not yet
    // answered. "Cancel" then ends the connection, and "Try again" starts over.
    bool waiting_on_server() const;
    void press_cancel();
    // The automatic sign-in; dt in seconds.
    void step_auto_sign_in(float dt);
    // draw_heroes' steps 1 to 4.
    void settle_heroes();
    void press_create();
    // After the new-hero card's name field: a new refusal makes "Create" usable again.
    void settle_create();
    // The views of the heroes screen that show the server's refusals.
    enum notice_views : int { no_view = 0, hero_list_view = 1, new_hero_view = 2, sign_in_view = 3 };
    // The server's last error text when that view is the one shown and the text came
    // since it opened; empty otherwise.
    std::string notice(int view) const;
    bool can_create() const;
    void press_enter_world();

    // ---- state (read by tests and the drawing) ---------------------------------------
    bool exit_requested = false;
    float stage_fade = 0.0f;
    std::string boost_to_confirm;
    bool new_hero_open = false;
    bool name_focused = false;
    std::uint64_t heroes_at_create = 0;
    bool awaiting_new_hero = false;
    std::uint64_t errors_at_create = 0; // the client's error count when "Create" was pressed
    std::string name_at_create;         // the name "Create" sent; its refusal shows while the field holds it
    // The view refusals belong to now, the client's error count when it opened, and
    // the interface frame last drawn (a gap means the world was shown in between).
    int notice_view = no_view;
    std::uint64_t errors_seen = 0;
    int drawn_frame = -2;
    std::string server_host = "127.0.0.1";
    std::uint16_t server_port = 7777;
    net::browser_sign_in browser;
    std::string site_url;
    bool stored_token_tried = false;
    bool token_sent = false;
    std::uint64_t errors_at_token = 0; // the client's error count when the token went
    std::string refreshing_token;
    std::future<std::string> token_refresh;
    net::steam_site steam_site;
    std::int32_t steam_step = 0;
    bool steam_tried = false;
    bool steam_first_time = false;
    bool steam_create = false;
    std::string steam_message;
    std::string link_token;
    char name_field[256] = {};
    char password_field[256] = {};
    bool remember_me = true;
    std::future<net::password_answer> password_task;
    std::string sign_in_error;
    char new_hero_name[64] = {};
    std::int32_t calling = 0;
    std::int32_t new_hero_side = 0;
    std::int32_t chosen_hero = 0;
    std::string link_message;
    bool auto_sign_in = false;
    std::string auto_side = "humans";
    std::string auto_password; // the automatic sign-in's password, kept only until "login" is sent
    bool auto_login_sent = false;
    bool auto_account_sent = false;
    bool auto_hero_sent = false;
    bool auto_enter_sent = false;
    float auto_timer = 0.0f;
    std::uint64_t errors_at_login = 0; // the client's error count when "login" went

private:
    void begin_card(const char* id, ImVec2 position, ImVec2 pivot, float width);
    void end_card();
    void draw_leave(ImVec2 size, bool with_log_out);
    void draw_credentials(ImVec2 size);
    void draw_steam_block(bool connected);
    void draw_links();
    void draw_heroes(ImVec2 size);
    void draw_hero_list(ImVec2 size);
    void draw_new_hero(ImVec2 size);
    void draw_chosen_hero(ImVec2 size);
    void draw_enter(const net::character_entry& hero, float cx, float y);
    std::string site_name() const;
    const net::character_entry* chosen() const;
    // Text from outside, unformatted and wrapped, in the font (null: the current one).
    static void wrapped(const std::string& text, ImFont* font, ImU32 colour);

    std::unique_ptr<front_link> own_link_;
    front_link* client_;
    ui::picture background_;
    front_steam* steam_ = nullptr;
    std::unique_ptr<front_steam> own_steam_;
    character_preview* preview_ = nullptr;
    character_stage* stage_ = nullptr;
};

// Wipes a text buffer so a password does not linger in memory.
void wipe(char* buffer, std::size_t size);
void wipe(std::string& text);

} // namespace vessarine
