// The requests of vessarine::net::client: one sender per client-to-server message.
// Each checks its precondition, builds the body in the one reused writer and queues
// it. Main thread only; a sender touches a shared member under the mutex for that
// step alone, before it builds the body.
#include "game/net/client.h"

#include <cmath>

namespace vessarine::net {

namespace {

// The text up to (not including) the byte that begins its 256th UTF-8 character.
std::string_view cut_chat_text(std::string_view text)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        // Bytes 0x80 to 0xBF only continue a character already counted, so the count rises on lead
        // bytes alone and the cut falls in front of a whole character. An e with an acute accent,
        // C3 A9, counts once, at C3.
        if (byte >= 0x80 && byte <= 0xBF)
            continue; // continuation byte
        // The count goes up before the comparison, so a text of exactly the limit passes whole.
        // With a limit of 3, "abcd" is cut when d raises the count to 4, and "abc" is returned.
        if (++characters > chat_text_characters)
            return text.substr(0, i);
    }
    // Both returns give a view into the caller's text, not a copy, so that text must outlive the
    // use of the result.
    return text;
}

} // namespace

// The returned reference is writer_ itself, so two bodies cannot be built side by side: a sender
// has to queue its body before anything calls start again.
message_writer& client::start(message_kind kind)
{
    writer_.restart(kind);
    return writer_;
}

// ---------------------------------------------------------------- account and heroes

void client::send_login(const std::string& account, const std::string& password)
{
    {
        std::lock_guard lock(mutex_);
        // A sign-in by password has no token, so one kept from an earlier token sign-in is
        // dropped, along with the skins known for the previous account.
        web_token_.clear();
        skins_owned_.clear();
        skin_worn_.clear();
    }
    auto& w = start(message_kind::login);
    w.put_string(account);
    w.put_string(password);
    queue(w);
}

// Clears the same three members as send_login and writes the same two strings in the same order;
// the message kind alone tells the server that the account is new.
void client::send_create_account(const std::string& account, const std::string& password)
{
    {
        std::lock_guard lock(mutex_);
        web_token_.clear();
        skins_owned_.clear();
        skin_worn_.clear();
    }
    auto& w = start(message_kind::create_account);
    w.put_string(account);
    w.put_string(password);
    queue(w);
}

// Both branches forget the stored token and skins, so a caller need not do so whichever it picks.
void client::send_credentials(bool create, const std::string& account, const std::string& password)
{
    if (create)
        send_create_account(account, password);
    else
        send_login(account, password);
}

// The token is kept in web_token_ as well as sent, and replaces whatever an earlier sign-in or
// refresh left there.
void client::send_login_token(const std::string& token)
{
    {
        std::lock_guard lock(mutex_);
        web_token_ = token;
    }
    auto& w = start(message_kind::login_token);
    w.put_string(token);
    queue(w);
}

// Stores the new token exactly as send_login_token does, so web_token_ holds the one sent last.
// The separate kind marks this as a refresh and not a sign-in.
void client::send_token_refresh(const std::string& token)
{
    {
        std::lock_guard lock(mutex_);
        web_token_ = token;
    }
    auto& w = start(message_kind::token_refresh);
    w.put_string(token);
    queue(w);
}

// There is no playing() check here or in the two senders below: they work on the account's heroes,
// not on a unit in a level.
void client::send_create_character(const std::string& name, const std::string& side, const std::string& class_name)
{
    auto& w = start(message_kind::create_character);
    w.put_string(name);
    w.put_string(side);
    w.put_string(class_name);
    queue(w);
}

// This is the 64-bit id of a character_entry, not one of the 32-bit ids that name units in a
// level.
void client::send_enter_world(std::uint64_t hero_id)
{
    auto& w = start(message_kind::enter_world);
    w.put_u64(hero_id);
    queue(w);
}

void client::send_redeem_boost(const std::string& boost_name, std::uint64_t hero_id)
{
    auto& w = start(message_kind::redeem_boost);
    w.put_string(boost_name);
    w.put_u64(hero_id);
    queue(w);
}

// The client does not wait for an answer. It queues the request, then falls back to logged_in and
// at once forgets the other players, the party and any pending invitation, since they belong to
// the world being left.
void client::leave_world()
{
    queue(start(message_kind::leave_world));
    move_state(connection_state::logged_in);
    players_.clear();
    party_.clear();
    drop_party_invitation();
}

// Only asks: skin_worn_ keeps its old value here, so skin_worn() does not show the new choice on
// the strength of this call.
void client::send_wear_skin(const std::string& skin_id)
{
    auto& w = start(message_kind::wear_skin);
    w.put_string(skin_id);
    queue(w);
}

// ---------------------------------------------------------------- moving and travelling

void client::send_move(float x, float y, float z, float facing, motion how, float dt)
{
    if (!playing())
        return;
    // Meant to be called each frame with the frame time: the clock gathers dt, and calls that come
    // before the interval is full return without comparing or sending anything.
    move_clock_ += dt;
    if (move_clock_ < move_send_interval)
        return;
    // The clock restarts from zero even if the checks below send nothing, so an unmoved player is
    // looked at again only after another full interval. Time beyond the interval is dropped, not
    // carried over.
    move_clock_ = 0;
    // The first move, and any change of motion, skips the distance test and is sent even from the
    // same spot.
    if (move_sent_ && how == sent_motion_) {
        const float dx = x - sent_x_, dy = y - sent_y_, dz = z - sent_z_;
        const float moved = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Both differences must be small to stay silent. They are measured from the last values
        // sent, not from the last frame, so slow drift still adds up: at 0.004 a check, the third
        // reaches 0.012 and is sent.
        if (moved < 0.01f && std::fabs(facing - sent_facing_) < 0.5f)
            return;
    }
    // These are the values the next comparison starts from, so they change only when a move really
    // goes out.
    move_sent_ = true;
    sent_x_ = x;
    sent_y_ = y;
    sent_z_ = z;
    sent_facing_ = facing;
    sent_motion_ = how;
    auto& w = start(message_kind::move);
    w.put_vec3(x, y, z);
    w.put_f32(facing);
    w.put_u8(std::uint8_t(how));
    queue(w);
}

void client::send_travel(const std::string& level_name, float x, float y, float z, float facing)
{
    // An empty level name names no destination, so the request is dropped without a word to the
    // caller.
    if (!playing() || level_name.empty())
        return;
    auto& w = start(message_kind::travel);
    w.put_string(level_name);
    w.put_vec3(x, y, z);
    w.put_f32(facing);
    queue(w);
}

void client::send_rest(bool sitting_down)
{
    if (!playing())
        return;
    auto& w = start(message_kind::rest);
    w.put_u8(sitting_down ? 1 : 0);
    queue(w);
}

void client::send_respawn()
{
    if (!playing())
        return;
    queue(start(message_kind::respawn));
}

// ---------------------------------------------------------------- casting

namespace {

// The target part of a cast. The kind says which fields count: 0 uses id as a monster, 1 uses the
// point and radius, 2 uses none, 3 uses id as a player. Unused fields are sent as 0.
struct cast_target {
    std::uint8_t kind;
    std::uint32_t id;
    float x, y, z, radius;
};

// Writes every field whatever the target kind, so all casts share one layout and this order is the
// wire order. The writer must already have been started with the cast kind.
void put_cast(message_writer& w, const std::string& spell, const cast_target& target, float amount,
              std::uint8_t effect_code, std::uint8_t status, float status_seconds)
{
    w.put_string(spell);
    w.put_u8(target.kind);
    w.put_u32(target.id);
    w.put_vec3(target.x, target.y, target.z);
    w.put_f32(target.radius);
    w.put_f32(amount);
    w.put_u8(effect_code);
    w.put_u8(status);
    w.put_f32(status_seconds);
}

} // namespace

void client::send_cast_at_monster(const std::string& spell, std::uint32_t monster_id, float amount,
                                  std::uint8_t effect_code, std::uint8_t status, float status_seconds)
{
    if (!playing())
        return;
    // start runs while the arguments are evaluated, so the body is begun before put_cast adds to
    // it; writer_ is the same object and can be queued afterwards.
    put_cast(start(message_kind::cast), spell, {0, monster_id, 0, 0, 0, 0}, amount, effect_code, status,
             status_seconds);
    queue(writer_);
}

void client::send_cast_at_point(const std::string& spell, float x, float y, float z, float radius, float amount,
                                std::uint8_t effect_code, std::uint8_t status, float status_seconds)
{
    if (!playing())
        return;
    // The one target kind with a position and radius; its id stays 0.
    put_cast(start(message_kind::cast), spell, {1, 0, x, y, z, radius}, amount, effect_code, status, status_seconds);
    queue(writer_);
}

void client::send_cast_untargeted(const std::string& spell, float amount, std::uint8_t effect_code, std::uint8_t status,
                                  float status_seconds)
{
    if (!playing())
        return;
    put_cast(start(message_kind::cast), spell, {2, 0, 0, 0, 0, 0}, amount, effect_code, status, status_seconds);
    queue(writer_);
}

void client::send_cast_at_player(const std::string& spell, std::uint32_t player_id, float amount,
                                 std::uint8_t effect_code, std::uint8_t status, float status_seconds)
{
    if (!playing())
        return;
    // The player id travels in the same field as a monster id would, and kind 3 tells the two
    // apart.
    put_cast(start(message_kind::cast), spell, {3, player_id, 0, 0, 0, 0}, amount, effect_code, status, status_seconds);
    queue(writer_);
}

// Carries only the spell and its cast time, with no target or effect; those go in the separate
// cast message.
void client::send_casting(const std::string& spell, float cast_time)
{
    if (!playing())
        return;
    auto& w = start(message_kind::casting);
    w.put_string(spell);
    w.put_f32(cast_time);
    queue(w);
}

// The status is named by text here, while the cast senders give it as a one-byte code.
void client::send_cancel_status(const std::string& status_name)
{
    if (!playing())
        return;
    auto& w = start(message_kind::cancel_status);
    w.put_string(status_name);
    queue(w);
}

// ---------------------------------------------------------------- items, traders, market

void client::send_report_inventory(const bag& b)
{
    if (!playing())
        return;
    auto& w = start(message_kind::report_inventory);
    w.put_inventory(b);
    queue(w);
}

void client::send_take_loot(std::uint32_t loot_id)
{
    if (!playing())
        return;
    auto& w = start(message_kind::take_loot);
    w.put_u32(loot_id);
    queue(w);
}

void client::send_drink(const std::string& item)
{
    if (!playing())
        return;
    auto& w = start(message_kind::drink);
    w.put_string(item);
    queue(w);
}

void client::send_trader_buy(const std::string& trader, const std::string& item, std::uint32_t count)
{
    if (!playing())
        return;
    auto& w = start(message_kind::trader_buy);
    w.put_string(trader);
    w.put_string(item);
    w.put_u32(count);
    queue(w);
}

// Unlike a purchase, a sale also carries the item's level, between the item id and the count.
void client::send_trader_sell(const std::string& trader, const std::string& item, std::uint8_t level,
                              std::uint32_t count)
{
    if (!playing())
        return;
    auto& w = start(message_kind::trader_sell);
    w.put_string(trader);
    w.put_string(item);
    w.put_u8(level);
    w.put_u32(count);
    queue(w);
}

void client::send_market_browse(std::uint8_t page)
{
    if (!playing())
        return;
    auto& w = start(message_kind::market_browse);
    w.put_u8(page);
    queue(w);
}

void client::send_market_sell(const std::string& item, std::uint8_t level, std::uint32_t count, std::uint64_t price)
{
    // An offer without an item or with a count of 0 is dropped before the writer is touched.
    if (!playing() || item.empty() || count == 0)
        return;
    auto& w = start(message_kind::market_sell);
    w.put_string(item);
    w.put_u8(level);
    w.put_u32(count);
    w.put_u64(price);
    queue(w);
}

void client::send_market_buy(std::uint64_t offer_id)
{
    if (!playing())
        return;
    auto& w = start(message_kind::market_buy);
    w.put_u64(offer_id);
    queue(w);
}

void client::send_market_withdraw(std::uint64_t offer_id)
{
    if (!playing())
        return;
    auto& w = start(message_kind::market_withdraw);
    w.put_u64(offer_id);
    queue(w);
}

// ---------------------------------------------------------------- progression

void client::send_spend_point(std::uint8_t mode, const std::string& name)
{
    if (!playing())
        return;
    auto& w = start(message_kind::spend_point);
    w.put_u8(mode);
    w.put_string(name);
    queue(w);
}

// Four requests share the spend_point message, told apart by its mode: 0 raises a stat, 1 learns a
// skill, 2 resets the stats and 3 resets the skills. The playing() check sits in send_spend_point.
void client::send_add_stat(attribute which) { send_spend_point(0, attribute_name(which)); }
void client::send_learn_skill(const std::string& skill_id) { send_spend_point(1, skill_id); }
// A reset has nothing to name, but the empty string is still written so that the body keeps its
// two fields.
void client::send_reset_stats() { send_spend_point(2, ""); }
void client::send_reset_skills() { send_spend_point(3, ""); }

void client::send_action_bar(const skill_bar& bar)
{
    if (!playing())
        return;
    auto& w = start(message_kind::set_action_bar);
    w.put_string(bar.to_text());
    queue(w);
}

// ---------------------------------------------------------------- party, guild, chat

void client::send_party_invite(std::uint32_t player_id)
{
    if (!playing())
        return;
    auto& w = start(message_kind::party_invite);
    w.put_u32(player_id);
    queue(w);
}

void client::send_party_answer(bool join)
{
    // The invitation is dropped before the playing() check, so it goes away locally even when no
    // answer can be sent.
    drop_party_invitation();
    if (!playing())
        return;
    auto& w = start(message_kind::party_answer);
    w.put_u8(join ? 1 : 0);
    queue(w);
}

// party_ is left as it is here; this call only queues the request.
void client::send_party_leave()
{
    if (!playing())
        return;
    queue(start(message_kind::party_leave));
}

void client::send_guild_create(const std::string& name)
{
    auto& w = start(message_kind::guild_create);
    w.put_string(name);
    queue(w);
}

void client::send_guild_invite(const std::string& player_name)
{
    auto& w = start(message_kind::guild_invite);
    w.put_string(player_name);
    queue(w);
}

// Either answer uses up the invitation: both names are emptied under the mutex, so
// guild_invitation() returns a blank one from then on.
void client::send_guild_answer(bool accept)
{
    {
        std::lock_guard lock(mutex_);
        guild_invitation_.guild_name.clear();
        guild_invitation_.inviter_name.clear();
    }
    auto& w = start(message_kind::guild_answer);
    w.put_u8(accept ? 1 : 0);
    queue(w);
}

void client::send_guild_leave() { queue(start(message_kind::guild_leave)); }

void client::send_guild_kick(const std::string& member_name)
{
    auto& w = start(message_kind::guild_kick);
    w.put_string(member_name);
    queue(w);
}

void client::send_guild_promote(const std::string& member_name, std::uint8_t rank)
{
    auto& w = start(message_kind::guild_promote);
    w.put_string(member_name);
    w.put_u8(rank);
    queue(w);
}

void client::send_chat(std::uint8_t channel, const std::string& text)
{
    if (!playing() || text.empty())
        return;
    auto& w = start(message_kind::chat);
    w.put_u8(channel);
    // The cut applies to what is sent, not to the caller's string. The guard above has already
    // turned away an empty text.
    w.put_string(cut_chat_text(text));
    queue(w);
}

// ---------------------------------------------------------------- letters and elections

void client::send_letter(const std::string& recipient, const std::string& subject, const std::string& body,
                         const std::vector<bag_slot>& items)
{
    // A letter with too many items is not shortened but not sent at all, so no item is left out
    // unnoticed.
    if (!playing() || items.size() > letter_items_max)
        return;
    auto& w = start(message_kind::letter_send);
    w.put_string(recipient);
    w.put_string(subject);
    w.put_string(body);
    // The number of items goes ahead of them, as the reader has no other mark for where the list
    // ends.
    w.put_u8(std::uint8_t(items.size()));
    for (const bag_slot& item : items) {
        w.put_string(item.id);
        w.put_u8(item.level);
        // The bag's count is signed and the wire's is not. A negative count is sent as 0, as a
        // plain conversion would turn -1 into 4294967295.
        w.put_u32(item.count < 0 ? 0u : std::uint32_t(item.count));
    }
    queue(w);
}

void client::send_letter_read(std::uint64_t letter_id)
{
    if (!playing())
        return;
    // The local copy is marked at once, so unread_letters() drops without waiting for the server.
    // An id that matches no held letter changes nothing here but is still sent.
    for (letter& each : letters_) {
        if (each.id == letter_id)
            each.read = true;
    }
    auto& w = start(message_kind::letter_read);
    w.put_u64(letter_id);
    queue(w);
}

// Neither this nor send_letter_delete alters letters_; the held letter keeps its items until
// something else updates the list.
void client::send_letter_take(std::uint64_t letter_id)
{
    if (!playing())
        return;
    auto& w = start(message_kind::letter_take);
    w.put_u64(letter_id);
    queue(w);
}

void client::send_letter_delete(std::uint64_t letter_id)
{
    if (!playing())
        return;
    auto& w = start(message_kind::letter_delete);
    w.put_u64(letter_id);
    queue(w);
}

void client::send_election_ask()
{
    if (playing())
        queue(start(message_kind::election_ask));
}

void client::send_election_stand()
{
    if (playing())
        queue(start(message_kind::election_stand));
}

// Leaves election_ alone, so voted_for in the copy from election() does not change through this
// call.
void client::send_election_vote(std::uint64_t candidate_id)
{
    if (!playing())
        return;
    auto& w = start(message_kind::election_vote);
    w.put_u64(candidate_id);
    queue(w);
}

void client::send_ask_board()
{
    if (playing())
        queue(start(message_kind::ask_board));
}

// The argument is written even when empty, so every action has the same two-field body.
void client::send_gm_command(std::uint8_t action, const std::string& argument)
{
    if (!playing())
        return;
    auto& w = start(message_kind::gm_command);
    w.put_u8(action);
    w.put_string(argument);
    queue(w);
}

} // namespace vessarine::net
