// The credentials card and the sign-in flows behind it: the remembered token,
// the browser, the name and password, and Steam.
#include "game/front/front_screen.h"

#include "game/main/ui/imgui_handles.h"
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_ornaments.h"
#include "game/main/ui/ui_outside_text.h"
#include "game/main/ui/ui_palette.h"
#include "game/main/ui/ui_widgets.h"
#include "game/net/open_in_browser.h"
#include "game/net/site_address.h"
#include "game/net/steam.h"
#include "game/net/token_file.h"
#include "game/net/token_refresh.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace vessarine {

using net::connection_state;

namespace {

// The valid() check comes first because waiting on a future without a task is undefined. The zero
// wait only asks, so the frame is not held up.
template <typename T>
bool finished(const std::future<T>& task)
{
    return task.valid() && task.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::int64_t now_seconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Site and token are taken by value and moved into the task, so its thread reads none of the
// screen's fields while the main thread changes them.
std::future<std::string> start_token_refresh(std::string site, std::string token)
{
    return std::async(std::launch::async, [site = std::move(site), token = std::move(token)] {
        return net::refresh_token(site, token, net::token_refresh_timeout_ms);
    });
}

// The lambda is mutable so that it can wipe its own copy of the password once the site has
// answered; captured values would otherwise be const.
std::future<net::password_answer> start_password_sign_in(std::string site, std::string login, std::string password)
{
    return std::async(std::launch::async,
                      [site = std::move(site), login = std::move(login), password = std::move(password)]() mutable {
                          net::password_answer answer =
                              net::password_sign_in(site, login, password, net::password_sign_in_timeout_ms);
                          wipe(password);
                          return answer;
                      });
}

} // namespace

bool front_screen::through_steam() const { return steam_ && steam_->running(); }

// Needs steam_ to be set; the callers come here only after through_steam() held. Setting
// steam_tried keeps the automatic request to a single try, and step 1 makes update_steam_sign_in
// poll for the ticket.
void front_screen::ask_steam_ticket()
{
    steam_tried = true;
    steam_message.clear();
    steam_->request_web_ticket(steam_site_identity);
    steam_step = 1;
}

void front_screen::sign_in_with_token(const std::string& token)
{
    // The count is taken before the send, so an error raised by the send itself already counts as
    // a refusal of this token.
    errors_at_token = client_->error_count();
    client_->send_login_token(token);
    token_sent = true;
}

// With the box unticked a token remembered earlier is dropped too, so the next start does not sign
// in with it.
void front_screen::keep_token(const std::string& token)
{
    if (remember_me) {
        net::save_token(token);
    } else {
        net::forget_token();
    }
}

bool front_screen::reached() const { return client_->state() == connection_state::connected && client_->welcomed(); }

bool front_screen::waiting_on_server() const
{
    const connection_state st = client_->state();
    // Covers three waits: connecting, connected but not yet greeted, and greeted with a token out.
    // A password task is not among them, since it waits on the website.
    return st == connection_state::connecting || (st == connection_state::connected && (!reached() || token_sent));
}

void front_screen::press_cancel()
{
    // The state may have moved on since the button was drawn; stopping then would end a connection
    // that had just signed in.
    if (!waiting_on_server())
        return;
    token_sent = false;
    client_->stop();
}

// Draw_credentials runs this each frame before it draws. Finished tasks and tokens are turned into
// a login token for the game server here, and the connection is judged once at the top so that the
// steps agree on it.
void front_screen::step_sign_in()
{
    const bool connected = reached();

    if (connected && !stored_token_tried && !auto_sign_in && !through_steam()) {
        // Set before the file is read, so a missing or stale token is not loaded again on each
        // frame.
        stored_token_tried = true;
        std::string token = net::load_token();
        if (net::token_usable(token, now_seconds())) {
            refreshing_token = token;
            token_refresh = start_token_refresh(site_url, token);
        }
        wipe(token);
    }

    if (finished(token_refresh)) {
        std::string fresh = token_refresh.get();
        // get() has already emptied the future, so finished() is false from here on and the result
        // is used once.
        token_refresh = {};
        if (!fresh.empty()) {
            // The file this token came from is kept current, whatever the box says now:
            // it was remembered when the player chose so.
            net::save_token(fresh);
            sign_in_with_token(fresh);
        } else {
            // An empty answer means the refresh brought nothing. The old token passed token_usable
            // before the refresh began, so it is tried as it is and the game server decides.
            sign_in_with_token(refreshing_token);
        }
        // Both copies can go now that the token has been handed to the client; wiping
        // refreshing_token earlier would leave the fallback above with nothing to send.
        wipe(fresh);
        wipe(refreshing_token);
    }

    // A refusal is an error that arrived after the token went, not one left from before.
    if (token_sent && connected && client_->error_count() != errors_at_token && !client_->last_error().empty()) {
        // Example: the token went at a count of 4. An old error text still standing at 4 is
        // ignored; once the count reads 5 the token was refused. Clearing the flag makes the
        // sign-in buttons usable again.
        token_sent = false;
        // Otherwise the refused token would be loaded and sent again at the next start.
        net::forget_token();
    }

    if (browser.state() == net::browser_sign_in::token_ready) {
        std::string token = browser.take_token();
        // Kept before the connection is looked at, so a browser sign-in finished while the game
        // server is away can still be remembered.
        keep_token(token);
        if (connected) {
            // When Steam runs, a copy stays in link_token after the wipe below.
            // update_steam_sign_in uses it to tie the Steam account to this one once the server
            // has accepted the token.
            sign_in_with_token(token);
            if (through_steam())
                link_token = token;
        }
        wipe(token);
    }

    if (finished(password_task)) {
        net::password_answer answer = password_task.get();
        password_task = {};
        // An empty token marks a refusal. Only success wipes the password field.
        if (!answer.token.empty()) {
            sign_in_error.clear();
            wipe(password_field, sizeof password_field);
            keep_token(answer.token);
            if (connected)
                sign_in_with_token(answer.token);
        } else {
            sign_in_error = ui::outside_line(answer.error);
        }
        wipe(answer.token);
    }
}

void front_screen::press_sign_in()
{
    // password_task stays valid from its start until step_sign_in takes the answer, so a second
    // press cannot start another task or replace a running one, which would make the frame wait
    // for it.
    if (!reached() || password_task.valid() || token_sent)
        return;
    // The fields are zero-terminated, so a zero first character means empty. A lone blank counts
    // as text and is sent.
    if (!name_field[0] || !password_field[0])
        return;
    sign_in_error.clear();
    // The task wipes its copy once it has its answer; the field keeps what the player
    // typed until the sign-in succeeds, so a refused one can be mended and sent again.
    password_task = start_password_sign_in(site_url, name_field, password_field);
}

// Moves the Steam flow along by at most one answer a frame. steam_step is 0 when idle, 1 while
// waiting for a sign-in ticket, 2 while the website answers it, 3 while waiting for a linking
// ticket and 4 while the website answers that. It runs from draw and not from the credentials
// card, because linking happens after the sign-in, when that card is gone.
void front_screen::update_steam_sign_in()
{
    if (!through_steam())
        return;
    const connection_state st = client_->state();
    const bool connected = reached();

    // The automatic try yields to the other ways in: it waits for a greeted connection, and holds
    // back while a token is out or the browser is open.
    if (connected && !steam_tried && !auto_sign_in && !token_sent && steam_step == 0 &&
        browser.state() != net::browser_sign_in::waiting)
        ask_steam_ticket();

    // Linking waits for logged_in, which shows that the server took the token. Before that the
    // Steam account could be tied to a token that is about to be refused.
    if (!link_token.empty() && steam_step == 0 && st == connection_state::logged_in) {
        steam_->request_web_ticket(steam_site_identity);
        steam_step = 3;
    }

    switch (steam_step) {
    case 1:
    case 3: {
        const std::int32_t ticket_state = steam_->web_ticket_state();
        if (ticket_state == steam::ticket_ready) {
            const std::string ticket = steam_->take_web_ticket();
            // Both ticket waits end here; the step tells which website call the ticket is for. Its
            // answer is looked at from the next frame on.
            if (steam_step == 1) {
                steam_site.sign_in(ticket, steam_->persona_name(), steam_create);
                steam_step = 2;
            } else {
                steam_site.link(link_token, ticket);
                steam_step = 4;
            }
        } else if (ticket_state == steam::ticket_failed) {
            steam_->take_web_ticket();
            steam_message = "Steam would not say who you are. Is it still running?";
            // Without this, a link_token left over at step 0 would make the check above ask for a
            // new ticket again and again while logged in.
            wipe(link_token);
            steam_step = 0;
        }
        break;
    }
    case 2:
    case 4: {
        // No answer yet leaves the step as it is, so the next frame asks again.
        std::optional<net::steam_site::answer> answer = steam_site.take_answer();
        if (!answer)
            break;
        if (steam_step == 2) {
            // Three outcomes: a refusal leaves its message, a Steam account the website does not
            // know yet opens the first-time choice, and otherwise the token goes to the game
            // server if it can still be reached. All of them return to step 0.
            if (!answer->agreed) {
                steam_message = answer->error;
            } else if (answer->first_time) {
                steam_first_time = true;
            } else if (reached()) {
                sign_in_with_token(answer->token);
            }
            steam_step = 0;
        } else {
            link_message =
                answer->agreed ? "Your Steam account now signs in as this account." : ui::outside_line(answer->error);
            // Wiped whether or not the website agreed, so linking is tried once for each browser
            // sign-in and a refusal does not repeat itself.
            wipe(link_token);
            steam_step = 0;
        }
        wipe(answer->token);
        break;
    }
    default:
        break;
    }
}

// ---- the card ------------------------------------------------------------------------------

void front_screen::draw_credentials(ImVec2 size)
{
    const connection_state st = client_->state();
    const bool connected = reached();
    // A server that accepted the connection and never greeted it is still being reached.
    const bool reaching = st == connection_state::connecting || (st == connection_state::connected && !connected);
    const bool down = st == connection_state::offline || st == connection_state::failed;
    // Runs before any widget, so the buttons below already see a token sent or refused in this
    // frame. The connection flags above were read before it.
    step_sign_in();

    const ui::font_set& f = ui::fonts();
    const float title = f.title ? f.title->FontSize : 20.0f;
    const float w = size.x;
    // Sits below the title, which is drawn at the same 0.08 of the height: in a window of 1280 by
    // 800 with a title font of 20 the card starts at 64 + 20 + 76 = 160 and is 390 wide. A window
    // 400 wide gives 360.
    begin_card("##credentials", ImVec2(0.5f * w, 0.08f * size.y + title + 76.0f), ImVec2(0.5f, 0.0f),
               std::min(w - 40.0f, 390.0f));
    ui::section_title("Enter the World");

    const std::string site = site_name();
    // While the browser is open, its "Cancel" takes the place of the Steam and browser buttons.
    // The name and password form below stays.
    if (browser.state() == net::browser_sign_in::waiting) {
        // When the browser could not be opened, the address to open by hand stands
        // alone: there is no browser to finish in.
        const std::string message = browser.message();
        if (message.empty())
            ui::centred_text("Finish signing in in your browser.", f.large_body, ui::parchment(1.0f));
        else
            wrapped(message, f.body, ui::ember(1.0f));
        ImGui::Spacing();
        if (ui::button("Cancel", ui::button_style::secondary))
            browser.stop();
    } else {
        if (through_steam())
            draw_steam_block(connected);
        // In the first-time choice the Steam block offers the browser itself, so a second button
        // for it is left out.
        if (!(through_steam() && steam_first_time)) {
            // One sign-in at a time: a token on its way or a Steam step under way locks the
            // browser button.
            const bool usable = connected && !token_sent && steam_step == 0;
            ImGui::BeginDisabled(!usable);
            bool pressed = false;
            if (through_steam()) {
                // ImGui does not show what follows the two hash signs but uses it for the widget's
                // identity.
                const std::string label = "Use an account from " + site + "##browser";
                pressed = ui::button(label.c_str(), ui::button_style::secondary, 0.0f, ImGui::GetTextLineHeight());
            } else {
                pressed = ui::button("Sign in with your browser", ui::button_style::primary, 0.0f, 40.0f);
            }
            ImGui::EndDisabled();
            if (pressed && usable)
                browser.start(site_url);
        }
        if (browser.state() == net::browser_sign_in::failed) {
            const std::string message = browser.message();
            if (!message.empty()) {
                ImGui::Spacing();
                wrapped(message, f.body, ui::ember(1.0f));
            }
        }
        ui::centred_text("No account? Signing in there makes one.", f.body, ui::faded(1.0f));
    }

    ImGui::Dummy(ImVec2(0, 6));
    const float avail = ImGui::GetContentRegionAvail().x;
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    ui::draw_ornament_rule(ImGui::GetWindowDrawList(), ImVec2(cursor.x + 0.5f * avail, cursor.y + 4.0f), 0.7f * avail,
                           0.6f);
    ImGui::Dummy(ImVec2(avail, 12));
    const std::string or_with = "or with your " + site + " account";
    ui::centred_text(or_with.c_str(), f.small, ui::bronze(1.0f));
    ui::text_field("Name or email", "##name", name_field, sizeof name_field, 0, "your name or email");
    const bool enter = ui::text_field("Password", "##password", password_field, sizeof password_field,
                                      ImGuiInputTextFlags_Password | ImGuiInputTextFlags_EnterReturnsTrue, nullptr);
    ImGui::Checkbox("Remember me", &remember_me);
    ImGui::Dummy(ImVec2(0, 4));

    // Three cases share this place: no connection offers "Try again", a wait shows a disabled
    // button, and a greeted idle connection gives the working one.
    if (down) {
        if (ui::button("Try again", ui::button_style::secondary)) {
            token_sent = false; // it went on the connection that is gone
            client_->connect(server_host, server_port);
        }
    } else if (!connected || password_task.valid() || token_sent) {
        // A sent token waits on the game server as the password task waits on the site.
        ImGui::BeginDisabled(true);
        // Reaching the server alone keeps the words "Sign in"; they change only when a password
        // task or a token is really under way.
        ui::button(password_task.valid() || (connected && token_sent) ? "Signing in...##sign_in" : "Sign in##sign_in",
                   ui::button_style::secondary);
        ImGui::EndDisabled();
        // While the server is silent the player can give up on it and try again.
        if (waiting_on_server() && ui::button("Cancel##server", ui::button_style::secondary))
            press_cancel();
    } else {
        const bool pressed = ui::button("Sign in##sign_in", ui::button_style::secondary);
        // Enter counts only in this branch, so pressing it while disconnected or waiting does
        // nothing.
        if (pressed || enter)
            press_sign_in();
    }

    if (!sign_in_error.empty()) {
        ImGui::Spacing();
        wrapped(sign_in_error, f.body, ui::ember(1.0f));
    }
    draw_links();

    const std::string error = ui::outside_line(client_->last_error());
    // While the server is being reached, an error left from an earlier try is held back. When
    // down, the client's own text comes before the general one.
    if (reaching) {
        ImGui::Spacing();
        wrapped("Reaching the world...", f.body, ui::faded(1.0f));
    } else if (down) {
        ImGui::Spacing();
        wrapped(error.empty() ? std::string("Cannot reach the world.") : error, f.body, ui::ember(1.0f));
    } else if (!error.empty()) {
        ImGui::Spacing();
        wrapped(error, f.body, ui::ember(1.0f));
    }
    end_card();
    // Without "Log out", since nobody is signed in while this card is up.
    draw_leave(size, false);
}

// Shows one of three faces: the first-time choice, the plain Steam button, or a line of waiting
// while a step or a sent token is open. Called only when through_steam() holds, which
// ask_steam_ticket relies on.
void front_screen::draw_steam_block(bool connected)
{
    const ui::font_set& f = ui::fonts();
    const std::string site = site_name();
    if (steam_step == 0 && !token_sent && steam_first_time) {
        ui::centred_text("First time playing through Steam?", f.large_body, ui::parchment(1.0f));
        const std::string line = "If you already play, use your " + site + " account:";
        wrapped(line, f.body, ui::faded(1.0f));
        wrapped("your heroes are there, and Steam signs in as it from now on.", f.body, ui::faded(1.0f));
        ImGui::Spacing();
        ImGui::BeginDisabled(!connected);
        const std::string use = "Use my " + site + " account##use_site";
        if (ui::button(use.c_str(), ui::button_style::primary, 0.0f, 40.0f) && connected) {
            steam_first_time = false;
            // This path ends in linking: the browser's token signs in, stays in link_token, and
            // the Steam account is then joined to it, which keeps the promise made in the text
            // above.
            browser.start(site_url);
        }
        if (ui::button("I'm new here: make me an account", ui::button_style::secondary) && connected) {
            steam_first_time = false;
            // The second ticket goes to the website with this flag set, which is what tells it to
            // make an account instead of asking about the first time again.
            steam_create = true;
            ask_steam_ticket();
        }
        ImGui::EndDisabled();
    } else if (steam_step == 0 && !token_sent) {
        ImGui::BeginDisabled(!connected);
        if (ui::button("Sign in with Steam", ui::button_style::primary, 0.0f, 40.0f) && connected)
            ask_steam_ticket();
        ImGui::EndDisabled();
    } else {
        ui::centred_text("Signing in through Steam...", f.large_body, ui::parchment(1.0f));
    }
    if (!steam_message.empty()) {
        ImGui::Spacing();
        wrapped(steam_message, f.body, ui::ember(1.0f));
    }
    ImGui::Spacing();
}

void front_screen::draw_links()
{
    ImFont* body = or_current(ui::fonts().body);
    // The paths below begin with a slash and are appended directly, so they are joined to the
    // trimmed address and not to site_url.
    const std::string base = net::trim_site(site_url);
    struct link {
        const char* label;
        const char* path;
    };
    for (const link& l :
         {link{"I need an account", "/accounts/signup/"}, link{"Delete my account", "/account/delete"}}) {
        const float text = body->CalcTextSizeA(body->FontSize, FLT_MAX, 0.0f, l.label).x + 4.0f;
        // Centres the link by its measured width: the widest card leaves 390 - 2 * 26 = 338, so a
        // link of 104 is moved in by 117. The lower bound of 0 keeps a text wider than the card
        // from starting left of its edge.
        const float indent = std::max((ImGui::GetContentRegionAvail().x - text) * 0.5f, 0.0f);
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + indent);
        if (ui::button(l.label, ui::button_style::link))
            net::open_in_browser(base + l.path, base);
    }
}

} // namespace vessarine
