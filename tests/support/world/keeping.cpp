// The save file: accounts, heroes with their bags, letters, guilds, market offers and
// the election, as one JSON document written whole through a temporary file and a
// rename (readable by its owner alone), and read back when the world starts. A file
// that is missing or does not read leaves the world as it starts without one.
#include "tests/support/world/world.h"

#include "game/world/stats.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace zorl::test::world {

namespace {

using nlohmann::json;

// Each filled slot becomes a short array told apart by position, not by key: index, id, count,
// level, bound. Empty slots are left out, which is why the index is written. Worn things carry
// slot, id, level, bound and no count, since bag_from puts one of each back on. The order of these
// values is the file format, so it must change here and in bag_from together.
json bag_json(const vessarine::bag& b)
{
    json slots = json::array(), worn = json::array();
    for (unsigned i = 0; i < vessarine::bag::slot_count; ++i) {
        const vessarine::bag_slot& s = b.slot(i);
        if (s.filled())
            slots.push_back({i, s.id, s.count, s.level, s.bound});
    }
    for (const vessarine::worn_slot slot : vessarine::worn_slot_order()) {
        const vessarine::bag_slot& s = b.worn(slot);
        if (s.filled())
            worn.push_back({int(slot), s.id, s.level, s.bound});
    }
    return {{"coins", b.coins()}, {"slots", slots}, {"worn", worn}};
}

// Replaces the whole bag of h with the one in j. h.class_name must be set before the call, because
// the wearer and the base attributes are looked up from it. A value of the wrong type or a short
// array throws a json exception, which load_world catches.
void bag_from(const json& j, hero& h)
{
    // Starts with as many default slots as a bag holds, so a position the document does not name
    // stays as it is made here. An index past the end is dropped without failing the rest.
    std::vector<vessarine::bag_slot> slots(vessarine::bag::slot_count);
    for (const json& s : j.value("slots", json::array())) {
        const auto index = s.at(0).get<unsigned>();
        if (index < slots.size())
            slots[index] = {s.at(1).get<std::string>(), s.at(2).get<std::int32_t>(), s.at(3).get<std::uint8_t>(),
                            s.at(4).get<std::uint8_t>()};
    }
    h.bag.clear();
    // The attributes given here are the class's own at level 1. What the hero has spent is read
    // later by load_world, which then calls keep_own_attributes.
    h.bag.set_wearer(h.class_name, vessarine::base_attributes(h.class_name, 1));
    h.bag.set_slots(slots);
    for (const json& s : j.value("worn", json::array()))
        h.bag.set_worn(vessarine::worn_slot(s.at(0).get<int>()),
                       {s.at(1).get<std::string>(), 1, s.at(2).get<std::uint8_t>(), s.at(3).get<std::uint8_t>()});
    h.bag.set_coins(j.value("coins", std::int64_t(0)));
}

// Things in a letter are written as id, count, level. The bound mark is not kept, and load_world
// fills in 0 for it.
json items_json(const std::vector<vessarine::bag_slot>& items)
{
    json out = json::array();
    for (const vessarine::bag_slot& s : items)
        out.push_back({s.id, s.count, s.level});
    return out;
}

// Puts the text beside the target under a .part name and renames it over the target as the last
// step. Until that rename the earlier save stays as it was, so a false return means the old file
// still stands, though a .part file may be left behind.
bool write_whole(const std::filesystem::path& path, const std::string& text)
{
    const std::filesystem::path temporary = path.string() + ".part";
    // O_TRUNC empties a .part left by an earlier failed attempt, so no old tail can follow the new
    // text.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::size_t written = 0;
    // write may take fewer bytes than it is offered, so the loop goes on from where it stopped: if
    // 4,096 of 10,000 bytes are taken, the next call offers the 5,904 from offset 4,096. A call
    // broken off by a signal is simply tried again.
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, otherwise a write that makes no progress would keep the loop
        // going for ever.
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        written += std::size_t(n);
    }
    // close can report a write error that came late, so it is checked before the rename lets this
    // file take the place of the good one.
    if (::close(fd) != 0)
        return false;
    std::error_code error;
    // The error_code form reports failure through the return value here instead of throwing.
    std::filesystem::rename(temporary, path, error);
    return !error;
}

} // namespace

// Builds the whole document in memory, then hands it to write_whole. The dirty flag falls only
// when that succeeds; after a failure it stays up, so the world still counts as unsaved.
void save_world(world_state& w)
{
    // With no save file named there is nothing to write, and the flag is lowered so that the world
    // does not stay marked as waiting for a save.
    if (w.options.save_file.empty()) {
        w.dirty = false;
        return;
    }
    json accounts = json::object(), heroes = json::array(), letters = json::object(), guilds = json::array(),
         offers = json::array(), candidates = json::array();
    for (const auto& [name, a] : w.accounts)
        accounts[name] = {{"heroes", a.heroes}, {"banned", a.banned}, {"boosts_used", a.boosts_used}};
    // The map's key is not written apart, since load_world files each hero under its own id again.
    // Spent attributes and school points go out as text and come back through the matching parse
    // functions.
    for (const auto& [id, h] : w.heroes) {
        heroes.push_back({{"id", h.id},
                          {"account", h.account},
                          {"name", h.name},
                          {"side", h.side},
                          {"class", h.class_name},
                          {"level", h.level_name},
                          {"experience", h.experience},
                          {"honour", h.honour},
                          {"bag", bag_json(h.bag)},
                          {"spent", vessarine::format_attributes(h.spent)},
                          {"schools", vessarine::school_points_text(h.schools)},
                          {"bar", h.bar},
                          {"skin", h.skin}});
    }
    for (const auto& [owner, box] : w.letters) {
        json list = json::array();
        for (const letter& l : box)
            list.push_back({{"id", l.id},
                            {"sender", l.sender},
                            {"subject", l.subject},
                            {"text", l.text},
                            {"sent_at", l.sent_at},
                            {"read", l.read},
                            {"items", items_json(l.items)}});
        letters[owner] = list;
    }
    for (const guild& g : w.guilds) {
        json members = json::array();
        for (const guild_member& m : g.members)
            members.push_back({m.name, m.rank});
        guilds.push_back({{"name", g.name}, {"side", g.side}, {"members", members}});
    }
    // Offers and candidates are plain arrays, read back by position in load_world. A new field
    // belongs at the end, so that the positions already in use keep their meaning.
    for (const offer& o : w.offers)
        offers.push_back({o.id, o.item, o.seller, o.level, o.count, o.price, o.sold});
    for (const candidate& c : w.candidates)
        candidates.push_back({c.id, c.name, c.side, c.votes});
    // The three next_ counters are kept with the rest so that ids handed out after a restart do
    // not run into those of loaded heroes, letters and offers.
    const json kept = {{"accounts", accounts},      {"heroes", heroes},         {"letters", letters},
                       {"guilds", guilds},          {"offers", offers},         {"candidates", candidates},
                       {"votes", w.votes},          {"next_hero", w.next_hero}, {"next_letter", w.next_letter},
                       {"next_offer", w.next_offer}};
    if (write_whole(w.options.save_file, kept.dump(1)))
        w.dirty = false;
    else
        w.say("could not write " + w.options.save_file.string());
}

// Returns without a word when no file is named, it cannot be opened or it holds no JSON object; a
// document that parses but has the wrong shape is reported through say. Keys read with at must be
// present, while those read with value fall back to a default, which lets a document without them
// still load.
void load_world(world_state& w)
{
    if (w.options.save_file.empty())
        return;
    std::ifstream in(w.options.save_file);
    if (!in)
        return;
    // The false turns parse exceptions off: broken text gives a discarded value, which is not an
    // object and so ends in the return below.
    const json kept = json::parse(in, nullptr, false);
    if (!kept.is_object())
        return;
    // A document of another shape is the world's own file gone wrong: it starts afresh.
    try {
        // Read whole into these before any of it replaces the world's.
        struct {
            std::map<std::string, account> accounts;
            std::map<std::uint64_t, hero> heroes;
            std::map<std::string, std::vector<letter>> letters;
            std::list<guild> guilds;
            std::vector<offer> offers;
            std::vector<candidate> candidates;
        } fresh;
        for (const auto& [name, a] : kept.at("accounts").items()) {
            account& made = fresh.accounts[name];
            made.heroes = a.at("heroes").get<std::vector<std::uint64_t>>();
            made.banned = a.value("banned", false);
            made.boosts_used = a.value("boosts_used", std::set<std::string>{});
        }
        for (const json& j : kept.at("heroes")) {
            hero h;
            h.id = j.at("id").get<std::uint64_t>();
            h.account = j.at("account").get<std::string>();
            h.name = j.at("name").get<std::string>();
            h.side = j.at("side").get<std::string>();
            h.class_name = j.at("class").get<std::string>();
            h.level_name = j.value("level", std::string(town));
            h.experience = j.value("experience", std::int64_t(0));
            h.honour = j.value("honour", std::int64_t(0));
            // Must follow class_name, which bag_from uses to set the wearer.
            bag_from(j.at("bag"), h);
            h.spent = vessarine::parse_attributes(j.value("spent", std::string()));
            // Called once class, bag and spent attributes are all in place on h.
            keep_own_attributes(h);
            h.schools = vessarine::parse_school_points(j.value("schools", std::string()));
            h.bar = j.value("bar", std::string());
            h.skin = j.value("skin", std::string());
            // emplace keeps the first entry, so a second hero with the same id in the document is
            // dropped.
            fresh.heroes.emplace(h.id, std::move(h));
        }
        for (const auto& [owner, list] : kept.at("letters").items()) {
            std::vector<letter>& box = fresh.letters[owner];
            for (const json& j : list) {
                letter l{j.at("id").get<std::uint64_t>(),
                         j.at("sender").get<std::string>(),
                         j.at("subject").get<std::string>(),
                         j.at("text").get<std::string>(),
                         j.at("sent_at").get<std::uint64_t>(),
                         j.at("read").get<bool>(),
                         {}};
                // Same order as items_json writes: id, count, level, with the bound mark set to 0.
                for (const json& s : j.at("items"))
                    l.items.push_back(
                        {s.at(0).get<std::string>(), s.at(1).get<std::int32_t>(), s.at(2).get<std::uint8_t>(), 0});
                box.push_back(std::move(l));
            }
        }
        for (const json& j : kept.at("guilds")) {
            guild g{j.at("name").get<std::string>(), j.at("side").get<std::string>(), {}};
            for (const json& m : j.at("members"))
                g.members.push_back({m.at(0).get<std::string>(), m.at(1).get<std::uint8_t>()});
            fresh.guilds.push_back(std::move(g));
        }
        for (const json& o : kept.at("offers"))
            fresh.offers.push_back({o.at(0).get<std::uint64_t>(), o.at(1).get<std::string>(),
                                    o.at(2).get<std::string>(), o.at(3).get<std::uint8_t>(),
                                    o.at(4).get<std::uint32_t>(), o.at(5).get<std::uint64_t>(), o.at(6).get<bool>()});
        for (const json& c : kept.at("candidates"))
            fresh.candidates.push_back({c.at(0).get<std::uint64_t>(), c.at(1).get<std::string>(),
                                        c.at(2).get<std::string>(), c.at(3).get<std::uint32_t>()});
        // Reached only when all six collections above were read without an exception.
        w.accounts = std::move(fresh.accounts);
        w.heroes = std::move(fresh.heroes);
        w.letters = std::move(fresh.letters);
        w.guilds = std::move(fresh.guilds);
        w.offers = std::move(fresh.offers);
        w.candidates = std::move(fresh.candidates);
        w.votes = kept.value("votes", std::map<std::string, std::uint64_t>{});
        // A missing counter leaves the world's present value in place.
        w.next_hero = kept.value("next_hero", w.next_hero);
        w.next_letter = kept.value("next_letter", w.next_letter);
        w.next_offer = kept.value("next_offer", w.next_offer);
        w.say("read " + w.options.save_file.string());
    } catch (const json::exception& e) {
        // json::exception is the base of the library's errors for a missing key, a short array and
        // a wrong type, so these end here, with the reason in the message.
        w.say("could not read " + w.options.save_file.string() + ": " + e.what());
    }
}

} // namespace zorl::test::world
