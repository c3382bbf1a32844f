#include "game/data/monster_clips.h"

#include <gtest/gtest.h>

namespace {

using vessarine::monster_clips;
using vessarine::pick_monster_clips;

struct clip_case {
    const char* what;
    std::vector<std::string> clips;
    monster_clips expected;
};

TEST(monster_clips, picks_each_role_exactly_then_loosely)
{
    const clip_case cases[] = {
        {"loose pass keeps the model's spelling",
         {"Armature|Idle", "Armature|Walk"},
         {"Armature|Idle", "", "", "", "Armature|Walk"}},
        {"exact pass is case-sensitive, loose pass takes the first clip in model order",
         {"idle", "IDLE_2"},
         {"idle", "", "", "", ""}},
        {"rest poses never stand in for idle", {"RestPose_Idle", "Idle_Loop"}, {"Idle_Loop", "", "", "", ""}},
        {"hit reactions never stand in for attack",
         {"Attack_Hit_Reaction", "Slash_01"},
         {"", "Attack_Hit_Reaction", "", "Slash_01", ""}},
        {"an earlier candidate's exact name wins", {"Hit", "HitReact"}, {"", "HitReact", "", "", ""}},
        {"no clips, no roles", {}, {"", "", "", "", ""}},
        {"a lone Walk also stands", {"Walk"}, {"Walk", "", "", "", "Walk"}},
        {"every role of a typical rig",
         {"Death", "Flying_Idle", "Bite", "Flying_Forward", "TakeDamage"},
         {"Flying_Idle", "TakeDamage", "Death", "Bite", "Flying_Forward"}},
        {"a damage clip named like an attack stays out of attack",
         {"Attack_Damage", "Punch_Left"},
         {"", "Attack_Damage", "", "Punch_Left", ""}},
    };
    for (const clip_case& c : cases) {
        const monster_clips got = pick_monster_clips(c.clips);
        EXPECT_EQ(got.idle, c.expected.idle) << c.what;
        EXPECT_EQ(got.hit, c.expected.hit) << c.what;
        EXPECT_EQ(got.death, c.expected.death) << c.what;
        EXPECT_EQ(got.attack, c.expected.attack) << c.what;
        EXPECT_EQ(got.walk, c.expected.walk) << c.what;
    }
}

TEST(monster_clips, excluded_words_apply_to_the_exact_pass_too)
{
    // A candidate that itself holds an excluded word is never returned by name.
    EXPECT_EQ(vessarine::find_clip_for_role({"Hit_Attack"}, {"Hit_Attack"}, {"hit_"}), "");
    // Words compare lower-cased on both sides.
    EXPECT_EQ(vessarine::find_clip_for_role({"BASELAYER_Idle", "idle"}, {"Idle"}, {"BaseLayer"}), "idle");
    // An empty excluded word is found in every name and so rules everything out.
    EXPECT_EQ(vessarine::find_clip_for_role({"Idle"}, {"Idle"}, {""}), "");
    // Only A to Z fold: the byte 0xC9 is not lowered to match 0xE9.
    EXPECT_EQ(vessarine::find_clip_for_role({"\xC9tat"}, {"\xE9tat"}, {}), "");
}

} // namespace
