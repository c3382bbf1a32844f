// vessarine::gm_panel: the "game master" window, for an account the server marks as
// a game master. Three pages: "Items" makes any item of the item table, "Bosses"
// calls a boss up or sends every called-up boss away, "Players & levels" makes the
// game master unseen (and five times as quick), kicks, bans and unbans players and
// closes or opens levels. The window records at most one command per frame, which
// the per-frame interface takes and sends; the server's answer lines are shown at
// its foot. Kick, ban and closing a level ask to be confirmed first. One instance
// owned by play; main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vessarine {

struct item_def;

namespace net {
struct gm_boss;
struct player_entry;
} // namespace net

// The command codes as the window produces them.
enum class gm_code : std::uint8_t {
    unseen_on = 0,
    unseen_off = 1,
    kick = 2,  // the player's name
    ban = 3,   // the player's name
    unban = 4, // the typed name
    close_level = 5,
    open_level = 6,
    make_item = 7,    // "<item id> <level> <count>"
    call_up_boss = 8, // the boss's id
    send_bosses_away = 9,
};

// The item list's search: id, name, rarity name and kind name joined by single
// spaces, in small letters, holds the filter (already in small letters; an empty
// filter matches every item).
bool gm_item_matches(const item_def& item, const std::string& lowered_filter);
// The most "how many" allows: 12 for an item that does not stack, else 4 x stack_max.
std::int32_t gm_most_items(const item_def& item);

class gm_panel {
public:
    struct command {
        bool pending = false;
        std::uint8_t code = 0;
        std::string text;
    };

    void toggle() { set_open(!open_); }
    void open() { set_open(true); }
    void close() { set_open(false); }
    bool is_open() const { return open_; }
    bool is_unseen() const { return unseen_; }
    void set_unseen(bool unseen) { unseen_ = unseen; }
    // The hero's speed factor: 5 while unseen, else 1.
    float speed_factor() const { return unseen_ ? 5.0f : 1.0f; }

    // Every frame for a game master: new_replies are kept (the last six) whether or
    // not the window is open; the window shows players (the other players present)
    // and bosses (what the server offers).
    void draw(const std::vector<net::player_entry>& players, std::vector<std::string> new_replies,
              const std::vector<net::gm_boss>& bosses);

    // The command of this frame, handed out and reset.
    command take_command();

    const std::vector<std::string>& replies() const { return replies_; }
    std::int32_t item_level() const { return item_level_; }
    std::int32_t item_count() const { return item_count_; }

private:
    void set_open(bool open);
    void set_command(gm_code code, std::string text);
    void draw_items();
    void draw_bosses(const std::vector<net::gm_boss>& bosses);
    void draw_players(const std::vector<net::player_entry>& players);
    // A button that needs a second press: the first swaps it for the question with
    // "yes" and "no". True when confirmed.
    bool confirmed_button(const char* id, const char* label, bool small, const std::string& subject);

    bool open_ = false;
    bool unseen_ = false;
    command command_;
    char typed_name_[48] = {};
    char level_name_[48] = {};
    std::string chosen_boss_;
    char item_filter_[48] = {};
    std::string chosen_item_;
    std::int32_t item_level_ = 0;
    std::int32_t item_count_ = 1;
    std::vector<std::string> replies_;
    // The button waiting for its confirmation (its ImGui id, 0 when none waits) and
    // the name it acts on; a changed name asks again.
    std::uint32_t confirming_ = 0;
    std::string confirming_subject_;
    std::string lowered_; // scratch for the filter
};

} // namespace vessarine
