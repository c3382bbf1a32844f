// The skill table the effect tests read: tests/game/effects/fixtures/skills.json, with
// skills on every ladder that colours a spell, off-ladder skills of every school and
// the strength and shape cases of the particle looks. A fixture loads it and empties
// the tables again afterwards.
#pragma once

#include "game/world/skills.h"

#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace vessarine::test {

inline void load_effect_skills()
{
    std::ifstream file(zorl::test::source_dir() / "tests/game/effects/fixtures/skills.json");
    std::stringstream text;
    text << file.rdbuf();
    read_skills(text.str());
}

struct effect_skills : ::testing::Test {
    void SetUp() override
    {
        load_effect_skills();
        ASSERT_FALSE(skills().empty());
    }
    void TearDown() override { read_skills(""); }
};

} // namespace vessarine::test
