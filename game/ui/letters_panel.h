// The window "Letters": the letterbox (the letters the server keeps for the player,
// one shown at a time with "Take all", "Reply" and "Throw away") and the "Write" form
// (recipient, subject, a body of up to 300 characters and up to 6 things from the
// bag). The panel never talks to the server: each action leaves one outgoing record
// that the per-frame interface takes every frame and sends, and the server's letter
// results come back through set_result.
//
// One record owned by play for the run; main thread only, inside the ImGui frame.
// Senders, subjects and bodies come from outside and are drawn unformatted.
#pragma once

#include "game/items/bag.h"
#include "game/net/client_records.h"

#include <imgui.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vessarine {

class icon_cache;

inline constexpr std::size_t letter_things_max = 6;
inline constexpr std::size_t letter_subject_characters = 40;
inline constexpr std::size_t letter_body_characters = 300;
// What the reading pane shows of a letter that came (the game's own letters may say
// more than a player can write).
inline constexpr std::size_t letter_body_shown_characters = 2000;
inline constexpr std::size_t letter_recipient_bytes = 12;

struct letter_attachment {
    std::int64_t bag_slot = 0; // index into the bag's 24 slots
    std::string item_id;
    std::uint8_t plus = 0; // upgrade level
    std::int32_t count = 0;
};

enum class letter_action : std::uint32_t { none = 0, send = 1, read = 2, take_all = 3, throw_away = 4 };

struct outgoing_letter {
    letter_action action = letter_action::none;
    std::uint64_t letter_id = 0; // read, take all, throw away
    std::string to, about, body; // send
    std::vector<bag_slot> items; // send: id, level and count of each thing
};

// "just now", "%d min ago", "%d h ago", "1 day ago", "%d days ago". Both times are
// seconds since the epoch and are taken as 0 when negative, so any pair of values
// (sent_at is the server's) gives a text; a letter from the future is "just now".
std::string letter_time_ago(std::int64_t sent_at, std::int64_t now);
// The server's unsigned sent_at as the signed time letter_time_ago takes: values of
// 2^63 and above, which no signed time holds, become the latest one.
std::int64_t letter_sent_at(std::uint64_t sent_at);

// The 44 x 44 item button of both tabs; true when pressed.
bool item_cell(icon_cache& icons, const std::string& item_id, std::uint8_t plus, std::int32_t count, bool dim);

struct letters_panel {
    void set_open(bool value);
    void toggle();
    bool is_open() const { return open; }

    // The pending action, leaving none.
    outgoing_letter take_outgoing();
    // A letter result from the server; an empty text is none. A success empties the
    // form: only a send's result is a success (code 0, "Your letter is on its way.").
    void set_result(const std::string& text, bool ok);
    // Forgets the draft, the letter being read, the last result and any action not
    // yet taken (another hero signs in); the window's open flag stays.
    void clear();

    // now: seconds since the epoch.
    void draw(ImVec2 screen_size, const std::vector<net::letter>& letters, const bag& b, icon_cache& icons,
              std::int64_t now);

    static std::string time_ago(std::int64_t sent_at, std::int64_t now) { return letter_time_ago(sent_at, now); }

    bool open = false;
    bool show_write = false;
    std::uint64_t reading_id = 0; // 0: none
    bool confirm_throw = false;
    char to[13] = {};
    char about[161] = {};
    char body[1201] = {};
    std::vector<letter_attachment> attachments;
    int selected_attachment = -1;
    std::string status;
    outgoing_letter outgoing;

private:
    void draw_letterbox(const std::vector<net::letter>& letters, icon_cache& icons, std::int64_t now);
    void draw_letter(const net::letter& shown, icon_cache& icons, std::int64_t now);
    void draw_form(const bag& b, icon_cache& icons);
    void prune_attachments(const bag& b);
    void empty_form();

    std::string shown_body_; // the letter being read, as shown; keeps its capacity
};

} // namespace vessarine
