// The skill table the flight and skill-visual tests read: one skill for each row of
// the flight looks and the skill visuals (bow skills on the archery ladder and one
// needing arrows on the fire ladder, the element ladders, off-ladder spells of the
// schools that give an element, and spells with and without a colour of their own).
// The fixture loads it and empties the tables again afterwards.
#pragma once

#include "game/world/skills.h"

#include <gtest/gtest.h>

namespace vessarine::test {

inline constexpr const char* flight_skills_document = R"({
  "skills": [
    {"id": "fire_bolt", "spell": {"school": "fire", "cast_time": 2.0}},
    {"id": "fire_exact", "spell": {"school": "fire", "cast_time": 1.0}},
    {"id": "fire_quick", "spell": {"school": "fire", "cast_time": 0.99}},
    {"id": "incineration", "spell": {"school": "fire", "cast_time": 2.0}},
    {"id": "fire_staff", "spell": {"school": "fire", "range": 2}},
    {"id": "fire_arrow", "spell": {"school": "fire", "needs_arrow": true}},
    {"id": "ignition", "spell": {"school": "fire"}},
    {"id": "meteor_shower", "spell": {"school": "fire", "targeting": "ground_area", "lands_after": 1.5}},
    {"id": "frostbolt", "spell": {"school": "frost", "cast_time": 2.0}},
    {"id": "ice_shard", "spell": {"school": "frost"}},
    {"id": "ice_cube", "spell": {"school": "frost", "status_seconds": 3.5}},
    {"id": "chain_spark", "spell": {"school": "arcane", "cast_time": 2.0}},
    {"id": "lightning_staff", "spell": {"school": "arcane", "range": 2}},
    {"id": "shadow_bolt", "spell": {"school": "shadow"}},
    {"id": "mind_blast", "spell": {"school": "shadow"}},
    {"id": "arcane_orb", "spell": {"school": "arcane"}},
    {"id": "holy_smite", "spell": {"school": "holy"}},
    {"id": "renew", "spell": {"school": "holy"}},
    {"id": "thorns", "spell": {"school": "nature", "colour": [0.2, 0.9, 0.3]}},
    {"id": "grasp", "spell": {"school": "nature"}},
    {"id": "shot", "spell": {"school": "physical", "range": 30}},
    {"id": "critical_strike", "spell": {"school": "physical", "range": 30}},
    {"id": "ice_shot", "spell": {"school": "fire", "range": 30}},
    {"id": "lightning_shot", "spell": {"school": "physical", "range": 30}}
  ],
  "schools": [
    {"id": "fire", "ladder": ["fire_bolt", "fire_exact", "fire_quick", "incineration", "fire_staff", "fire_arrow"]},
    {"id": "lightning", "ladder": ["chain_spark", "lightning_staff"]},
    {"id": "archery", "ladder": ["shot", "critical_strike", "ice_shot", "lightning_shot"]}
  ]
})";

struct flight_skills : ::testing::Test {
    void SetUp() override
    {
        read_skills(flight_skills_document);
        ASSERT_FALSE(skills().empty());
    }
    void TearDown() override { read_skills(""); }
};

} // namespace vessarine::test
