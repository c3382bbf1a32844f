// The game master of the local test server's world: only the account the options
// name is one; its commands make things, call bosses up and send them away, shut and
// open ways, hide the game master, and send away or ban a hero.
#include "tests/support/world_fixture.h"

#include <algorithm>

namespace zorl::test {
namespace {

using vessarine::net::connection_state;
using vessarine::net::monster_event_kind;

struct local_world_game_master : world_fixture {
    void SetUp() override
    {
        world_options options;
        options.game_master = "gail";
        start(options);
        gm_ = enter("gail", "Gale");
        ann_ = enter("ann", "Tess");
        ASSERT_TRUE(gm_ && ann_);
        ASSERT_TRUE(gm_->until([&] { return gm_->player_named("Tess"); }));
    }

    // The game master's command and the reply to it.
    std::string command(std::uint8_t action, const std::string& argument)
    {
        const std::size_t before = gm_->gm_replies.size();
        gm_->c.send_gm_command(action, argument);
        if (!gm_->until([&] { return gm_->gm_replies.size() > before; }))
            return "no reply";
        return gm_->gm_replies.back();
    }

    std::unique_ptr<world_player> gm_, ann_;
};

TEST_F(local_world_game_master, only_the_named_account_is_a_game_master_and_knows_the_bosses)
{
    EXPECT_TRUE(gm_->c.is_game_master());
    EXPECT_FALSE(ann_->c.is_game_master());
    const auto bosses = gm_->c.gm_bosses();
    ASSERT_EQ(bosses.size(), 2u);
    EXPECT_EQ(bosses[0].id, "goblinscavenger");
    EXPECT_EQ(bosses[0].name, "Grubnash the Hoarder");
    EXPECT_TRUE(ann_->c.gm_bosses().empty());

    // The game master's lines are marked as such.
    gm_->c.send_chat(0, "Hear ye");
    ASSERT_TRUE(ann_->until([&] {
        return std::any_of(ann_->chat.begin(), ann_->chat.end(),
                           [](const auto& l) { return l.sender == "Gale" && l.game_master; });
    }));

    // Anybody else's command is not heard.
    ann_->c.send_gm_command(7, "potion_health 0 3");
    ann_->c.send_gm_command(2, "Gale");
    EXPECT_FALSE(ann_->until([&] { return !ann_->gm_replies.empty(); }, std::chrono::milliseconds(300)));
    EXPECT_EQ(ann_->c.inventory().count_of("potion_health", 0), 0);
    EXPECT_EQ(gm_->c.state(), connection_state::playing);
}

TEST_F(local_world_game_master, commands_make_things_call_and_dismiss_bosses_and_shut_ways)
{
    const struct {
        std::uint8_t action;
        const char* argument;
        const char* reply;
    } cases[] = {
        // By the names the bag shows.
        {7, "potion_health 0 3", "Made 3 x Health Draught."},
        {7, "sword_rare 2 1", "Made 1 x Fine Sword +2."},
        {7, "no_such_thing 0 1", "There is no such thing as no_such_thing."},
        {7, "potion_health", "Make what? Give an id, a level and a count."},
        {8, "dragon", "There is no boss called dragon."},
        {5, "nowhere", "There is no level called nowhere."},
        {2, "Nobody", "Nobody is called Nobody."},
    };
    for (const auto& k : cases)
        EXPECT_EQ(command(k.action, k.argument), k.reply) << int(k.action) << " " << k.argument;
    ASSERT_TRUE(gm_->until([&] { return gm_->c.inventory().count_of("potion_health", 0) == 3; }));
    EXPECT_EQ(gm_->c.inventory().count_of("sword_rare", 2), 1);

    // A boss called up in the town: everybody hears of it and Tess sees it come and go.
    EXPECT_EQ(command(8, "wasp"), "Called up Queen of the Hives.");
    ASSERT_TRUE(ann_->until([&] { return ann_->heard("", "Queen of the Hives has been called up in Dorazid!"); }));
    ASSERT_TRUE(ann_->until([&] { return !ann_->monsters.empty(); }));
    const auto boss = ann_->monsters[0];
    EXPECT_EQ(boss.event, monster_event_kind::spawned);
    EXPECT_EQ(boss.kind_name, "wasp");
    EXPECT_EQ(boss.name, "Queen of the Hives");
    EXPECT_TRUE(boss.boss);
    EXPECT_EQ(command(9, ""), "Sent away 1 boss.");
    ASSERT_TRUE(ann_->until([&] { return ann_->monsters.size() == 2; }));
    EXPECT_EQ(ann_->monsters[1].event, monster_event_kind::departed);
    EXPECT_EQ(ann_->monsters[1].monster_id, boss.monster_id);

    // The field shut, and open again.
    EXPECT_EQ(command(5, "wildmark"), "The way to The Wildmark is shut.");
    // Everyone in the world hears that it is closed now, as their portals will show.
    ASSERT_TRUE(ann_->until([&] { return ann_->c.level_access() == std::vector<std::string>{"wildmark"}; }));
    ann_->c.send_travel("wildmark", 0, 0, -64, 0);
    ASSERT_TRUE(ann_->until([&] { return ann_->refused("The way to The Wildmark is shut."); }));
    EXPECT_EQ(ann_->c.take_moved_to_level(), "dorazid");
    EXPECT_EQ(command(6, "wildmark"), "The way to The Wildmark is open.");
    ASSERT_TRUE(ann_->until([&] { return ann_->c.level_access().empty(); }));
    ann_->c.send_travel("wildmark", 0, 0, -64, 0);
    ASSERT_TRUE(ann_->until([&] { return ann_->c.level_name() == "wildmark"; }));
}

TEST_F(local_world_game_master, an_unseen_game_master_leaves_the_others_sight_and_comes_back)
{
    EXPECT_EQ(command(0, ""), "You are unseen.");
    ASSERT_TRUE(ann_->until([&] { return !ann_->player_named("Gale"); }));
    gm_->c.send_move(3, 0, 12, 0, vessarine::net::motion::walking, 0.1f);
    gm_->c.send_chat(1, "psst"); // heard: unseen is not unheard
    ASSERT_TRUE(ann_->until([&] { return ann_->heard("Gale", "psst"); }));
    EXPECT_FALSE(ann_->player_named("Gale")) << "moving showed the game master";
    EXPECT_EQ(command(1, ""), "You are seen again.");
    ASSERT_TRUE(ann_->until([&] { return ann_->player_named("Gale"); }));
}

TEST_F(local_world_game_master, a_hero_sent_away_is_disconnected_and_a_banned_account_cannot_sign_in_until_unbanned)
{
    EXPECT_EQ(command(2, "Tess"), "Tess is sent away.");
    ASSERT_TRUE(ann_->until([&] { return ann_->heard("", "A game master sent you away."); }));
    ASSERT_TRUE(ann_->until([&] { return ann_->c.state() != connection_state::playing; }));
    ASSERT_TRUE(gm_->until([&] { return !gm_->player_named("Tess"); }));
    EXPECT_EQ(command(2, "Tess"), "Tess is not in the world.");

    EXPECT_EQ(command(3, "Tess"), "Tess's account is banned.");
    {
        world_player p;
        p.c.connect("127.0.0.1", server_->port());
        p.c.send_login_token(token_of("ann"));
        ASSERT_TRUE(p.until([&] { return !p.c.last_error().empty(); }));
        EXPECT_NE(p.c.last_error().find("banned"), std::string::npos) << p.c.last_error();
    }
    EXPECT_EQ(command(4, "Tess"), "Tess's account may come back.");
    EXPECT_TRUE(sign_in("ann"));
}

} // namespace
} // namespace zorl::test
