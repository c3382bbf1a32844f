// The scripted world of the loopback game server.
#include "tests/support/scripted_world.h"

#include "game/items/bag.h"
#include "game/net/message_reader.h"
#include "tests/support/server_messages.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <vector>

namespace zorl::test {

namespace {

using vessarine::net::message_reader;

constexpr const char* town = "dorazid";
constexpr const char* field = "wildmark";
constexpr float hero_health = 100;
constexpr float monster_health = 30;
constexpr float monster_bite = 6;

struct hero_record {
    std::uint64_t id = 0;
    std::string name, side, class_name, level = town;
    std::uint16_t level_number = 1;
    vessarine::bag bag;
};

struct world_state {
    std::map<std::string, std::vector<hero_record>> heroes; // by account
    std::uint64_t next_hero = 1001;
};

struct monster {
    std::uint32_t id;
    float x, z, health;
};

struct loot {
    std::uint32_t id;
    std::string item;
    std::uint32_t count;
    std::uint64_t coins;
};

// The weapon, off-hand and armour a new hero of the class wears.
void gear(message_writer& w, const std::string& class_name)
{
    if (class_name == "warrior") {
        w.put_string("sword_iron"), w.put_u8(0), w.put_string("shield_round"), w.put_u8(0), w.put_string("plate_1");
    } else if (class_name == "rogue") {
        w.put_string("dagger_iron"), w.put_u8(0), w.put_string(""), w.put_u8(0), w.put_string("leather_1");
    } else if (class_name == "cleric") {
        w.put_string("tome_novice"), w.put_u8(0), w.put_string(""), w.put_u8(0), w.put_string("vestments_1");
    } else {
        w.put_string("staff_oak"), w.put_u8(0), w.put_string(""), w.put_u8(0), w.put_string("silks_1");
    }
}

bytes hero_list(const std::vector<hero_record>& heroes)
{
    message_writer w(message_kind::character_list);
    w.put_u16(std::uint16_t(heroes.size()));
    for (const hero_record& h : heroes) {
        w.put_u64(h.id);
        w.put_string(h.name);
        w.put_string(h.side);
        w.put_string(h.level);
        w.put_u16(h.level_number);
        w.put_u64(std::uint64_t(h.bag.coins()));
        w.put_string(h.class_name);
        gear(w, h.class_name);
    }
    return w.bytes();
}

bytes refusal(std::uint8_t reason, const std::string& text)
{
    message_writer w(message_kind::refused);
    w.put_u8(reason);
    w.put_string(text);
    return w.bytes();
}

bytes inventory_of(const vessarine::bag& b)
{
    message_writer w(message_kind::inventory);
    w.put_inventory(b);
    return w.bytes();
}

bytes health_of(float health)
{
    message_writer w(message_kind::player_health);
    w.put_u32(world_hero_unit);
    w.put_f32(health);
    w.put_f32(hero_health);
    return w.bytes();
}

// Where the hero stands in its levels and skills: level 1, no points spent, the
// class's first skill in the bar's first slot.
bytes standing_of(const std::string& class_name)
{
    const std::string bar = class_name == "warrior" ? "basic_slash"
        : class_name == "rogue"                     ? "basic_stab"
        : class_name == "cleric"                    ? "basic_smite"
                                                    : "fire_staff";
    message_writer w(message_kind::experience_gained);
    w.put_u64(0); // gained
    w.put_u64(0);
    w.put_u8(1);    // level
    w.put_u64(100); // needed for the next
    w.put_u64(0);
    w.put_u8(0); // stat points
    w.put_u8(0); // skill points
    w.put_string("");
    w.put_string("");
    w.put_string(bar);
    w.put_u64(0); // honour
    return w.bytes();
}

bool is_known_level(const std::string& name) { return name == town || name == field; }

// One connection: what the client asked and what the world answers.
class session {
public:
    session(test_game_server::peer& peer, std::shared_ptr<session_log> log, world_state& world,
            const world_options& options)
        : peer_(peer)
        , log_(std::move(log))
        , world_(world)
        , options_(options)
    {
    }

    void play()
    {
        log_->set_hello(peer_.read_hello());
        peer_.send_frame(sign_in_messages()[0].body); // welcome
        while (!peer_.stopping() && !peer_.closed()) {
            for (const bytes& body : log_->take_outgoing())
                peer_.send_frame(body);
            const auto frame = peer_.read_frame(std::chrono::milliseconds(10));
            if (!frame || frame->empty() || message_kind((*frame)[0]) == message_kind::ping)
                continue;
            if (options_.keep_requests)
                log_->add(*frame);
            answer(*frame);
        }
    }

private:
    void say(const std::string& line)
    {
        if (options_.report)
            options_.report(line);
    }

    void answer(const bytes& frame)
    {
        message_reader r(frame);
        switch (r.kind()) {
        case message_kind::login_token:
            sign_in(r.get_string());
            break;
        case message_kind::login:
        case message_kind::create_account:
            peer_.send_frame(refusal(10, "Sign in on the website, then with its token."));
            break;
        case message_kind::create_character: {
            std::string name = r.get_string(), side = r.get_string(), class_name = r.get_string();
            create(std::move(name), std::move(side), std::move(class_name));
            break;
        }
        case message_kind::enter_world:
            enter(r.get_u64());
            break;
        case message_kind::leave_world:
            hero_ = nullptr;
            if (!account_.empty())
                peer_.send_frame(hero_list(world_.heroes[account_]));
            break;
        case message_kind::travel: {
            const std::string level = r.get_string();
            if (hero_ && r.ok() && is_known_level(level))
                travel(level);
            break;
        }
        case message_kind::trader_buy: {
            const std::string trader = r.get_string(), item = r.get_string();
            const std::uint32_t count = r.get_u32();
            if (hero_ && r.ok())
                buy(trader, item, count);
            break;
        }
        case message_kind::cast: {
            const std::string spell = r.get_string();
            const std::uint8_t target = r.get_u8();
            const std::uint32_t id = r.get_u32();
            float x = 0, y = 0, z = 0;
            r.get_vec3(x, y, z);
            r.get_f32(); // radius
            const float amount = r.get_f32();
            if (hero_ && r.ok() && target == 0)
                strike(id, amount);
            break;
        }
        case message_kind::take_loot:
            if (const std::uint32_t id = r.get_u32(); hero_ && r.ok())
                take(id);
            break;
        default:
            break;
        }
    }

    void sign_in(const std::string& token)
    {
        const std::optional<std::string> account = account_of_token(options_.accounts_file, token);
        if (!account) {
            peer_.send_frame(refusal(2, "Your sign-in has run out. Please sign in again."));
            return;
        }
        account_ = *account;
        say("signed in " + account_);
        message_writer w(message_kind::logged_in);
        w.put_u64(std::hash<std::string>{}(account_));
        w.put_string(account_);
        w.put_u8(0);
        peer_.send_frame(w.bytes());
        peer_.send_frame(hero_list(world_.heroes[account_]));
    }

    void create(std::string name, std::string side, std::string class_name)
    {
        if (account_.empty())
            return;
        for (const auto& [account, heroes] : world_.heroes) {
            for (const hero_record& h : heroes) {
                if (h.name == name) {
                    peer_.send_frame(refusal(3, "That name is taken."));
                    return;
                }
            }
        }
        hero_record h;
        h.id = world_.next_hero++;
        h.name = std::move(name);
        h.side = side == "smorcs" ? "smorcs" : "humans";
        h.class_name = std::move(class_name);
        h.bag.set_coins(20);
        say("created " + h.name + " (" + h.class_name + ")");
        world_.heroes[account_].push_back(std::move(h));
        peer_.send_frame(hero_list(world_.heroes[account_]));
    }

    void enter(std::uint64_t id)
    {
        if (account_.empty())
            return;
        for (hero_record& h : world_.heroes[account_]) {
            if (h.id != id)
                continue;
            hero_ = &h;
            health_ = hero_health;
            message_writer w(message_kind::entered_world);
            w.put_u32(world_hero_unit);
            w.put_u64(h.id);
            w.put_string(h.name);
            w.put_string(h.side);
            w.put_string(h.class_name);
            w.put_string(h.level);
            // In the town beside its merchant; elsewhere at the level's own start.
            if (h.level == town)
                w.put_vec3(6, 0, 9);
            else
                w.put_vec3(0, 0, 0);
            w.put_u8(0);
            w.put_u8(0);
            peer_.send_frame(w.bytes());
            peer_.send_frame(inventory_of(h.bag));
            peer_.send_frame(health_of(health_));
            peer_.send_frame(standing_of(h.class_name));
            populate();
            return;
        }
        peer_.send_frame(refusal(5, "There is no such hero."));
    }

    void travel(const std::string& level)
    {
        hero_->level = level;
        message_writer w(message_kind::travelled);
        w.put_string(level);
        w.put_u8(0);
        w.put_u8(0);
        w.put_u8(0); // the client went through the portal itself
        peer_.send_frame(w.bytes());
        populate();
    }

    // What the level holds: in the field two ratlings just inside the gate and
    // another player, who speaks.
    void populate()
    {
        say(hero_->name + " entered " + hero_->level);
        monsters_.clear();
        loot_.clear();
        if (hero_->level != field)
            return;
        const monster spots[] = {{world_first_monster, 0, -57, monster_health},
                                 {world_first_monster + 1, 5, -52, monster_health}};
        for (const monster& m : spots) {
            monsters_.push_back(m);
            peer_.send_frame(monster_spawned_body(m.id, "plagueratling", m.x, m.z, "", m.health, monster_health));
        }
        peer_.send_frame(player_joined_body(world_other_player, world_chat_sender, -4, -60));
        peer_.send_frame(chat_body(0, world_chat_sender, world_chat_text));
    }

    void buy(const std::string& trader, const std::string& item, std::uint32_t count)
    {
        const std::uint64_t price = world_drink_price * count;
        if (trader != "merchant" || item != world_drink || count == 0 || count > 20 ||
            std::uint64_t(hero_->bag.coins()) < price) {
            peer_.send_frame(refusal(6, "The trader will not sell you that."));
        } else {
            hero_->bag.add(item, std::int32_t(count));
            hero_->bag.set_coins(hero_->bag.coins() - std::int64_t(price));
            say(hero_->name + " bought " + std::to_string(count) + " " + item);
        }
        peer_.send_frame(inventory_of(hero_->bag));
    }

    // The spell lands; the monster bites back, and at no health dies and drops its loot.
    void strike(std::uint32_t id, float amount)
    {
        const auto it = std::find_if(monsters_.begin(), monsters_.end(), [&](const monster& m) { return m.id == id; });
        if (it == monsters_.end())
            return;
        const float damage = std::min(it->health, std::max(amount, 10.0f));
        it->health -= damage;
        peer_.send_frame(monster_hurt_body(id, it->health, damage, world_hero_unit));
        health_ = std::max(1.0f, health_ - monster_bite);
        peer_.send_frame(world_event_body(1, id, world_hero_unit, monster_bite, "", 0, 0, 0, 0));
        peer_.send_frame(health_of(health_));
        if (it->health > 0)
            return;
        const loot drop{id + 1000, world_loot, 2, 3};
        peer_.send_frame(monster_died_body(id, world_hero_unit));
        peer_.send_frame(loot_dropped_body(drop.id, it->x, it->z, drop.item, drop.count, drop.coins, world_hero_unit));
        say(hero_->name + " killed a ratling");
        monsters_.erase(it);
        loot_.push_back(drop);
    }

    void take(std::uint32_t id)
    {
        const auto it = std::find_if(loot_.begin(), loot_.end(), [&](const loot& l) { return l.id == id; });
        if (it == loot_.end())
            return;
        hero_->bag.add(it->item, std::int32_t(it->count));
        hero_->bag.add_coins(std::int64_t(it->coins));
        peer_.send_frame(loot_taken_body(it->id, world_hero_unit, it->item, it->count, it->coins));
        peer_.send_frame(inventory_of(hero_->bag));
        say(hero_->name + " took " + it->item);
        loot_.erase(it);
    }

    test_game_server::peer& peer_;
    std::shared_ptr<session_log> log_;
    world_state& world_;
    const world_options& options_;
    std::string account_;
    hero_record* hero_ = nullptr;
    float health_ = hero_health;
    std::vector<monster> monsters_;
    std::vector<loot> loot_;
};

} // namespace

std::optional<std::string> account_of_token(const std::filesystem::path& accounts_file, const std::string& token)
{
    std::ifstream in(accounts_file);
    if (!in || token.empty())
        return std::nullopt;
    const nlohmann::json kept = nlohmann::json::parse(in, nullptr, false);
    if (!kept.is_object() || !kept.contains("tokens") || !kept["tokens"].is_object())
        return std::nullopt;
    const auto& tokens = kept["tokens"];
    const auto it = tokens.find(token);
    if (it == tokens.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

test_game_server::script world_session(std::shared_ptr<session_log> log, world_options options)
{
    auto world = std::make_shared<world_state>();
    return [log, world, options = std::move(options)](test_game_server::peer& peer) {
        session(peer, log, *world, options).play();
    };
}

} // namespace zorl::test
