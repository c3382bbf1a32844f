/*
 * Drives release_cast and use_bar_slot with a real player, monster and remote avatar, and judges
 * them by the frames sent, the events queued and the health and positions left behind. Online,
 * each send call is framed into a byte buffer by wire_cast_sender and decoded again by
 * read_frames, so the tests see what would go over the wire. duel_bench ties units, events and
 * sender to one release context and empties buffer and queue before each release. bar_bench builds
 * on it and answers the bar's questions about bag, weapons and party from plain fields that a test
 * can set.
 */
#include "game/world/cast_release.h"

#include "game/items/item_defs.h"
#include "game/net/frame_splitter.h"
#include "game/net/message_reader.h"
#include "game/net/message_writer.h"
#include "game/world/bar_slot_use.h"
#include "game/world/monster.h"
#include "game/world/player.h"
#include "game/world/remote_avatar.h"
#include "game/world/world_event_queue.h"
#include "game/world/world_units.h"

#include <gtest/gtest.h>

#include <set>

namespace vessarine {
namespace {

// The "cast" requests framed into a send buffer as the server connection frames them.
class wire_cast_sender : public cast_sender {
public:
    // Frames are only appended here; duel_bench::release empties it before each release so that no
    // older frames are read back.
    std::vector<std::uint8_t> buffer;

    // The second argument of write is the target kind: 0 for a monster, 1 for a point, 2 for no
    // target, 3 for a player. Fields that a kind does not use are sent as zeros, so the layout is
    // the same for all four.
    void send_cast_at_monster(const spell& s, std::uint32_t monster_id, const cast_roll& roll, float amount) override
    {
        write(s, 0, monster_id, glm::vec3(0.0f), 0, roll, amount);
    }
    void send_cast_at_point(const spell& s, const spell_target& target, const cast_roll& roll, float radius,
                            float amount) override
    {
        write(s, 1, 0, target.point, radius, roll, amount);
    }
    void send_cast_untargeted(const spell& s, const cast_roll& roll, float amount) override
    {
        write(s, 2, 0, glm::vec3(0.0f), 0, roll, amount);
    }
    void send_cast_at_player(const spell& s, std::uint32_t player_id, const cast_roll& roll, float amount) override
    {
        write(s, 3, player_id, glm::vec3(0.0f), 0, roll, amount);
    }

private:
    // The fields carry no tags, so their order and widths must match the reads in read_frames. A
    // change here needs the same change there.
    void write(const spell& s, std::uint8_t target_kind, std::uint32_t id, glm::vec3 point, float radius,
               const cast_roll& roll, float amount)
    {
        net::message_writer w(net::message_kind::cast);
        w.put_string(s.id);
        w.put_u8(target_kind);
        w.put_u32(id);
        w.put_vec3(point.x, point.y, point.z);
        w.put_f32(radius);
        w.put_f32(amount);
        w.put_u8(roll.kind);
        w.put_u8(roll.status);
        w.put_f32(roll.status_seconds);
        net::append_frame(w.bytes(), buffer);
    }
};

struct cast_frame {
    std::string spell;
    int target_kind = 0;
    std::uint32_t target = 0;
    glm::vec3 point{0.0f};
    float radius = 0;
    float amount = 0;
    cast_roll roll;
};

// Every frame of the buffer read back; a frame that is not a whole "cast" fails the test.
std::vector<cast_frame> read_frames(const std::vector<std::uint8_t>& buffer)
{
    net::frame_splitter splitter;
    splitter.append(buffer.data(), buffer.size());
    std::vector<cast_frame> frames;
    std::vector<std::uint8_t> body;
    // Each body must be used up exactly: ok() catches a body that is too short for the reads,
    // remaining() one that holds extra bytes. EXPECT does not stop the loop, so later frames are
    // still decoded after a failure.
    while (splitter.next(body)) {
        net::message_reader r(body);
        EXPECT_EQ(r.kind(), net::message_kind::cast);
        cast_frame f;
        f.spell = r.get_string();
        f.target_kind = r.get_u8();
        f.target = r.get_u32();
        r.get_vec3(f.point.x, f.point.y, f.point.z);
        f.radius = r.get_f32();
        f.amount = r.get_f32();
        f.roll.kind = r.get_u8();
        f.roll.status = r.get_u8();
        f.roll.status_seconds = r.get_f32();
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.remaining(), 0u);
        frames.push_back(f);
    }
    EXPECT_FALSE(splitter.broken());
    return frames;
}

// Instant and without a status by default; each test sets just what it is about. The range of 30
// easily covers the rat, which stands 8 m away.
spell release_spell(const std::string& id, spell_targeting targeting, spell_effect effect, float power)
{
    spell s;
    s.id = id;
    s.name = id;
    s.targeting = targeting;
    s.effect = effect;
    s.power = power;
    s.status_seconds = 0;
    s.cast_time = 0;
    s.range = 30;
    return s;
}

// A player, a monster known to the server, another player, and the release wired to them.
struct duel_bench {
    // The context below keeps raw pointers to these members, so a bench must not be copied or
    // moved: the copy's context would still point into the first one.
    world_units units;
    world_event_queue events;
    wire_cast_sender sender;
    std::shared_ptr<player> hero;
    std::shared_ptr<monster> rat;
    std::shared_ptr<remote_avatar> other;
    std::unordered_map<std::uint32_t, std::shared_ptr<monster>> monsters;
    cast_release_context context;

    // The flag decides what release_cast does with a blow: online it goes out through the sender,
    // offline it is applied to the units at once.
    explicit duel_bench(bool online)
    {
        units.set_events(&events);
        vessarine::character_class plain = character_class_for(character_class_id::rogue);
        // Emptying the copied class's spell list keeps the rogue's own spells away from the hero,
        // so the slots hold what a test puts there.
        plain.spells = {};
        hero = std::make_shared<player>(character_class_id::rogue, nullptr, faction::humans, &plain);
        rat = std::make_shared<monster>("rat", nullptr, glm::vec3(8, 0, 0), "", "", "", "", "", 300, 1);
        other = std::make_shared<remote_avatar>(77, "Ulla", faction::humans, 100);
        other->set_position({0, 0, 5});
        units.add(hero);
        units.add(rat);
        units.add(other);
        // The map is keyed by server id, so a release has to search it by monster to learn the id
        // to send. Frames aimed at the rat must carry this key, 1073741829.
        monsters[(1u << 30) + 5] = rat;
        context.online = online;
        context.sender = &sender;
        context.units = &units;
        context.events = &events;
        context.caster = hero.get();
        context.monsters_by_server_id = &monsters;
        events.dispatch(); // the arrivals
    }

    // The point is where the unit stands at this moment; it does not follow the unit if it moves
    // afterwards.
    spell_target at(const std::shared_ptr<unit>& u) const
    {
        spell_target t;
        t.unit = u;
        t.point = u->position();
        t.aimed = true;
        return t;
    }

    // Releases and checks that exactly one "cast finished" came of it.
    std::vector<cast_frame> release(const spell& s, const spell_target& t)
    {
        // Both are emptied before the release and not after it, so a test can still go through the
        // events of the last release once this returns.
        sender.buffer.clear();
        events.clear();
        release_cast(context, s, t);
        int finished = 0;
        for (const world_event& e : events.queued()) {
            if (e.kind != world_event_kind::cast_finished)
                continue;
            ++finished;
            EXPECT_EQ(e.source, hero->id());
            // A target without a unit, such as a point on the ground or the caster itself, is
            // reported with subject 0.
            EXPECT_EQ(e.subject, t.unit ? t.unit->id() : 0u);
            EXPECT_EQ(e.spell, s.id);
            EXPECT_EQ(e.position, t.point);
            EXPECT_EQ(e.radius, s.radius);
        }
        EXPECT_EQ(finished, 1) << s.id;
        return read_frames(sender.buffer);
    }
};

TEST(cast_release, online_strikes_share_the_power_and_go_to_the_right_target)
{
    duel_bench bench(true);
    spell triple = release_spell("triple", spell_targeting::single_target, spell_effect::damage, 30);
    triple.strikes = 3;
    auto frames = bench.release(triple, bench.at(bench.rat));
    ASSERT_EQ(frames.size(), 3u);
    for (const cast_frame& f : frames) {
        EXPECT_EQ(f.spell, "triple");
        EXPECT_EQ(f.target_kind, 0);
        EXPECT_EQ(f.target, (1u << 30) + 5);
        // The power is split over the strikes: 30 / 3 = 10 in each frame.
        EXPECT_FLOAT_EQ(f.amount, 10);
        EXPECT_EQ(f.roll, (cast_roll{0, 0, 0}));
    }
    EXPECT_EQ(bench.rat->health(), 300) << "online, the server rules on the blow";

    triple.scales = true;
    bench.hero->set_attack(2.5f);
    frames = bench.release(triple, bench.at(bench.rat));
    ASSERT_EQ(frames.size(), 3u);
    // The attack is multiplied in before the split: 30 * 2.5 / 3 = 25.
    EXPECT_FLOAT_EQ(frames[0].amount, 25) << "times the attack when the spell scales";

    // The element bonus of the worn gear, by the school's text.
    bench.context.element_bonus = [](const std::string& school) { return school == "fire" ? 1.5f : 1.0f; };
    spell flame = release_spell("flame", spell_targeting::single_target, spell_effect::damage, 20);
    flame.school = spell_school::fire;
    frames = bench.release(flame, bench.at(bench.rat));
    ASSERT_EQ(frames.size(), 1u);
    // 20 * 1.5 = 30. The bonus is looked up by the text of the school, and flame does not scale,
    // so the attack of 2.5 set above plays no part.
    EXPECT_FLOAT_EQ(frames[0].amount, 30);
    spell mend = release_spell("mend", spell_targeting::single_target, spell_effect::healing, 20);
    mend.school = spell_school::fire;
    frames = bench.release(mend, bench.at(bench.other));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_FLOAT_EQ(frames[0].amount, 20) << "healing takes no element bonus";
    // A player goes out as target kind 3 with the avatar's own id, 77, and needs no lookup in the
    // monster map. Roll kind 1 marks the frame as healing.
    EXPECT_EQ(frames[0].target_kind, 3);
    EXPECT_EQ(frames[0].target, 77u);
    EXPECT_EQ(frames[0].roll.kind, 1);

    spell rain = release_spell("rain", spell_targeting::ground_area, spell_effect::damage, 12);
    rain.radius = 4;
    spell_target ground;
    ground.point = {3, 1, 2};
    ground.aimed = true;
    frames = bench.release(rain, ground);
    ASSERT_EQ(frames.size(), 1u);
    // With no unit in the target, the point and the spell's radius are what the frame has to
    // carry.
    EXPECT_EQ(frames[0].target_kind, 1);
    EXPECT_EQ(frames[0].point, glm::vec3(3, 1, 2));
    EXPECT_EQ(frames[0].radius, 4);

    spell guard = release_spell("guard", spell_targeting::self, spell_effect::status, 5);
    guard.status = status_kind::guarded;
    guard.status_seconds = 8;
    spell_target self;
    self.point = bench.hero->position();
    self.aimed = true;
    frames = bench.release(guard, self);
    ASSERT_EQ(frames.size(), 1u);
    // A self spell is sent without a target. Its roll has kind 2 and carries the status and its 8
    // seconds.
    EXPECT_EQ(frames[0].target_kind, 2);
    EXPECT_EQ(frames[0].roll, (cast_roll{2, static_cast<std::uint8_t>(status_kind::guarded), 8}));

    // A monster the server does not know goes without a target.
    auto stray = std::make_shared<monster>("stray", nullptr, glm::vec3(3, 0, 0), "", "", "", "", "", 50, 1);
    frames = bench.release(flame, bench.at(stray));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].target_kind, 2);
}

// The status is rolled once for the whole release and the same result goes into every strike, so a
// triple strike does not get three chances at it.
TEST(cast_release, one_status_roll_per_release)
{
    duel_bench bench(true);
    spell hamstring = release_spell("hamstring", spell_targeting::single_target, spell_effect::damage, 9);
    hamstring.strikes = 3;
    hamstring.status = status_kind::hobbled;
    hamstring.status_seconds = 4;
    hamstring.status_chance = 0.5f;
    std::set<int> outcomes;
    // Fixed seeds keep the run repeatable. With a chance of 0.5, the 24 of them must between them
    // give both a hit and a miss, or the check on outcomes fails.
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
        seed_cast_rolls(seed);
        const auto frames = bench.release(hamstring, bench.at(bench.rat));
        ASSERT_EQ(frames.size(), 3u);
        for (const cast_frame& f : frames)
            EXPECT_EQ(f.roll, frames[0].roll) << "seed " << seed;
        outcomes.insert(frames[0].roll.status);
        if (frames[0].roll.status != 0) {
            EXPECT_EQ(frames[0].roll.status_seconds, 4);
        }
    }
    EXPECT_EQ(outcomes, (std::set<int>{0, static_cast<int>(status_kind::hobbled)})) << "both outcomes come up";

    struct row {
        const char* name;
        float seconds;
        status_kind status;
    } const rows[] = {
        {"no seconds: never rolls", 0, status_kind::hobbled},
        {"a blessing on a hit is never carried", 10, status_kind::might},
    };
    for (const row& r : rows) {
        spell s = hamstring;
        s.status_seconds = r.seconds;
        s.status = r.status;
        // With a chance of 1 a missing status cannot be bad luck: it must come from the zero
        // seconds or from the kind of status.
        s.status_chance = 1;
        const auto frames = bench.release(s, bench.at(bench.rat));
        ASSERT_EQ(frames.size(), 3u) << r.name;
        EXPECT_EQ(frames[0].roll, (cast_roll{0, 0, 0})) << r.name;
    }
}

TEST(cast_release, moves_are_resolved_here_and_fetches_go_to_players)
{
    duel_bench bench(true);
    spell leap = release_spell("leap", spell_targeting::self, spell_effect::leap, 4);
    spell_target self;
    self.aimed = true;
    // For a leap the power is the distance in metres. The move is applied to the hero here and no
    // frame is sent, even online.
    EXPECT_TRUE(bench.release(leap, self).empty());
    EXPECT_NEAR(bench.hero->position().z, -4, 1e-3f) << "facing 180, four metres ahead";

    // Back to the origin after the leap, so that the close runs straight along x towards the rat
    // at x = 8.
    bench.hero->place({0, 0, 0});
    spell charge = release_spell("charge", spell_targeting::single_target, spell_effect::close, 15);
    auto frames = bench.release(charge, bench.at(bench.rat));
    // The hero stops 1.6 m short of the rat, at x = 6.4.
    EXPECT_NEAR(bench.hero->position().x, 8 - 1.6f, 1e-3f) << "the close is resolved here";
    ASSERT_EQ(frames.size(), 1u) << "and then sent as a blow";
    // The blow after the move is sent as plain damage, roll kind 0, with the full power of 15. The
    // rat keeps its 300 because the server decides on the damage.
    EXPECT_EQ(frames[0].roll.kind, 0);
    EXPECT_FLOAT_EQ(frames[0].amount, 15);
    EXPECT_EQ(bench.rat->health(), 300);

    spell fetch = release_spell("fetch", spell_targeting::single_target, spell_effect::fetch, 1);
    frames = bench.release(fetch, bench.at(bench.other));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].target_kind, 3);
    EXPECT_EQ(frames[0].target, 77u);
    // Roll kind 4 marks a fetch. It is sent for a player, whereas a monster is pulled locally and
    // leaves the buffer empty.
    EXPECT_EQ(frames[0].roll, (cast_roll{4, 0, 0}));
    EXPECT_TRUE(bench.release(fetch, bench.at(bench.rat)).empty()) << "a monster is fetched here";
}

TEST(cast_release, offline_resolves_every_strike_here)
{
    duel_bench bench(false);
    spell triple = release_spell("triple", spell_targeting::single_target, spell_effect::damage, 30);
    triple.strikes = 3;
    EXPECT_TRUE(bench.release(triple, bench.at(bench.rat)).empty());
    std::vector<float> blows;
    // These are the events of the release just made, which stay queued until the next one clears
    // them.
    for (const world_event& e : bench.events.queued()) {
        if (e.kind == world_event_kind::damaged)
            blows.push_back(e.amount);
    }
    EXPECT_EQ(blows, (std::vector<float>{10, 10, 10}));

    spell charge = release_spell("charge", spell_targeting::single_target, spell_effect::close, 40);
    // The strikes are set to 3 to show that a close ignores them: one blow of 40 lands, not three
    // shares of it.
    charge.strikes = 3;
    bench.release(charge, bench.at(bench.rat));
    blows.clear();
    for (const world_event& e : bench.events.queued()) {
        if (e.kind == world_event_kind::damaged)
            blows.push_back(e.amount);
    }
    EXPECT_EQ(blows, (std::vector<float>{40})) << "one blow at full power after the move";
    EXPECT_NEAR(bench.hero->position().x, 8 - 1.6f, 1e-3f);
    // Both releases hit the same rat: 300 - 30 - 40 = 230, with nothing taken off the blows.
    EXPECT_EQ(bench.rat->health(), 300 - 30 - 40);
}

// ---------------------------------------------------------------- the action bar

struct bar_bench : duel_bench {
    // Eight bar places with no item in them; an item id put in a place takes precedence over the
    // spell in the same slot.
    std::vector<std::string> bar = std::vector<std::string>(8);
    // -1 means that no slot is waiting for a point on the ground.
    int pending = -1;
    std::int32_t arrows = 0;
    bool two_daggers = false;
    std::string in_hand;
    std::vector<std::uint32_t> party;
    std::vector<std::string> lines;
    std::vector<std::pair<std::size_t, cast_result>> refusals;
    std::vector<std::string> drunk;
    bar_slot_context bar_context;

    // The callbacks capture this and read the fields when called, so a test may change arrows,
    // in_hand or party after construction. It also means that the bench must stay where it was
    // built.
    bar_bench() : duel_bench(true)
    {
        bar_context.user = hero.get();
        bar_context.units = &units;
        bar_context.bar_items = &bar;
        bar_context.pending_ground_slot = &pending;
        bar_context.drink = [this](const std::string& id) { drunk.push_back(id); };
        // Only "arrow" is ever counted; any other id comes back as 0.
        bar_context.count_in_bag = [this](const std::string& id) { return id == "arrow" ? arrows : 0; };
        bar_context.dual_wields = [this] { return two_daggers; };
        bar_context.wields_kind = [this](const std::string& kind) { return kind == in_hand; };
        bar_context.in_party = [this](std::uint32_t id) {
            return std::find(party.begin(), party.end(), id) != party.end();
        };
        bar_context.log = [this](const std::string& line) { lines.push_back(line); };
        bar_context.log_refusal = [this](std::size_t n, cast_result r) { refusals.emplace_back(n, r); };
    }
};

TEST(bar_slot, requirements_come_before_the_caster)
{
    spell shot = release_spell("shot", spell_targeting::single_target, spell_effect::damage, 5);
    shot.needs_arrow = true;
    shot.weapon = "bow";
    spell twin = release_spell("twin", spell_targeting::single_target, spell_effect::damage, 5);
    twin.two_blades = true;
    spell raise = release_spell("raise", spell_targeting::single_target, spell_effect::revive, 1);
    spell fetch = release_spell("fetch", spell_targeting::single_target, spell_effect::fetch, 1);
    spell bolt = release_spell("bolt", spell_targeting::single_target, spell_effect::damage, 5);
    spell mend = release_spell("mend", spell_targeting::single_target, spell_effect::healing, 5);

    // A refusal of 0 goes with the rows that start: log_refusal also gets the result of a cast
    // that worked. In the -1 rows a missing arrow, bow or dagger stops the use before the caster
    // is asked, so there is no result to log.
    struct row {
        const char* name;
        spell cast;
        std::function<void(bar_bench&)> setup;
        std::string line; // logged, or empty
        int refusal;      // the refusal logged, -1 for none
        bool started;
    } const rows[] = {
        {"no arrows", shot, [](bar_bench& b) { b.in_hand = "bow"; }, "no arrows left", -1, false},
        {"arrows but no bow", shot, [](bar_bench& b) { b.arrows = 3; }, "that needs a bow in hand", -1, false},
        {"arrows and a bow", shot,
         [](bar_bench& b) {
             b.arrows = 3;
             b.in_hand = "bow";
         },
         "", 0, true},
        {"one dagger", twin, nullptr, "that needs a dagger in each hand", -1, false},
        {"no weapon needed, empty hands", bolt, nullptr, "", 0, true},
        {"revive at a foe", raise, nullptr, "", 8, false},
        {"damage at a player of one's side", bolt, [](bar_bench& b) { b.hero->set_target(b.other); }, "", 8, false},
        {"healing at a monster is cast on oneself", mend, nullptr, "", 0, true},
        {"fetch at a player outside the party", fetch, [](bar_bench& b) { b.hero->set_target(b.other); },
         "only a party member can be brought to you", 8, false},
        {"fetch at a party member", fetch,
         [](bar_bench& b) {
             b.hero->set_target(b.other);
             b.party = {77};
         },
         "", 0, true},
        {"fetch at a monster", fetch, nullptr, "", 0, true},
    };
    for (const row& r : rows) {
        // A new bench for each row, so that no cooldown, target or logged line carries over from
        // the row before.
        bar_bench b;
        b.hero->caster().set_slot(2, r.cast);
        // The rat is the default target and is set before setup runs, so a row can replace it with
        // the other player.
        b.hero->set_target(b.rat);
        if (r.setup)
            r.setup(b);
        use_bar_slot(b.bar_context, 2);
        EXPECT_EQ(b.lines, r.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{r.line}) << r.name;
        if (r.refusal < 0) {
            EXPECT_TRUE(b.refusals.empty()) << r.name;
        } else {
            // ASSERT, because the next line reads refusals[0] and would go out of bounds on an
            // empty list.
            ASSERT_EQ(b.refusals.size(), 1u) << r.name;
            EXPECT_EQ(b.refusals[0], std::make_pair(std::size_t{2}, static_cast<cast_result>(r.refusal))) << r.name;
        }
        // A running cooldown serves as the sign that the cast went through. release_spell leaves
        // the cooldown at the spell's default, which has to be above 0 for this to work.
        EXPECT_EQ(b.hero->caster_const().cooldown_left(2) > 0, r.started) << r.name;
    }
}

TEST(bar_slot, drinks_ground_spells_and_empty_slots)
{
    bar_bench b;
    item_def potion;
    potion.id = "test_potion";
    potion.drink.health = 0.3f;
    // item_defs() is a list shared beyond this test, so the potion is taken off again below. The
    // checks in between are EXPECTs, which do not leave the test, so pop_back is reached even when
    // one fails.
    item_defs().push_back(potion);
    b.hero->caster().set_slot(0, release_spell("bolt", spell_targeting::single_target, spell_effect::damage, 5));
    b.bar[0] = "test_potion";
    use_bar_slot(b.bar_context, 0);
    EXPECT_EQ(b.drunk, (std::vector<std::string>{"test_potion"}));
    EXPECT_EQ(b.hero->caster_const().cooldown_left(0), 0) << "the drink wins over the slot's spell";
    item_defs().pop_back();

    spell rain = release_spell("rain", spell_targeting::ground_area, spell_effect::damage, 5);
    // With a range of 28 the slot is only noted as pending, and no result is logged and no
    // cooldown starts until a point is chosen. The same spell with a range of 1 further down skips
    // that wait.
    rain.range = 28;
    b.hero->caster().set_slot(1, rain);
    use_bar_slot(b.bar_context, 1);
    EXPECT_EQ(b.pending, 1) << "waits for a point on the ground";
    EXPECT_TRUE(b.refusals.empty());
    EXPECT_EQ(b.hero->caster_const().cooldown_left(1), 0);

    rain.range = 1;
    rain.id = "quake";
    b.hero->caster().set_slot(3, rain);
    // Cleared from the 1 left by the step above, so that -1 afterwards shows the short-range spell
    // did not ask for a point.
    b.pending = -1;
    use_bar_slot(b.bar_context, 3);
    EXPECT_EQ(b.pending, -1);
    EXPECT_GT(b.hero->caster_const().cooldown_left(3), 0) << "cast at once around the player";

    b.refusals.clear();
    // Slot 6 has neither an item nor a spell; the use ends without a line and without a logged
    // result.
    use_bar_slot(b.bar_context, 6);
    EXPECT_TRUE(b.refusals.empty() && b.lines.empty()) << "an empty slot says nothing";
}

} // namespace
} // namespace vessarine
